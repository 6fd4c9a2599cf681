// TAVREN.OV3 started on its own in a pseudo-terminal, as a user starts it from a shell: a help
// file, a pipe into it (keys from the controlling terminal), files it cannot show, and the
// terminal as the user had it afterwards, with the run-time error line readable.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "tests/platform/display_vterm.h"
#include "tests/support/temp_folder.h"

namespace {

namespace fs = std::filesystem;

class ViewerProgram {
   public:
    // Runs the viewer with `args` in `dir`; with `input` set, standard input is a pipe that
    // receives it (and stays open when `keepOpen`), with `inputFile` that file, otherwise the
    // terminal.
    // With `background`, the viewer runs in a process group of its own that is not the
    // terminal's foreground group, as a job started with & or by timeout: whatever stops it for
    // touching the terminal ends it with 124.
    ViewerProgram(const fs::path& dir, std::vector<std::string> args, const std::string* input = nullptr,
                  bool keepOpen = false, const char* inputFile = nullptr, bool background = false)
        : screen(25, 80) {
        winsize ws{};
        ws.ws_col = 80;
        ws.ws_row = 25;
        if (openpty(&master_, &slave_, nullptr, nullptr, &ws) != 0) return;
        tcgetattr(slave_, &original);
        int pipeFds[2] = {-1, -1};
        if (input && pipe(pipeFds) != 0) return;
        std::string program = std::string(TAV_BIN_DIR) + "/TAVREN.OV3";
        pid_ = fork();
        if (pid_ == 0) {
            setsid();
            ioctl(slave_, TIOCSCTTY, 0);
            int in = input ? pipeFds[0] : inputFile ? open(inputFile, O_RDONLY) : slave_;
            dup2(in, 0);
            dup2(slave_, 1);
            dup2(slave_, 2);
            if (input) {
                close(pipeFds[0]);
                close(pipeFds[1]);
            }
            close(slave_);
            close(master_);
            if (chdir(dir.c_str()) != 0) _exit(126);
            unsetenv("TAVPC_FD");
            setenv("TAVPC", "pace=off", 1);
            setenv("TERM", "xterm-256color", 1);
            std::vector<char*> argv{program.data()};
            for (std::string& a : args) argv.push_back(a.data());
            argv.push_back(nullptr);
            if (background) RunInBackground(program, argv);
            execv(program.c_str(), argv.data());
            _exit(127);
        }
        fcntl(master_, F_SETFL, fcntl(master_, F_GETFL) | O_NONBLOCK);
        if (input) {
            close(pipeFds[0]);
            // The text goes in while the viewer reads it; a big one would fill the pipe first.
            writer_ = fork();
            if (writer_ == 0) {
                (void)!write(pipeFds[1], input->data(), input->size());
                if (keepOpen) pause();
                _exit(0);
            }
            close(pipeFds[1]);
        }
    }
    ~ViewerProgram() {
        if (pid_ > 0 && !exited_) {
            kill(pid_, SIGKILL);
            waitpid(pid_, nullptr, 0);
        }
        if (writer_ > 0) {
            kill(writer_, SIGKILL);
            waitpid(writer_, nullptr, 0);
        }
        if (master_ >= 0) close(master_);
        if (slave_ >= 0) close(slave_);
    }

    void Send(const std::string& bytes) { (void)!write(master_, bytes.data(), bytes.size()); }

    // Reads output until the screen shows `text` on some row; false on timeout.
    bool WaitFor(const std::string& text, int timeoutMs = 5000) {
        auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
        while (std::chrono::steady_clock::now() < until) {
            for (int row = 0; row < 25; ++row)
                if (Row(row).find(text) != std::string::npos) return true;
            Pump(20);
        }
        return false;
    }
    bool Wait(int timeoutMs = 5000) {
        auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
        while (!exited_) {
            if (std::chrono::steady_clock::now() > until) return false;
            Pump(10);
        }
        while (Pump(0)) {
        }
        return true;
    }
    int ExitCode() const { return WIFEXITED(status_) ? WEXITSTATUS(status_) : -1; }
    std::string Row(int row) const {
        std::string text;
        for (int col = 0; col < 80; ++col) {
            uint32_t c = screen.Char(row, col);
            text += c < 0x80 ? char(c) : '#';
        }
        return text;
    }
    // The terminal as the user had it: cooked, echoing, no mouse, main screen.
    void ExpectRestored() const {
        termios t{};
        ASSERT_EQ(tcgetattr(slave_, &t), 0);
        EXPECT_EQ(t.c_lflag, original.c_lflag);
        EXPECT_EQ(t.c_iflag, original.c_iflag);
        EXPECT_FALSE(screen.AltScreen());
        EXPECT_EQ(screen.MouseMode(), 0);
        EXPECT_TRUE(screen.CursorVisible());
    }
    bool started() const { return pid_ > 0; }
    pid_t pid() const { return pid_; }

    displaytest::Screen screen;
    std::string output;
    termios original{};

   private:
    // In the forked child, which leads the terminal's foreground group: the viewer in a group of
    // its own, its exit code passed on.
    [[noreturn]] static void RunInBackground(const std::string& program, std::vector<char*>& argv) {
        pid_t viewer = fork();
        if (viewer == 0) {
            setpgid(0, 0);
            execv(program.c_str(), argv.data());
            _exit(127);
        }
        setpgid(viewer, viewer);
        int status = 0;
        while (waitpid(viewer, &status, WUNTRACED) < 0) {
        }
        if (WIFSTOPPED(status)) {
            kill(viewer, SIGKILL);
            _exit(124);
        }
        _exit(WIFEXITED(status) ? WEXITSTATUS(status) : 125);
    }

    bool Pump(int waitMs) {
        if (!exited_ && waitpid(pid_, &status_, WNOHANG) == pid_) exited_ = true;
        pollfd p{master_, POLLIN, 0};
        if (poll(&p, 1, waitMs) <= 0) return false;
        char buffer[4096];
        ssize_t n = read(master_, buffer, sizeof buffer);
        if (n <= 0) return false;
        output.append(buffer, size_t(n));
        screen.Feed(std::string(buffer, size_t(n)));
        Send(screen.TakeAnswers());
        return true;
    }

    int master_ = -1, slave_ = -1;
    pid_t pid_ = -1, writer_ = -1;
    bool exited_ = false;
    int status_ = 0;
};

class ViewerProgramTest : public ::testing::Test {
   protected:
    static std::string Lines(int count) {
        std::string text;
        for (int i = 1; i <= count; ++i) text += "line " + std::to_string(i) + "\n";
        return text;
    }
    TempFolder folder_{"tavviewerprog"};
    fs::path dir_ = folder_.Path();
};

constexpr const char* kPgDn = "\x1b[6~";
constexpr const char* kEsc = "\x1b";

TEST_F(ViewerProgramTest, AHelpFilePagesAndQuits) {
    std::ofstream(dir_ / "T.HLP", std::ios::binary) << ".h1Title\r\n" << Lines(30);
    ViewerProgram v(dir_, {"T.HLP"});
    ASSERT_TRUE(v.started());
    ASSERT_TRUE(v.WaitFor(" Title "));
    ASSERT_TRUE(v.WaitFor("line 18"));
    EXPECT_TRUE(v.screen.AltScreen());
    v.Send(kPgDn);
    ASSERT_TRUE(v.WaitFor("line 19"));
    v.Send(kEsc);
    ASSERT_TRUE(v.Wait());
    EXPECT_EQ(v.ExitCode(), 0);
    v.ExpectRestored();
}

// `ls -l | TAVREN.OV3`: the text from the pipe, the keys from the controlling terminal.
TEST_F(ViewerProgramTest, APipeIsPagedWithKeysFromTheTerminal) {
    std::string text = Lines(100);
    ViewerProgram v(dir_, {}, &text);
    ASSERT_TRUE(v.started());
    ASSERT_TRUE(v.WaitFor("line 1 "));
    v.Send(kPgDn);
    ASSERT_TRUE(v.WaitFor("line 19"));
    v.Send("\x1b[5~");  // PgUp
    ASSERT_TRUE(v.WaitFor("line 1 "));
    v.Send(kEsc);
    ASSERT_TRUE(v.Wait());
    EXPECT_EQ(v.ExitCode(), 0);
    v.ExpectRestored();
}

// A pipe that stays open and silent: what came is shown at once, and Esc still quits.
TEST_F(ViewerProgramTest, EscQuitsWhileAPipeStaysSilent) {
    std::string text = "first line\n";
    ViewerProgram v(dir_, {}, &text, true);
    ASSERT_TRUE(v.started());
    ASSERT_TRUE(v.WaitFor("first line"));
    ASSERT_TRUE(v.WaitFor("(standard input)"));
    v.Send(kEsc);
    ASSERT_TRUE(v.Wait());
    EXPECT_EQ(v.ExitCode(), 0);
    v.ExpectRestored();
}

// Standard input that never ends (a device) is read only a little past the screen, shown, and
// left with Esc; its spool stays small.
TEST_F(ViewerProgramTest, InputThatNeverEndsIsShownAndLeft) {
    for (const char* device : {"/dev/zero", "/dev/urandom"}) {
        SCOPED_TRACE(device);
        ViewerProgram v(dir_, {}, nullptr, false, device);
        ASSERT_TRUE(v.started());
        ASSERT_TRUE(v.WaitFor("(standard input)", 10000));
        // The spool is an open file of the program's own that no directory shows.
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        uint64_t spooled = 0;
        const std::string fds = "/proc/" + std::to_string(v.pid()) + "/fd";
        for (const auto& fd : fs::directory_iterator(fds)) {
            std::error_code error;
            std::string link = fs::read_symlink(fd.path(), error).string();
            struct stat st;
            if (link.find("(deleted)") != std::string::npos && stat(fd.path().c_str(), &st) == 0 &&
                S_ISREG(st.st_mode))
                spooled = std::max<uint64_t>(spooled, uint64_t(st.st_size));
        }
        EXPECT_GT(spooled, 0u);
        EXPECT_LE(spooled, 4u << 20) << "read on without end";
        v.Send(kEsc);
        ASSERT_TRUE(v.Wait());
        EXPECT_EQ(v.ExitCode(), 0);
    }
}

// A file that cannot be read, named on the command line: one line naming it on the user's
// screen (from standard error), before the terminal is touched at all, and the exit code is the
// DOS error.
TEST_F(ViewerProgramTest, AFileThatCannotBeReadIsOneLineNamingIt) {
    fs::create_directories(dir_ / "SUB");
    ASSERT_EQ(mkfifo((dir_ / "PIPE").c_str(), 0644), 0);
    std::ofstream(dir_ / "My Notes.txt") << "kept\n";
    struct Case {
        const char* path;
        int code;
        const char* line;
    } cases[] = {
        {"MISSING.HLP", 2, "TAVREN.OV3: MISSING.HLP: No such file or directory"},
        {"missing.txt", 2, "TAVREN.OV3: missing.txt: No such file or directory"},
        {"NODIR/X.HLP", 3, "TAVREN.OV3: NODIR/X.HLP: No such file or directory"},
        {"SUB", 5, "TAVREN.OV3: SUB: Is a directory"},
        {"PIPE", 5, "TAVREN.OV3: PIPE: Not a regular file"},
        {"/dev/zero", 5, "TAVREN.OV3: /dev/zero: Not a regular file"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        ViewerProgram v(dir_, {c.path});
        ASSERT_TRUE(v.started());
        ASSERT_TRUE(v.Wait());
        EXPECT_EQ(v.ExitCode(), c.code);
        v.ExpectRestored();
        EXPECT_EQ(v.output, std::string(c.line) + "\r\n") << "no terminal set-up, no frame drawn";
        EXPECT_TRUE(v.WaitFor(c.line, 100));
        EXPECT_EQ(v.output.find("Runtime error"), std::string::npos);
    }
    // A host name with a blank is one name.
    ViewerProgram v(dir_, {"My Notes.txt"});
    ASSERT_TRUE(v.WaitFor("kept"));
    v.Send("q");
    ASSERT_TRUE(v.Wait());
    EXPECT_EQ(v.ExitCode(), 0);
}

// Started in the background (a job, or under timeout), a viewer that has nothing to page ends
// with its one line: it is not stopped for touching the terminal first.
TEST_F(ViewerProgramTest, InTheBackgroundAFailureIsToldWithoutStopping) {
    struct Case {
        std::vector<std::string> args;
        int code;
        const char* line;
    } cases[] = {
        {{"/nonexistent/file.txt"}, 3, "TAVREN.OV3: /nonexistent/file.txt: No such file or directory"},
        {{"MISSING.HLP"}, 2, "TAVREN.OV3: MISSING.HLP: No such file or directory"},
        {{""}, 2, "TAVREN.OV3: '': No such file or directory"},
        {{"--version"}, 0, "TAVREN.OV3 (Tavren Menus) " TAV_PROJECT_VERSION},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        ViewerProgram v(dir_, c.args, nullptr, false, nullptr, true);
        ASSERT_TRUE(v.started());
        ASSERT_TRUE(v.Wait());
        EXPECT_EQ(v.ExitCode(), c.code);
        EXPECT_NE(v.output.find(c.line), std::string::npos) << v.output;
        v.ExpectRestored();
    }
}

// The command line as a Linux user gives it: one file at most, --help and --version on standard
// output, "--" before a name that begins with "-", "-" for standard input; an empty name, an
// unknown option or a second file is one line and exit code 2, and nothing is drawn.
TEST_F(ViewerProgramTest, TheCommandLineOfAPager) {
    std::ofstream(dir_ / "a.txt") << "text a\n";
    std::ofstream(dir_ / "b.txt") << "text b\n";
    std::ofstream(dir_ / "-dash.txt") << "a name with a dash\n";
    struct Case {
        std::vector<std::string> args;
        int code;
        const char* text;  // in the output
    } refused[] = {
        {{""}, 2, "TAVREN.OV3: '': No such file or directory\r\n"},
        {{"a.txt", "b.txt"}, 2, "TAVREN.OV3: shows one file at a time, not 2 (see TAVREN.OV3 --help)\r\n"},
        {{"a.txt", ""}, 2, "shows one file at a time, not 2"},
        {{"-x"}, 2, "TAVREN.OV3: unknown option -x (see TAVREN.OV3 --help)\r\n"},
        {{"-dash.txt"}, 2, "unknown option -dash.txt"},
        {{"--help"}, 0, "Usage: TAVREN.OV3 [FILE]\r\n"},
        {{"a.txt", "--help", "b.txt"}, 0, "  --version             the version\r\n"},
        {{"-h"}, 0, "Usage: TAVREN.OV3 [FILE]\r\n"},
        {{"--version"}, 0, "TAVREN.OV3 (Tavren Menus) " TAV_PROJECT_VERSION "\r\n"},
    };
    for (const Case& c : refused) {
        SCOPED_TRACE(c.text);
        ViewerProgram v(dir_, c.args);
        ASSERT_TRUE(v.started());
        ASSERT_TRUE(v.Wait());
        EXPECT_EQ(v.ExitCode(), c.code);
        EXPECT_NE(v.output.find(c.text), std::string::npos) << v.output;
        EXPECT_EQ(v.output.find('\x1b'), std::string::npos) << "nothing drawn";
        v.ExpectRestored();
    }
    struct Shown {
        std::vector<std::string> args;
        const char* row;
    } shown[] = {
        {{"--", "-dash.txt"}, "a name with a dash"},
        {{"a.txt"}, "text a"},
    };
    for (const Shown& c : shown) {
        SCOPED_TRACE(c.row);
        ViewerProgram v(dir_, c.args);
        ASSERT_TRUE(v.WaitFor(c.row));
        v.Send("q");
        ASSERT_TRUE(v.Wait());
        EXPECT_EQ(v.ExitCode(), 0);
    }
    std::string text = "from the pipe\n";
    ViewerProgram v(dir_, {"-"}, &text);
    ASSERT_TRUE(v.WaitFor("from the pipe"));
    ASSERT_TRUE(v.WaitFor("(standard input)"));
    v.Send("q");
    ASSERT_TRUE(v.Wait());
    EXPECT_EQ(v.ExitCode(), 0);
}

// Without a file and with the terminal as standard input there is no text to read: the viewer
// says how it is used.
TEST_F(ViewerProgramTest, NoFileAndNoPipeShowsHowItIsUsed) {
    ViewerProgram v(dir_, {});
    ASSERT_TRUE(v.started());
    ASSERT_TRUE(v.WaitFor("COMMAND | tavview"));
    v.Send(kEsc);
    ASSERT_TRUE(v.Wait());
    EXPECT_EQ(v.ExitCode(), 0);
}

}  // namespace
