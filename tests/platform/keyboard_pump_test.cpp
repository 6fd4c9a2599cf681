// The input pump and the idle wait, with a pipe standing in for the terminal on standard input.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <time.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <string>
#include <thread>

#include "host/decoder.h"
#include "host/pump.h"
#include "pc/bios.h"
#include "pc/machine_state.h"
#include "pc/mouse.h"
#include "pc/speaker.h"
#include "program/program.h"

namespace pc {
namespace {

uint64_t ThreadCpuUs() {
    timespec ts;
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return uint64_t(ts.tv_sec) * 1000000u + uint64_t(ts.tv_nsec) / 1000u;
}

class Pump : public ::testing::Test {
   protected:
    void SetUp() override {
        StartHeadlessMachine();
        // A machine with a terminal whose input is our pipe; the presenter stays quiet.
        Machine().settings.headless = false;
        Machine().settings.plainOutput = true;
        ASSERT_EQ(pipe(input_), 0);
        ASSERT_EQ(pipe(output_), 0);
        fcntl(output_[0], F_SETFL, O_NONBLOCK);
        std::fflush(stdout);
        savedIn_ = dup(STDIN_FILENO);
        savedOut_ = dup(STDOUT_FILENO);
        dup2(input_[0], STDIN_FILENO);
        dup2(output_[1], STDOUT_FILENO);
    }
    void TearDown() override {
        std::fflush(stdout);
        dup2(savedIn_, STDIN_FILENO);
        dup2(savedOut_, STDOUT_FILENO);
        for (int fd : {input_[0], input_[1], output_[0], output_[1], savedIn_, savedOut_}) close(fd);
        Machine().settings.headless = true;
    }
    void Send(const std::string& bytes) {
        ASSERT_EQ(write(input_[1], bytes.data(), bytes.size()), ssize_t(bytes.size()));
    }
    std::string Written() {
        char buffer[256];
        ssize_t n = read(output_[0], buffer, sizeof buffer);
        return n > 0 ? std::string(buffer, size_t(n)) : std::string();
    }
    int input_[2] = {-1, -1}, output_[2] = {-1, -1};
    int savedIn_ = -1, savedOut_ = -1;
};

TEST_F(Pump, ASequenceSplitBetweenReadsWaitsInTheMachine) {
    Send("\x1b[1;");
    EXPECT_TRUE(PumpInput(0));
    EXPECT_FALSE(BiosKeyAvailable());
    EXPECT_EQ(Machine().keyboard.pendingLength, 4);  // kept where a child program finds it
    Send("2Px");
    ASSERT_TRUE(BiosKeyAvailable());
    EXPECT_EQ(BiosReadKey(), 0x5400);
    EXPECT_EQ(BiosReadKey(), 0x2D78);
    EXPECT_EQ(Machine().keyboard.pendingLength, 0);
}

TEST_F(Pump, ALoneEscIsTheEscKeyAfterTheTimeout) {
    Send("\x1b");
    PumpInput(0);
    EXPECT_FALSE(BiosKeyAvailable());
    uint64_t start = NowUs();
    EXPECT_EQ(BiosReadKey(), 0x011B);
    uint64_t took = NowUs() - start;
    EXPECT_GE(took + 2000, kEscTimeoutUs);  // not before the timeout (less what passed already)
    EXPECT_LT(took, 200000u);               // and not much after it
}

TEST_F(Pump, AFullBufferBeepsOnceAndDropsTheRest) {
    SpeakerClearRecord();
    Send(std::string(20, 'a') + "b");
    PumpInput(0);
    int keys = 0;
    while (BiosKeyAvailable()) {
        EXPECT_EQ(BiosReadKey(), 0x1E61);
        ++keys;
    }
    EXPECT_EQ(keys, 15);
    ASSERT_FALSE(SpeakerRecord().empty());
    EXPECT_GT(SpeakerRecord().front().frequency, 0u);
}

TEST_F(Pump, MouseReportsReachTheDriver) {
    MouseAttachHeadless();
    int16_t status;
    uint16_t buttons;
    MouseDriverReset(status, buttons);
    Send("\x1b[<35;11;6M\x1b[<0;11;6M\x1b[<0;11;6m");  // move, then a quick click
    uint16_t b;
    int16_t x, y;
    MouseDriverRead(b, x, y);
    EXPECT_EQ(b, 1);
    EXPECT_EQ(x, 80);
    EXPECT_EQ(y, 40);
    MouseDriverRead(b, x, y);
    EXPECT_EQ(b, 0);
    EXPECT_FALSE(BiosKeyAvailable());  // no bytes of the reports leaked as keys
}

TEST_F(Pump, KittyAnswerWidensTheFlagsAndShiftFollowsTheTerminal) {
    Send("\x1b[?1u");
    PumpInput(0);
    EXPECT_TRUE(Machine().keyboard.kittyProtocol);
    EXPECT_EQ(Written(), "\x1b[=" + std::to_string(kKittyFlagsInUse) + ";1u");
    Send("\x1b[57441;2u");
    EXPECT_EQ(BiosShiftFlags() & 3, 0x02);
    Send("\x1b[57447;2u");
    EXPECT_EQ(BiosShiftFlags() & 3, 0x03);
    Send("\x1b[57441;2:3u\x1b[57447;1:3u");
    EXPECT_EQ(BiosShiftFlags() & 3, 0);
    // A lone ESC is the Esc key at once under the protocol.
    Send("\x1b");
    ASSERT_TRUE(BiosKeyAvailable());
    EXPECT_EQ(BiosReadKey(), 0x011B);
    Machine().keyboard.kittyProtocol = false;
}

TEST_F(Pump, AnIdlePollingLoopSleepsAndStillAnswersAKeyAtOnce) {
    uint64_t sentAt = 0;
    std::thread typist([&] {
        usleep(300000);
        sentAt = NowUs();
        Send("q");
    });
    uint64_t cpuStart = ThreadCpuUs();
    uint64_t polls = 0;
    while (!BiosKeyAvailable()) ++polls;
    uint64_t seenAt = NowUs();
    uint64_t cpu = ThreadCpuUs() - cpuStart;
    typist.join();
    EXPECT_EQ(BiosReadKey(), 0x1071);
    EXPECT_LT(polls, 100u) << "the loop did not sleep";
    EXPECT_LT(cpu, 30000u) << "processor time while idle";
    EXPECT_LT(seenAt - sentAt, 20000u) << "key latency";
}

// A program that draws between its polls (as the shell does on the way to its first menu: mouse,
// keys and Shift read between the drawing steps) is at work: it must not sleep before its screen is
// up. Once it stops drawing it sleeps, and the user sees the whole screen while it does.
TEST_F(Pump, DrawingBetweenPollsIsNoIdlenessAndTheScreenIsShownBeforeTheSleep) {
    Machine().settings.plainOutput = false;  // the presenter writes to our output pipe
    std::atomic<bool> sent{false};
    std::string shownBeforeKey;
    std::thread typist([&] {
        usleep(1000000);
        char buffer[8192];
        ssize_t n;
        while ((n = read(output_[0], buffer, sizeof buffer)) > 0) shownBeforeKey.append(buffer, size_t(n));
        sent = true;
        Send("q");
    });
    uint8_t* video = MemoryAt(VideoBase());
    for (int i = 0; i < 20; ++i) {
        video[2 * i] = uint8_t('A' + i);
        video[2 * i + 1] = 0x07;
        EXPECT_FALSE(BiosKeyAvailable());
        BiosShiftFlags();
        uint16_t b;
        int16_t x, y;
        MouseDriverRead(b, x, y);
    }
    EXPECT_FALSE(sent) << "slept while the program was still drawing";
    while (!BiosKeyAvailable()) {
    }
    typist.join();
    EXPECT_EQ(BiosReadKey(), 0x1071);
    EXPECT_NE(shownBeforeKey.find("ABCDEFGHIJKLMNOPQRST"), std::string::npos)
        << "the finished screen was not presented before the sleep";
    Machine().settings.plainOutput = true;
}

TEST_F(Pump, AHungUpTerminalReadsEscSoLoopsWindDown) {
    Send("a");
    close(input_[1]);
    input_[1] = -1;
    ASSERT_TRUE(BiosKeyAvailable());
    EXPECT_EQ(BiosReadKey(), 0x1E61);  // what came before the hang-up is still read
    for (int i = 0; i < 3; ++i) {
        ASSERT_TRUE(BiosKeyAvailable());
        EXPECT_EQ(BiosReadKey(), 0x011B);
    }
}

TEST(PumpHeadless, PollingNeverBlocksWithoutATerminal) {
    StartHeadlessMachine();
    uint64_t start = NowUs();
    for (int i = 0; i < 1000; ++i) {
        EXPECT_FALSE(BiosKeyAvailable());
        uint16_t b;
        int16_t x, y;
        MouseDriverRead(b, x, y);
        BiosShiftFlags();
    }
    EXPECT_LT(NowUs() - start, 500000u);
}

}  // namespace
}  // namespace pc
