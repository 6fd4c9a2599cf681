// The input pump and the idle wait, with a pipe standing in for the terminal on standard input.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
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

// A terminal can send keys far faster than a program reads them: those that do not fit the
// 15-key buffer wait behind it in the machine (where a child program finds them too) and come in
// the order typed, without a beep.
TEST_F(Pump, KeysBeyondTheBufferWaitInTheMachineInOrder) {
    SpeakerClearRecord();
    std::string typed;
    for (int i = 0; i < 45; ++i) typed += char('a' + i % 26);
    Send(typed);
    PumpInput(0);
    EXPECT_EQ(Machine().keyboard.queueLength, 45 - 15);
    std::string read;
    while (BiosKeyAvailable()) read += char(BiosReadKey());
    EXPECT_EQ(read, typed);
    EXPECT_TRUE(SpeakerRecord().empty()) << "no key found the buffer full";
}

TEST_F(Pump, APasteLargerThanTheQueueArrivesWholeAsTheProgramReads) {
    // More than the queue holds: the rest waits in the terminal until there is room.
    const int total = kKeyQueueSize + 2000;
    std::string typed;
    for (int i = 0; i < total; ++i) typed += char('0' + i % 43);
    std::thread typist([&] {
        size_t sent = 0;
        while (sent < typed.size()) {
            ssize_t n = write(input_[1], typed.data() + sent, std::min<size_t>(4096, typed.size() - sent));
            if (n <= 0) break;
            sent += size_t(n);
        }
    });
    std::string read;
    while (int(read.size()) < total) read += char(BiosReadKey());
    typist.join();
    EXPECT_EQ(read, typed);
    EXPECT_FALSE(BiosKeyAvailable());
}

TEST_F(Pump, FlushDropsTheQueuedKeysToo) {
    Send(std::string(40, 'z'));
    PumpInput(0);
    ASSERT_GT(Machine().keyboard.queueLength, 0);
    BiosFlushKeys();
    EXPECT_FALSE(BiosKeyAvailable());
    Send("y");
    EXPECT_EQ(BiosReadKey(), 0x1579);
}

// When the room runs out in the middle of a sequence, the rest of it is still in the terminal: the
// Esc timeout must not run out on the part that was read.
TEST_F(Pump, ASequenceCutShortByAFullQueueIsNotTakenForEsc) {
    int room = KeysRoom();
    Send(std::string(size_t(room - 2), 'k'));
    for (int tries = 0; tries < 100 && KeysRoom() > 2; ++tries) PumpInput(0);
    ASSERT_EQ(KeysRoom(), 2);
    Send("\x1b[A");  // Up: two of its bytes fit, the third waits
    PumpInput(0);
    usleep(2 * kEscTimeoutUs);
    PumpInput(0);
    std::string read;
    uint16_t last = 0;
    for (int i = 0; i < room - 1; ++i) {
        last = BiosReadKey();
        if (i < room - 2) read += char(last);
    }
    EXPECT_EQ(read, std::string(size_t(room - 2), 'k'));
    EXPECT_EQ(last, 0x4800) << "the Up arrow, whole";
    EXPECT_FALSE(BiosKeyAvailable());
}

TEST_F(Pump, WaitingForAKeyCostsNoProcessorTime) {
    std::thread typist([&] {
        usleep(1000000);
        Send("q");
    });
    uint64_t cpuStart = ThreadCpuUs();
    uint16_t key = BiosReadKey();
    uint64_t cpu = ThreadCpuUs() - cpuStart;
    typist.join();
    EXPECT_EQ(key, 0x1071);
    EXPECT_LT(cpu, 50000u) << "processor time over a second of waiting";
}

// Whether the terminal repeats glyphs of more than one byte is asked with a position query from
// the bottom row; its answer is taken, and no other report is mistaken for it or for a key.
TEST_F(Pump, TheRepeatQuestionIsAnsweredByTheCursorReport) {
    DisplayState& d = Machine().display;
    struct Case {
        const char* answer;
        uint8_t result;
    };
    const Case cases[] = {
        {"\x1b[25;3R", kProbeRepeats}, {"\x1b[25;2R", kProbeDoesNot}, {"\x1b[7;3R", kProbeAsked}};
    for (const Case& c : cases) {
        d.repeatProbe = kProbeAsked;
        Send(c.answer);
        PumpInput(0);
        EXPECT_EQ(d.repeatProbe, c.result) << c.answer + 1;
        EXPECT_FALSE(BiosKeyAvailable());
    }
    d.repeatProbe = kProbeRepeats;
    Send("\x1b[25;2R");  // a late or stray report changes nothing once the answer is in
    PumpInput(0);
    EXPECT_EQ(d.repeatProbe, kProbeRepeats);
    d.repeatProbe = kProbeUnknown;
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
