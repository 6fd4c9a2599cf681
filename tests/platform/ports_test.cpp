// The status ports end the screen code's retrace wait loops quickly, and tests can count the reads.
#include "pc/ports.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>

#include "pc/host_link.h"
#include "pc/machine_state.h"
#include "program/program.h"

namespace {

// The two loops as the screen services write them; each returns the reads it made.
int WaitHorizontal(uint16_t port) {
    int reads = 0;
    while (++reads < 1000 && (pc::ReadPort(port) & 0x01)) {
    }
    while (++reads < 1000 && !(pc::ReadPort(port) & 0x01)) {
    }
    return reads;
}

int WaitVertical(uint16_t port) {
    int reads = 0;
    while (++reads < 1000 && (pc::ReadPort(port) & 0x08)) {
    }
    while (++reads < 1000 && !(pc::ReadPort(port) & 0x08)) {
    }
    return reads;
}

class PortsTest : public ::testing::Test {
   protected:
    void SetUp() override { pc::StartHeadlessMachine(); }
};

// With pacing the ports step through the cycle; without it (tests, pace=off) every wait costs its
// two reads and no more, whatever came before.
TEST_F(PortsTest, BothWaitLoopsEndWithinACycleInAnyOrderOnBothAdapters) {
    // Mixed sequences start each loop at a different phase of the status cycle.
    const char* orders[] = {"HHHHHHHHHHHH", "VVVVVVVVVVVV", "HVHVHVHVHV", "HHVVVHVVHHHV", "VHHHHHHHV"};
    pc::MachineState& m = pc::Machine();
    for (bool pace : {true, false}) {
        m.settings.pace = pace;
        for (uint16_t port : {uint16_t(0x3DA), uint16_t(0x3BA)}) {
            for (const char* order : orders) {
                for (const char* k = order; *k; ++k) {
                    int reads = *k == 'H' ? WaitHorizontal(port) : WaitVertical(port);
                    EXPECT_GE(reads, 2);
                    EXPECT_LE(reads, pace ? pc::kStatusCyclePeriod + 1 : 2)
                        << "port " << port << " order " << order << " pace " << pace;
                }
            }
        }
    }
    m.settings.pace = false;
}

TEST_F(PortsTest, EveryStatusReadIsCountedAndOtherPortsAreNot) {
    pc::PortState& ports = pc::Machine().ports;
    uint64_t before = ports.statusReads;
    int reads = 0;
    for (int i = 0; i < 50; ++i) reads += WaitHorizontal(0x3DA) + WaitVertical(0x3BA);
    EXPECT_EQ(ports.statusReads - before, uint64_t(reads));
    before = ports.statusReads;
    EXPECT_EQ(pc::ReadPort(0x60), 0xFF);
    pc::ReadPort(0x3D9);
    EXPECT_EQ(ports.statusReads, before);
}

TEST_F(PortsTest, BorderRegisterIsKeptInTheMachine) {
    pc::WritePort(0x3D9, 0x04);
    EXPECT_EQ(pc::Machine().display.border, 0x04);
    pc::WritePort(0x3D9, 0x00);
    EXPECT_EQ(pc::Machine().display.border, 0x00);
    pc::WritePort(0x3D8, 0x55);  // other registers are not modelled
    EXPECT_EQ(pc::Machine().display.border, 0x00);
}

// Pacing holds back only animation frames: filling or clearing the whole screen (2,000 cells, a
// horizontal wait each) must not cost the 128 ms it took the PC.
TEST_F(PortsTest, HorizontalWaitsCountScanLinesAndNeverHoldTheProgramBack) {
    pc::MachineState& m = pc::Machine();
    // Pacing needs a machine that is not headless; plain output keeps it from drawing frames.
    m.settings.pace = true;
    m.settings.headless = false;
    m.settings.plainOutput = true;
    uint64_t before = m.ports.scanLines;
    for (int i = 0; i < 200; ++i) WaitVertical(0x3DA);
    // Vertical waits seldom pass a horizontal pulse: far less than a scan line each.
    EXPECT_LT(m.ports.scanLines - before, uint64_t(200 / 2));
    before = m.ports.scanLines;
    uint64_t t0 = pc::NowUs();
    for (int i = 0; i < 5000; ++i) WaitHorizontal(0x3DA);
    uint64_t elapsed = pc::NowUs() - t0;
    m.settings.headless = true;
    m.settings.pace = false;
    EXPECT_EQ(m.ports.scanLines - before, uint64_t(5000)) << "one scan line per horizontal wait";
    EXPECT_LT(elapsed, uint64_t(100000)) << "320 ms if every scan line were paced";
}

// The presenter of these tests draws into a pipe that stands in for the terminal.
class PacingTest : public PortsTest {
   protected:
    void SetUp() override {
        PortsTest::SetUp();
        ASSERT_EQ(pipe(output_), 0);
        fcntl(output_[0], F_SETFL, O_NONBLOCK);
        std::fflush(stdout);
        savedOut_ = dup(STDOUT_FILENO);
        dup2(output_[1], STDOUT_FILENO);
        pc::MachineState& m = pc::Machine();
        m.settings.headless = false;
        m.settings.pace = true;
    }
    void TearDown() override {
        pc::Machine().settings.headless = true;
        std::fflush(stdout);
        dup2(savedOut_, STDOUT_FILENO);
        for (int fd : {output_[0], output_[1], savedOut_}) close(fd);
    }
    // Bytes the presenter wrote since the last call.
    size_t Written() {
        size_t total = 0;
        char buffer[65536];
        ssize_t n;
        while ((n = read(output_[0], buffer, sizeof buffer)) > 0) total += size_t(n);
        return total;
    }
    // A frame of the animation: `cells` cells drawn, each after a horizontal wait, as the window
    // stack draws; returns how long the frame call held the program.
    uint64_t Frame(bool first, int cells, uint8_t glyph) {
        uint8_t* video = pc::MemoryAt(pc::kColourVideo);
        for (int i = 0; i < cells; ++i) {
            WaitHorizontal(0x3DA);
            video[2 * i] = glyph;
            video[2 * i + 1] = 0x1F;
        }
        uint64_t t0 = pc::NowUs();
        pc::AnimationFrame(first);
        return pc::NowUs() - t0;
    }
    int output_[2] = {-1, -1};
    int savedOut_ = -1;
};

TEST_F(PacingTest, AFrameIsShownAfterTheOneBeforeStoodForItsScanLines) {
    pc::PresentScreen();
    Written();
    EXPECT_LT(Frame(true, 100, 'a'), 5000u) << "the first frame is shown at once";
    EXPECT_GT(Written(), 0u);
    // 1,000 cells are 1,000 scan lines: 64 ms on the PC, counted from the frame before.
    uint64_t t0 = pc::NowUs();
    Frame(false, 1000, 'b');
    uint64_t took = pc::NowUs() - t0;
    EXPECT_GE(took, 64000u - 2000u);
    EXPECT_LT(took, 64000u + 40000u);
    EXPECT_GT(Written(), 0u);
    // The same cells again: nothing new to show, so nothing to wait for.
    EXPECT_LT(Frame(false, 1000, 'b'), 2000u);
    EXPECT_EQ(Written(), 0u);
}

TEST_F(PacingTest, NoPacingWhenTurnedOff) {
    pc::Machine().settings.pace = false;
    pc::PresentScreen();
    Written();
    uint64_t t0 = pc::NowUs();
    Frame(true, 200, 'c');
    for (int k = 0; k < 5; ++k) Frame(false, 1000, uint8_t('d' + k));
    EXPECT_LT(pc::NowUs() - t0, 100000u) << "320 ms if it were paced";
    EXPECT_EQ(Written(), 0u) << "frames are shown at the next flush point only";
}

}  // namespace
