// The status ports end the screen code's retrace wait loops quickly, and tests can count the reads.
#include "pc/ports.h"

#include <gtest/gtest.h>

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

TEST_F(PortsTest, BothWaitLoopsEndWithinACycleInAnyOrderOnBothAdapters) {
    // Mixed sequences start each loop at a different phase of the status cycle.
    const char* orders[] = {"HHHHHHHHHHHH", "VVVVVVVVVVVV", "HVHVHVHVHV", "HHVVVHVVHHHV", "VHHHHHHHV"};
    for (uint16_t port : {uint16_t(0x3DA), uint16_t(0x3BA)}) {
        for (const char* order : orders) {
            for (const char* k = order; *k; ++k) {
                int reads = *k == 'H' ? WaitHorizontal(port) : WaitVertical(port);
                EXPECT_GE(reads, 2);
                EXPECT_LE(reads, pc::kStatusCyclePeriod + 1) << "port " << port << " order " << order;
            }
        }
    }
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

TEST_F(PortsTest, PacingAdvancesTheVirtualClockOnlyForHorizontalWaits) {
    pc::MachineState& m = pc::Machine();
    // Pacing needs a machine that is not headless; plain output keeps it from drawing frames.
    m.settings.pace = true;
    m.settings.headless = false;
    m.settings.plainOutput = true;
    uint64_t startReal = pc::NowUs() - m.ports.realStartUs;
    m.ports.virtualClockUs = startReal;
    for (int i = 0; i < 200; ++i) WaitVertical(0x3DA);
    uint64_t afterVertical = m.ports.virtualClockUs;
    // Vertical waits seldom pass a horizontal pulse: far less than a scan line each.
    EXPECT_LT(afterVertical - startReal, uint64_t(200 * 64 / 2));
    uint64_t t0 = pc::NowUs();
    for (int i = 0; i < 1000; ++i) WaitHorizontal(0x3DA);
    uint64_t elapsed = pc::NowUs() - t0;
    m.settings.headless = true;
    m.settings.pace = false;
    // 1000 scan lines are 64 ms of virtual time: the loops were held back to about real time.
    EXPECT_GE(m.ports.virtualClockUs - afterVertical, uint64_t(64000));
    EXPECT_GE(elapsed, uint64_t(64000 - 2 * 16667));
}

TEST_F(PortsTest, NoPacingWhenTurnedOff) {
    pc::MachineState& m = pc::Machine();
    m.settings.pace = false;
    m.settings.headless = false;
    m.settings.plainOutput = true;
    uint64_t clock = m.ports.virtualClockUs;
    uint64_t t0 = pc::NowUs();
    for (int i = 0; i < 5000; ++i) WaitHorizontal(0x3DA);
    uint64_t elapsed = pc::NowUs() - t0;
    m.settings.headless = true;
    EXPECT_EQ(m.ports.virtualClockUs, clock);
    EXPECT_LT(elapsed, uint64_t(200000));  // 320 ms if it were paced
}

}  // namespace
