// Waiting for keys in a real pseudo-terminal: no processor time while nothing comes, and nothing
// lost when keys come faster than the program reads them.
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <string>
#include <thread>

#include "tests/platform/terminal_pty.h"
#include "tests/support/process_cpu.h"

namespace {

using displaytest::PtyChild;

// Processor time of a process so far, in milliseconds.
long CpuMs(pid_t pid) {
    long ticks = support::ProcessCpuTicks(pid);
    return ticks < 0 ? -1 : ticks * 1000 / sysconf(_SC_CLK_TCK);
}

// Writes everything, waiting while the terminal's input is full, and keeps reading what the
// program writes meanwhile.
void Type(PtyChild& child, const std::string& bytes) {
    size_t sent = 0;
    auto until = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (sent < bytes.size() && std::chrono::steady_clock::now() < until) {
        ssize_t n = write(child.master(), bytes.data() + sent, bytes.size() - sent);
        if (n > 0) {
            sent += size_t(n);
        } else {
            child.ReadUntil("\x01never", 5);
        }
    }
    ASSERT_EQ(sent, bytes.size());
}

std::string Fnv(const std::string& text) {
    uint32_t hash = 2166136261u;
    for (char c : text) {
        hash ^= uint8_t(c);
        hash *= 16777619u;
    }
    char hex[16];
    std::snprintf(hex, sizeof hex, "%08X", hash);
    return hex;
}

// Every wait for input goes through the BIOS key read: the continue prompt and the menus' message
// boxes (a key), the parameter prompt (a line), programs reading keys one by one.
TEST(KeyWait, WaitingForInputCostsNoProcessorTime) {
    struct Case {
        const char* mode;
        const char* typed;
        const char* answer;
    };
    const Case cases[] = {
        {"readkey", "x", "key 7800"},
        {"readkey", "\x1bOP", "key 003B"},  // F1: a character 0, then its scan code
        {"readline", "hello\r", "line hello"},
        {"take3", "abc", "keys 3 "},
    };
    constexpr int kWaitMs = 1500;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mode);
        PtyChild child(c.mode);
        ASSERT_TRUE(child.started());
        ASSERT_TRUE(child.ReadUntil("ready"));
        long before = CpuMs(child.pid());
        std::this_thread::sleep_for(std::chrono::milliseconds(kWaitMs));
        long spent = CpuMs(child.pid()) - before;
        child.Send(c.typed);
        ASSERT_TRUE(child.ReadUntil(c.answer));
        EXPECT_LT(spent, kWaitMs / 20) << "processor time while waiting, ms";
        ASSERT_TRUE(child.Wait());
    }
}

// A paste reaches the line prompt whole, however much longer than the keyboard buffer it is.
TEST(KeyWait, APasteAtTheLinePromptArrivesWhole) {
    PtyChild child("readline");
    ASSERT_TRUE(child.started());
    ASSERT_TRUE(child.ReadUntil("ready"));
    std::string pasted = "C:\\TOOLS\\EDITOR.EXE /R /W:80 LETTERS\\MAIL.TXT";
    ASSERT_EQ(pasted.size(), 45u);
    child.Send(pasted + "\r");
    EXPECT_TRUE(child.ReadUntil("line " + pasted + "\x07"));
}

TEST(KeyWait, TenThousandKeysPastedArriveWholeAndInOrder) {
    std::string pasted;
    for (int i = 0; i < 10000; ++i) pasted += char(i % 97 == 96 ? ' ' : 'a' + (i * 7 + i / 26) % 26);
    PtyChild child("take10000");
    ASSERT_TRUE(child.started());
    ASSERT_TRUE(child.ReadUntil("ready"));
    Type(child, pasted);
    EXPECT_TRUE(child.ReadUntil("keys 10000 " + Fnv(pasted), 30000));
}

}  // namespace
