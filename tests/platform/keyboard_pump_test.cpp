// The input pump and the idle wait, with a pipe standing in for the terminal on standard input.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/wait.h>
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
#include "pc/host_link.h"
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
    // A mouse driver, reset, as a program starts with one.
    static void AttachMouse() {
        MouseAttachHeadless();
        int16_t status;
        uint16_t buttons;
        MouseDriverReset(status, buttons);
    }
    // What the pump may still read: the room of the input queue.
    static int Room() { return Machine().keyboard.input.Room(); }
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

// A terminal can send keys far faster than a program reads them: the pump queues them all, the
// BIOS takes as many as the 15-key buffer holds, and the rest wait behind it in the machine
// (where a child program finds them too) and come in the order typed, without a beep.
TEST_F(Pump, KeysBeyondTheBufferWaitInTheMachineInOrder) {
    SpeakerClearRecord();
    std::string typed;
    for (int i = 0; i < 45; ++i) typed += char('a' + i % 26);
    Send(typed);
    PumpInput(0);
    EXPECT_EQ(Machine().keyboard.input.length, 45);
    EXPECT_TRUE(BiosKeysWaiting());
    ASSERT_TRUE(BiosKeyAvailable());
    EXPECT_EQ(Machine().keyboard.input.length, 45 - 15);
    std::string read;
    while (BiosKeyAvailable()) read += char(BiosReadKey());
    EXPECT_EQ(read, typed);
    EXPECT_TRUE(SpeakerRecord().empty()) << "no key found the buffer full";
}

TEST_F(Pump, APasteLargerThanTheQueueArrivesWholeAsTheProgramReads) {
    // More than the queue holds: the rest waits in the terminal until there is room.
    const int total = kInputQueueSize + 2000;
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
    ASSERT_GT(Machine().keyboard.input.length, 0);
    BiosFlushKeys();
    EXPECT_FALSE(BiosKeysWaiting());
    Send("y");
    EXPECT_EQ(BiosReadKey(), 0x1579);
}

// When the room runs out in the middle of a sequence, the rest of it is still in the terminal: the
// Esc timeout must not run out on the part that was read.
TEST_F(Pump, ASequenceCutShortByAFullQueueIsNotTakenForEsc) {
    int room = Room();
    Send(std::string(size_t(room - 2), 'k'));
    for (int tries = 0; tries < 100 && Room() > 2; ++tries) PumpInput(0);
    ASSERT_EQ(Room(), 2);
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
    AttachMouse();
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

// One key, one click and a Shift change from the terminal to the program: the pump only queues
// them, and the BIOS takes them once it has returned.
TEST_F(Pump, ThePumpOnlyQueuesAndTheBiosTakes) {
    AttachMouse();
    Machine().keyboard.kittyProtocol = true;
    const uint32_t reports = Machine().mouse.reports;
    Send("x\x1b[<0;5;3M\x1b[<0;5;3m\x1b[57441;2u");
    PumpInput(0);
    // The pump alone: all of it queued, none of it in the keyboard buffer, the driver or the flags.
    EXPECT_EQ(Machine().keyboard.input.length, 4);
    EXPECT_EQ(PeekWord(0x40, kBdaKeyHead), PeekWord(0x40, kBdaKeyTail));
    EXPECT_EQ(Machine().mouse.reports, reports);
    EXPECT_EQ(PeekByte(0x40, kBdaKeyFlags) & kShiftKeys, 0);
    EXPECT_EQ(BiosReadKey(), 0x2D78);
    EXPECT_EQ(Machine().mouse.reports, reports + 2);
    EXPECT_EQ(PeekByte(0x40, kBdaKeyFlags) & kShiftKeys, kShiftLeft);
    uint16_t b;
    int16_t x, y;
    MouseDriverRead(b, x, y);
    EXPECT_EQ(b, kMouseLeft);  // the quick click is seen once
    EXPECT_EQ(x, 32);
    EXPECT_EQ(y, 16);
    EXPECT_EQ(Machine().keyboard.input.length, 0);
    Machine().keyboard.kittyProtocol = false;
}

// Traces of one key (and of one click) from the terminal to the program, as each way of reading
// takes it: the pump runs and returns, and only then does the BIOS take what it queued.
TEST_F(Pump, OneKeyTracedGoesUpAndNeverCallsBackDown) {
    AttachMouse();
    struct Case {
        const char* reader;
        const char* sent;
        void (*read)();
        const char* trace;
    };
    const Case cases[] = {
        {"the key read", "x", [] { EXPECT_EQ(BiosReadKey(), 0x2D78); }, "pump() take push pop take"},
        {"the key test, then the read", "x",
         [] {
             ASSERT_TRUE(BiosKeyAvailable());
             EXPECT_EQ(BiosReadKey(), 0x2D78);
         },
         "pump() take push waiting idleDue() pump() take pop take"},
        {"the mouse read", "\x1b[<0;5;3M\x1b[<0;5;3m",
         [] {
             uint16_t b;
             int16_t x, y;
             MouseDriverRead(b, x, y);
             EXPECT_EQ(b, kMouseLeft);
         },
         "pump() take mouse mouse waiting idleDue()"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.reader);
        const uint64_t reentries = HostReentries();
        Send(c.sent);
        RecordInputCalls(true);
        c.read();
        RecordInputCalls(false);
        EXPECT_STREQ(RecordedInputCalls(), c.trace);
        EXPECT_EQ(HostReentries(), reentries);
    }
}

// The trace and the count do show a call back down: a terminal side whose pump asked the BIOS.
bool PumpThatAsksTheBios(uint64_t) {
    return BiosKeysWaiting();
}

TEST_F(Pump, ACallBackDownShowsInTheTraceAndIsCounted) {
    HostServices services = Host();
    HostServices asking = services;
    asking.pumpInput = PumpThatAsksTheBios;
    ConnectHost(asking);
    const uint64_t reentries = HostReentries();
    RecordInputCalls(true);
    BiosKeyAvailable();
    RecordInputCalls(false);
    ConnectHost(services);
    EXPECT_STREQ(RecordedInputCalls(), "pump(waiting) take waiting idleDue()");
    EXPECT_EQ(HostReentries(), reentries + 1);
}

// Each way a program reads input takes the whole queue: a key typed beside a click reaches the
// keyboard buffer whichever the program polls, and the click reaches the driver.
TEST_F(Pump, EveryReaderTakesTheQueue) {
    AttachMouse();
    struct Case {
        const char* reader;
        void (*read)();
    };
    const Case cases[] = {
        {"the key test", [] { BiosKeyAvailable(); }},
        {"the key test of a busy loop", [] { BiosKeyAvailableBusy(); }},
        {"the Shift read", [] { BiosShiftFlags(); }},
        {"the mouse read",
         [] {
             uint16_t b;
             int16_t x, y;
             MouseDriverRead(b, x, y);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.reader);
        const uint32_t reports = Machine().mouse.reports;
        Send("\x1b[<0;5;3Mq\x1b[<0;5;3m");
        c.read();
        EXPECT_EQ(Machine().keyboard.input.length, 0);
        EXPECT_EQ(Machine().mouse.reports, reports + 2);
        ASSERT_TRUE(BiosKeysWaiting());
        EXPECT_EQ(BiosReadKey(), 0x1071);
        EXPECT_FALSE(BiosKeysWaiting());
    }
}

// Keys typed ahead wait in the machine for whichever program reads next: a child reads some and
// fails with the rest unread, and more that it took in from the terminal but never read; the
// parent reads them all, in the order typed.
TEST_F(Pump, KeysTypedAheadOutliveAChildThatFails) {
    std::string typed;
    for (int i = 0; i < 40; ++i) typed += char('a' + i % 26);
    Send(typed);
    PumpInput(0);
    std::fflush(nullptr);
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        bool ok = true;
        for (int i = 0; i < 3; ++i) ok = ok && char(BiosReadKey()) == typed[size_t(i)];
        ok = ok && write(input_[1], "12", 2) == 2;
        ok = ok && PumpInput(0);
        _exit(ok ? 3 : 1);
    }
    int wait = 0;
    ASSERT_EQ(waitpid(child, &wait, 0), child);
    ASSERT_TRUE(WIFEXITED(wait));
    ASSERT_EQ(WEXITSTATUS(wait), 3) << "the child did not read the first keys";
    std::string read;
    while (BiosKeysWaiting()) read += char(BiosReadKey());
    EXPECT_EQ(read, typed.substr(3) + "12");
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
