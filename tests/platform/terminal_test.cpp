// The terminal goes raw for the program and comes back as the user had it on every way out.
#include "host/terminal.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <termios.h>

#include <cstring>
#include <string>

#include "tests/platform/terminal_pty.h"

namespace {

using displaytest::PtyChild;

void ExpectRaw(int fd) {
    termios t{};
    ASSERT_EQ(tcgetattr(fd, &t), 0);
    EXPECT_EQ(t.c_lflag & (ICANON | ECHO | ISIG | IEXTEN), 0u) << "no line editing, echo or signal keys";
    EXPECT_EQ(t.c_iflag & (IXON | ICRNL), 0u) << "Ctrl+S/Ctrl+Q and Enter arrive as typed";
}

// The terminal as the user had it, and nothing left in its input for the user's shell.
void ExpectRestored(const PtyChild& child) {
    termios t{};
    ASSERT_EQ(tcgetattr(child.slave(), &t), 0);
    EXPECT_NE(t.c_lflag & ICANON, 0u);
    EXPECT_NE(t.c_lflag & ECHO, 0u);
    EXPECT_EQ(t.c_lflag, child.original.c_lflag);
    EXPECT_EQ(t.c_iflag, child.original.c_iflag);
    EXPECT_EQ(t.c_oflag, child.original.c_oflag);
    int pending = -1;
    ASSERT_EQ(ioctl(child.slave(), FIONREAD, &pending), 0);
    EXPECT_EQ(pending, 0) << "terminal replies leaked to the next reader";
    EXPECT_FALSE(child.screen.AltScreen()) << "the user's screen is back";
    EXPECT_EQ(child.screen.MouseMode(), 0) << "mouse reporting is off";
    EXPECT_TRUE(child.screen.CursorVisible());
}

TEST(Terminal, OpenSetsRawModeMouseAndAlternateScreen) {
    PtyChild child("keys");
    ASSERT_TRUE(child.started());
    ASSERT_TRUE(child.ReadUntil("ready"));
    ExpectRaw(child.slave());
    EXPECT_TRUE(child.screen.AltScreen());
    EXPECT_NE(child.screen.MouseMode(), 0);
    EXPECT_NE(child.output.find("\x1b[?1003h"), std::string::npos) << "every motion is reported";
    EXPECT_NE(child.output.find("\x1b[?1006h"), std::string::npos) << "in the SGR form";
    EXPECT_NE(child.output.find("\x1b[?2004l"), std::string::npos) << "no bracketed paste";
    // Ctrl+C, Ctrl+\ and Ctrl+S are keys, not signals or flow control.
    for (const char* key : {"\x03", "\x1c", "\x13"}) {
        child.Send(key);
        char expect[16];
        std::snprintf(expect, sizeof expect, "key %02X", unsigned(uint8_t(key[0])));
        EXPECT_TRUE(child.ReadUntil(expect)) << expect;
    }
    child.Send("\r");
    EXPECT_TRUE(child.ReadUntil("key 0D")) << "Enter stays CR";
    child.Send("q");
    ASSERT_TRUE(child.Wait());
    ASSERT_TRUE(WIFEXITED(child.status()));
    EXPECT_EQ(WEXITSTATUS(child.status()), 0);
    ExpectRestored(child);
}

// Whatever ends the program, the terminal comes back, and the signal still ends it as it would
// have (the user's shell sees the same status).
TEST(Terminal, RestoredWhenEndedBySignal) {
    for (int signal : {SIGTERM, SIGHUP, SIGINT, SIGQUIT, SIGSEGV, SIGBUS, SIGABRT, SIGFPE, SIGILL}) {
        SCOPED_TRACE(strsignal(signal));
        PtyChild child("wait");
        ASSERT_TRUE(child.started());
        ASSERT_TRUE(child.ReadUntil("ready"));
        ExpectRaw(child.slave());
        // A mouse report still on its way when the program goes: it must not reach the shell.
        child.Send("\x1b[<35;10;5M");
        usleep(20000);
        kill(child.pid(), signal);
        ASSERT_TRUE(child.Wait());
        ASSERT_TRUE(WIFSIGNALED(child.status()));
        EXPECT_EQ(WTERMSIG(child.status()), signal);
        ExpectRestored(child);
    }
}

// A stop gives the terminal back while the program is stopped; a continue takes it again.
TEST(Terminal, StopAndContinue) {
    PtyChild child("keys");
    ASSERT_TRUE(child.started());
    ASSERT_TRUE(child.ReadUntil("ready"));
    kill(child.pid(), SIGTSTP);
    int status = 0;
    // Never wait without a limit: a program that ignored the stop must fail the test, not hang it.
    for (int i = 0; i < 500 && waitpid(child.pid(), &status, WUNTRACED | WNOHANG) == 0; ++i) usleep(10000);
    ASSERT_TRUE(WIFSTOPPED(status));
    termios t{};
    ASSERT_EQ(tcgetattr(child.slave(), &t), 0);
    EXPECT_NE(t.c_lflag & ICANON, 0u);
    EXPECT_NE(t.c_lflag & ECHO, 0u);
    kill(child.pid(), SIGCONT);
    child.Send("k");
    ASSERT_TRUE(child.ReadUntil("key 6B")) << "raw again: a key arrives without Enter";
    ExpectRaw(child.slave());
    child.Send("q");
    ASSERT_TRUE(child.Wait());
    ExpectRestored(child);
}

TEST(Terminal, RestoredAfterARealCrash) {
    PtyChild child("keys");
    ASSERT_TRUE(child.started());
    ASSERT_TRUE(child.ReadUntil("ready"));
    child.Send("s");
    ASSERT_TRUE(child.Wait());
    ASSERT_TRUE(WIFSIGNALED(child.status()));
    EXPECT_EQ(WTERMSIG(child.status()), SIGSEGV);
    ExpectRestored(child);
}

// Runs `body` in a child whose standard input and output are a pipe, and returns what it wrote
// and its exit status: the test's own terminal, if it has one, is never touched.
std::string InChildWithPipes(void (*body)(), int& status) {
    int out[2];
    if (pipe(out) != 0) return {};
    pid_t pid = fork();
    if (pid == 0) {
        int in[2];
        if (pipe(in) != 0) _exit(99);
        dup2(in[0], 0);
        dup2(out[1], 1);
        close(out[0]);
        body();
        _exit(0);
    }
    close(out[1]);
    std::string text;
    char buffer[256];
    ssize_t n;
    while ((n = read(out[0], buffer, sizeof buffer)) > 0) text.append(buffer, size_t(n));
    close(out[0]);
    waitpid(pid, &status, 0);
    return text;
}

TEST(Terminal, NoTerminalNoTakeOverAndPlainLinesInUtf8) {
    int status = 0;
    std::string text = InChildWithPipes(
        [] {
            if (pc::StdoutIsTerminal() || pc::OpenTerminal() || pc::TerminalOpen()) _exit(1);
            int cols = 0, rows = 0;
            pc::TerminalSize(cols, rows);
            if (cols != 80 || rows != 25) _exit(2);
            const char line[] = "\xC9\xCD\xBB TAVGEN: \x01\x84";
            pc::WritePlainLine(line, sizeof line - 1);
            pc::WritePlainLine("", 0);
        },
        status);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
    EXPECT_EQ(text, "\u2554\u2550\u2557 TAVGEN: \u263A\u00E4\n\n")
        << "no escape sequences, code page 437 as UTF-8";
}

}  // namespace
