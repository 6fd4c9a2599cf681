// tavrun itself on a pseudo-terminal, as a user runs it: pastes into running programs, signals to
// tavrun and stops of the job, the terminal's modes after programs that wreck them, the menu
// directory it refuses, and how fast it leaves.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "tests/support/pty_program.h"
#include "tests/support/terminal_modes.h"

namespace {

namespace fs = std::filesystem;
using ptytest::PtyOptions;
using ptytest::PtyProgram;

const char kF1[] = "\x1bOP", kF2[] = "\x1bOQ";
const char kRootMenu[] = "it to Dos";  // the exit entry reads "eXit to Dos"
const char kPrompt[] = "Press any Key to continue";

// The modes the menus themselves keep while they are in front.
const std::vector<int> kMenuModes = {1049, 1000, 1002, 1003, 1006, 25};

class TavrunTest : public ::testing::Test {
   protected:
    void SetUp() override {
        char pattern[] = "/tmp/tavrun-pty.XXXXXX";
        work_ = fs::canonical(mkdtemp(pattern)).string();
        fs::create_directories(work_ + "/BIN");
        fs::create_directories(work_ + "/MENUS");
        fs::create_directories(work_ + "/OTHER");
        for (const char* program : {"cat", "sleep", "sh"}) {
            std::string name = program;
            for (char& c : name) c = char(std::toupper(static_cast<unsigned char>(c)));
            fs::create_symlink(Which(program), work_ + "/BIN/" + name);
        }
    }
    void TearDown() override {
        std::error_code ignored;
        fs::remove_all(work_, ignored);
    }
    static std::string Which(const std::string& program) {
        for (const char* dir : {"/usr/bin/", "/bin/"})
            if (access((dir + program).c_str(), X_OK) == 0) return dir + program;
        return "/bin/" + program;
    }
    void Menu(const std::vector<std::string>& items) {
        std::ofstream out(work_ + "/MENUS/TAVREN.TMU", std::ios::binary);
        out << "Test\r\n";
        for (const std::string& item : items) out << item << "\r\n";
    }
    void Script(const std::string& name, const std::string& body) {
        std::ofstream(work_ + "/OTHER/" + name) << body;
    }
    std::vector<std::string> Tavrun(const std::string& menus = "",
                                    const std::vector<std::string>& more = {}) const {
        std::vector<std::string> argv = {TAV_BIN_DIR "/tavrun", "--pace=off", "--drive", "D=" + work_};
        argv.insert(argv.end(), more.begin(), more.end());
        argv.insert(argv.end(), {"--menus", menus.empty() ? work_ + "/MENUS" : menus});
        return argv;
    }

    std::string work_;
};

// A paste far larger than a pseudo-terminal holds, into a program that echoes as it reads, and
// into one that reads nothing: tavrun takes both, and Ctrl+C still reaches the second.
TEST_F(TavrunTest, LargePasteNeverFreezesTheLauncher) {
    // Without the line discipline's echo, which drops what it cannot write out in time, every
    // line that comes out is cat's.
    Script("CAT.SH", "stty -echo\nexec cat\n");
    Menu({"Cat|D:\\OTHER|D:\\BIN\\SH|CAT.SH", "Wait||D:\\BIN\\SLEEP|60"});
    PtyProgram tavrun(Tavrun());
    ASSERT_TRUE(tavrun.started());
    ASSERT_TRUE(tavrun.WaitForScreen(kRootMenu));
    std::string paste;
    for (int i = 1; i <= 10000; ++i) {
        char line[16];
        std::snprintf(line, sizeof line, "line %05d\r", i);
        paste += line;
    }
    ASSERT_EQ(paste.size(), 110000u);

    ASSERT_TRUE(tavrun.Send(kF1));
    tavrun.Settle(300);
    size_t start = tavrun.output.size();
    ASSERT_TRUE(tavrun.Send(paste)) << "tavrun stopped reading the terminal";
    ASSERT_TRUE(tavrun.WaitForOutput("line 10000", start, 20000)) << "the paste came through";
    // Every line, once and in order.
    int next = 1;
    for (size_t at = tavrun.output.find("line ", start); at != std::string::npos;
         at = tavrun.output.find("line ", at + 1)) {
        if (std::atoi(tavrun.output.c_str() + at + 5) == next) ++next;
    }
    EXPECT_EQ(next, 10001) << "line " << next << " is missing";
    ASSERT_TRUE(tavrun.Send("\x04"));  // Ctrl+D: the end of cat's input
    EXPECT_TRUE(tavrun.WaitForScreen(kPrompt)) << "cat ended";
    ASSERT_TRUE(tavrun.Send("x"));
    ASSERT_TRUE(tavrun.WaitForScreen(kRootMenu));

    ASSERT_TRUE(tavrun.Send(kF2));
    tavrun.Settle(200);
    ASSERT_TRUE(tavrun.Send(paste)) << "tavrun stopped reading the terminal";
    tavrun.Settle(300);
    ASSERT_TRUE(tavrun.Send("\x03"));  // Ctrl+C, behind the paste
    EXPECT_TRUE(tavrun.WaitForScreen("ended on signal 2", 10000)) << "Ctrl+C reached sleep";
    EXPECT_TRUE(tavrun.WaitForScreen(kPrompt));
}

// A signal sent to tavrun alone reaches whatever runs (the shell, a program on the real terminal
// or on the pass-through); tavrun waits for it, restores the terminal and ends with that signal.
TEST_F(TavrunTest, SignalsToTavrunEndEverythingItRuns) {
    Menu({"Sleep direct||D:\\BIN\\SLEEP|60||Y", "Sleep||D:\\BIN\\SLEEP|60"});
    struct Case {
        int signal;
        const char* key;  // nullptr: at the menus
    } cases[] = {{SIGTERM, nullptr}, {SIGHUP, nullptr}, {SIGINT, nullptr}, {SIGQUIT, nullptr},
                 {SIGTERM, kF1},     {SIGHUP, kF1},     {SIGTERM, kF2},    {SIGHUP, kF2}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(strsignal(c.signal)) +
                     (c.key ? (c.key == kF1 ? " (direct sleep)" : " (sleep)") : ""));
        // As a job of a shell: nothing else ends what tavrun leaves behind (as the terminal's hangup
        // would when tavrun led the session).
        PtyOptions job;
        job.asJob = true;
        PtyProgram tavrun(Tavrun(), job);
        ASSERT_TRUE(tavrun.started());
        ASSERT_TRUE(tavrun.WaitForScreen(kRootMenu));
        if (c.key) {
            ASSERT_TRUE(tavrun.Send(c.key));
            bool sleeping = false;
            for (int i = 0; i < 200 && !sleeping; ++i) {
                for (pid_t p : ptytest::Descendants(tavrun.pid()))
                    sleeping |= ptytest::Command(p) == "SLEEP";  // as the DOS view named it
                if (!sleeping) tavrun.Settle(10);
            }
            ASSERT_TRUE(sleeping);
        }
        std::vector<pid_t> running = ptytest::Descendants(tavrun.pid());
        ASSERT_FALSE(running.empty());
        kill(tavrun.pid(), c.signal);
        ASSERT_TRUE(tavrun.Wait(5000)) << "tavrun did not end";
        ASSERT_TRUE(WIFSIGNALED(tavrun.status()));
        EXPECT_EQ(WTERMSIG(tavrun.status()), c.signal);
        for (pid_t p : running) {
            for (int i = 0; i < 100 && ptytest::Alive(p); ++i) usleep(10000);
            EXPECT_FALSE(ptytest::Alive(p)) << "process " << p << " outlived tavrun";
        }
        termios now{};
        ASSERT_EQ(tcgetattr(tavrun.slave(), &now), 0);
        EXPECT_EQ(now.c_lflag, tavrun.original.c_lflag) << "the terminal is cooked again";
        EXPECT_EQ(ptytest::ModesAfter(tavrun.output).NotDefault(), "");
        for (pid_t p : running)
            if (ptytest::Alive(p)) kill(p, SIGKILL);
    }
}

// A stop of the whole job (Ctrl+Z at a shell, kill -TSTP %1) and fg: the screen comes back whole,
// whether the menus or a program on the pass-through were in front.
TEST_F(TavrunTest, AfterAStopAndContinueTheScreenIsDrawnAgain) {
    Menu({"Cat||D:\\BIN\\CAT|"});
    PtyOptions job;
    job.asJob = true;
    PtyProgram tavrun(Tavrun(), job);
    ASSERT_TRUE(tavrun.started());
    auto stopAndContinue = [&tavrun] {
        kill(-tavrun.pid(), SIGTSTP);
        for (int i = 0; i < 300 && ptytest::State(tavrun.pid()) != 'T'; ++i) tavrun.Settle(10);
        ASSERT_EQ(ptytest::State(tavrun.pid()), 'T') << "tavrun stopped";
        tavrun.Settle(50);
        EXPECT_FALSE(tavrun.screen.AltScreen()) << "the user's screen while stopped";
        size_t before = tavrun.output.size();
        kill(-tavrun.pid(), SIGCONT);
        ASSERT_TRUE(tavrun.WaitForOutput("\x1b[?1049h", before)) << "the menus' screen again";
    };

    ASSERT_TRUE(tavrun.WaitForScreen(kRootMenu));
    size_t mark = tavrun.output.size();
    stopAndContinue();
    EXPECT_TRUE(tavrun.WaitForScreen(kRootMenu, 3000)) << "the menus drew their screen again" << [&] {
        std::string t = tavrun.output.substr(mark);
        std::string e;
        for (char c : t) e += c == 27 ? std::string("\\e") : std::string(1, c);
        return " output since: " + e.substr(0, 600);
    }();
    EXPECT_TRUE(tavrun.WaitForScreen("Cat", 100));

    ASSERT_TRUE(tavrun.Send(kF1));
    tavrun.Settle(200);
    ASSERT_TRUE(tavrun.Send("typed-before-the-stop\r"));
    ASSERT_TRUE(tavrun.WaitForScreen("typed-before-the-stop"));
    stopAndContinue();
    EXPECT_TRUE(tavrun.WaitForScreen("typed-before-the-stop", 3000)) << "the program's screen again";
    ASSERT_TRUE(tavrun.Send("\x04"));
    EXPECT_TRUE(tavrun.WaitForScreen(kPrompt));
    ASSERT_TRUE(tavrun.Send("x"));
    ASSERT_TRUE(tavrun.WaitForScreen(kRootMenu));
}

// Ctrl+Z at a program that has the real terminal stops it as a job: under a shell with job
// control tavrun stops with it and both go on after fg; with no shell to continue tavrun, the stop
// is not kept (as the kernel does for a job nobody can continue).
TEST_F(TavrunTest, CtrlZAtAProgramOnTheRealTerminal) {
    Menu({"Sleep direct||D:\\BIN\\SLEEP|60||Y"});
    for (bool asJob : {true, false}) {
        SCOPED_TRACE(asJob ? "under a shell" : "with no shell");
        PtyOptions options;
        options.asJob = asJob;
        PtyProgram tavrun(Tavrun(), options);
        ASSERT_TRUE(tavrun.started());
        ASSERT_TRUE(tavrun.WaitForScreen(kRootMenu));
        ASSERT_TRUE(tavrun.Send(kF1));
        pid_t sleeper = 0;
        for (int i = 0; i < 300 && !sleeper; ++i) {
            for (pid_t p : ptytest::Descendants(tavrun.pid()))
                if (ptytest::Command(p) == "SLEEP") sleeper = p;  // as the DOS view named it
            if (!sleeper) tavrun.Settle(10);
        }
        ASSERT_NE(sleeper, 0);
        tavrun.Settle(50);
        ASSERT_TRUE(tavrun.Send("\x1a"));
        if (asJob) {
            for (int i = 0; i < 300 && ptytest::State(tavrun.pid()) != 'T'; ++i) tavrun.Settle(10);
            EXPECT_EQ(ptytest::State(tavrun.pid()), 'T') << "tavrun stopped with its job";
            EXPECT_EQ(ptytest::State(sleeper), 'T');
            kill(-tavrun.pid(), SIGCONT);  // fg
            for (int i = 0; i < 300 && ptytest::State(sleeper) == 'T'; ++i) tavrun.Settle(10);
        } else {
            tavrun.Settle(300);  // a stop that stayed would be seen now
        }
        EXPECT_NE(ptytest::State(sleeper), 'T') << "the program goes on";
        EXPECT_NE(ptytest::State(tavrun.pid()), 'T');
        kill(sleeper, SIGKILL);
        EXPECT_TRUE(tavrun.WaitForScreen("ended on signal 9"));
    }
}

// A program that sets every mode it can and dies: none of them is in force when the menus are
// back, nor after tavrun has ended; the menus look as they did.
TEST_F(TavrunTest, ModesAProgramLeavesAreResetAfterItAndAtTheEnd) {
    Script("WRECK.SH",
           "printf '\\033[4h\\033[?7l\\033[?6h\\033[?5h\\033[?1h\\033=\\033(0\\016\\033[5;10r\\033[?2004h"
           "\\033[?1004h\\033[?1000h\\033[?1006h\\033[>1u\\033[>4;2m\\033[1;31m'\n"
           "kill -9 $$\n");
    Menu({"Wreck|D:\\OTHER|D:\\BIN\\SH|WRECK.SH", "Wreck direct|D:\\OTHER|D:\\BIN\\SH|WRECK.SH||Y"});
    PtyProgram tavrun(Tavrun());
    ASSERT_TRUE(tavrun.started());
    ASSERT_TRUE(tavrun.WaitForScreen(kRootMenu));
    tavrun.Settle(100);
    std::string menus = tavrun.ScreenText();
    // The menus' own modes (the keypad's application mode, Alt as ESC among them) are in force
    // again after the program, and nothing more.
    ptytest::TerminalModes menuModes = ptytest::ModesAfter(tavrun.output);
    menuModes.styled = false;
    std::string own = menuModes.NotDefault(kMenuModes, true);
    EXPECT_NE(own.find("application keypad"), std::string::npos) << own;
    for (const char* key : {kF1, kF2}) {
        SCOPED_TRACE(key == kF1 ? "pass-through" : "direct");
        ASSERT_TRUE(tavrun.Send(key));
        ASSERT_TRUE(tavrun.WaitForScreen("ended on signal 9"));
        if (key == kF1) {
            ASSERT_TRUE(tavrun.WaitForScreen(kPrompt));
        }
        tavrun.Settle(100);
        ptytest::TerminalModes modes = ptytest::ModesAfter(tavrun.output);
        modes.styled = false;  // the menus draw in colour
        EXPECT_EQ(modes.NotDefault(kMenuModes, true), own);
        ASSERT_TRUE(tavrun.Send("x"));
        ASSERT_TRUE(tavrun.WaitForScreen(kRootMenu));
        tavrun.Settle(100);
        ASSERT_TRUE(tavrun.Send("\x1b[B"));
        tavrun.Settle(100);
        ASSERT_TRUE(tavrun.Send("\x1b[A"));
        tavrun.Settle(150);
        EXPECT_EQ(tavrun.ScreenText(), menus) << "the menus are drawn as before";
    }
    ASSERT_TRUE(tavrun.Send("\x1b"));
    ASSERT_TRUE(tavrun.Wait());
    ASSERT_TRUE(WIFEXITED(tavrun.status()));
    EXPECT_EQ(WEXITSTATUS(tavrun.status()), 0);
    EXPECT_EQ(ptytest::ModesAfter(tavrun.output).NotDefault(), "");
}

// TAVGEN started from the menus searches the drives the user mapped, not the host's: it runs on
// tavrun's machine. What it writes is the menu the user sees next.
TEST_F(TavrunTest, GeneratorFromTheMenusSearchesTheMappedDrives) {
    fs::create_directories(work_ + "/UTIL");
    std::ofstream(work_ + "/UTIL/LS") << "#!/bin/sh\n";
    fs::permissions(work_ + "/UTIL/LS", fs::perms::owner_all);
    std::ofstream(work_ + "/MENUS/TAVGEN.TBL", std::ios::binary)
        << "MENU|Found|TAVREN\r\nCMD|LS.EXE|List|ls\r\n";
    Menu({"Generate||TAVGEN|"});
    PtyProgram tavrun(Tavrun("", std::vector<std::string>{"--drive", "C=" + work_}));
    ASSERT_TRUE(tavrun.started());
    ASSERT_TRUE(tavrun.WaitForScreen(kRootMenu));
    ASSERT_TRUE(tavrun.Send(kF1));
    ASSERT_TRUE(tavrun.WaitForScreen("TAVGEN: Writing Found.", 5000)) << tavrun.ScreenText();
    EXPECT_TRUE(tavrun.WaitForScreen(kPrompt));
    std::ifstream in(work_ + "/MENUS/TAVREN.TMU", std::ios::binary);
    std::string menu((std::istreambuf_iterator<char>(in)), {});
    EXPECT_EQ(menu, "Found\r\nList|C:\\UTIL|ls|\r\n");
    ASSERT_TRUE(tavrun.Send("x"));
    EXPECT_TRUE(tavrun.WaitForScreen("List"));
}

// A trace file whose path holds ";" (and "=", a blank, UTF-8) is every program's: tavrun's, and
// that of a program of ours that a host program of the menus starts with the settings in TAVPC.
TEST_F(TavrunTest, ATracePathHoldingTheSeparatorReachesTheHostProgramsChildren) {
    const std::string dir = work_ + "/a;b=c d ü";
    fs::create_directories(dir);
    const std::string trace = dir + "/run;1.log";
    Script("RUN.SH",
           "printf '%s\\n' \"$TAVPC\" >tavpc.out\n'" TAV_BIN_DIR "/TAVGEN' </dev/null >/dev/null 2>&1\n");
    Menu({"Run|D:\\OTHER|D:\\BIN\\SH|RUN.SH"});
    PtyProgram tavrun(Tavrun("", {"--trace", trace}));
    ASSERT_TRUE(tavrun.started());
    ASSERT_TRUE(tavrun.WaitForScreen(kRootMenu));
    ASSERT_TRUE(tavrun.Send(kF1));
    auto traced = [&trace] {
        std::ifstream in(trace);
        return std::string((std::istreambuf_iterator<char>(in)), {});
    };
    // The host program has ended once tavrun traces its exit code.
    for (int i = 0; i < 1000 && traced().find("SH: exit code") == std::string::npos; ++i) tavrun.Settle(20);
    std::string text = traced();
    // The script ends with TAVGEN's status: there is no generator table in its folder.
    ASSERT_NE(text.find("SH: exit code 1"), std::string::npos) << text;
    EXPECT_NE(text.find(" tavrun["), std::string::npos) << text;
    EXPECT_NE(text.find(" TAVGEN["), std::string::npos) << "the host program's child wrote nothing:\n"
                                                        << text;
    std::ifstream settings(work_ + "/OTHER/tavpc.out");
    std::string tavpc;
    std::getline(settings, tavpc);
    EXPECT_NE(tavpc.find("trace=\"" + trace + "\""), std::string::npos) << tavpc;
}

// The shell keeps its start directory in 80 characters: a longer one is refused at once.
TEST_F(TavrunTest, MenuDirectoryLongerThanTheShellHoldsIsRefused) {
    std::string deep = work_ + "/MENUS";
    std::string dos = "D:\\MENUS";
    while (dos.size() <= 80) {
        deep += "/ABCDEFGH";
        dos += "\\ABCDEFGH";
    }
    fs::create_directories(deep);
    std::ofstream(deep + "/TAVREN.TMU", std::ios::binary) << "Deep\r\nMissing||NOSUCH|\r\n";
    PtyProgram tavrun(Tavrun(deep));
    ASSERT_TRUE(tavrun.started());
    ASSERT_TRUE(tavrun.Wait(5000)) << "tavrun started the menus anyway";
    ASSERT_TRUE(WIFEXITED(tavrun.status()));
    EXPECT_EQ(WEXITSTATUS(tavrun.status()), 1);
    std::string text;
    for (char c : tavrun.ScreenText())
        if (c != '\n') text += c;
    EXPECT_NE(text.find("tavrun: the menu directory"), std::string::npos) << text;
    EXPECT_NE(text.find(dos), std::string::npos) << text;
    EXPECT_NE(text.find("80"), std::string::npos) << text;
}

// Leaving asks the terminal for its attributes to collect the replies still on their way; a
// terminal that never answers must not hold the exit up for longer than the Esc timeout.
TEST(TerminalLeave, TakesNoLongerThanTheEscTimeoutWhetherOrNotTheTerminalAnswers) {
    for (bool answer : {false, true}) {
        SCOPED_TRACE(answer ? "terminal answers" : "terminal is silent");
        PtyOptions options;
        options.answer = answer;
        options.env = {{"TAVPC", "pace=off"}};
        PtyProgram child({TAV_BIN_DIR "/../test-programs/terminal_child", "keys"}, options);
        ASSERT_TRUE(child.started());
        ASSERT_TRUE(child.WaitForOutput("\x1b]2;ready"));
        auto start = std::chrono::steady_clock::now();
        ASSERT_TRUE(child.Send("q"));
        ASSERT_TRUE(child.Wait());
        auto ms =
            std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start);
        // The goal is the Esc timeout (25 ms) and 5 ms; the rest is room for a loaded machine.
        EXPECT_LT(ms.count(), 100) << "leaving took " << ms.count() << " ms";
        ASSERT_TRUE(WIFEXITED(child.status()));
        EXPECT_EQ(WEXITSTATUS(child.status()), 0);
    }
}

}  // namespace
