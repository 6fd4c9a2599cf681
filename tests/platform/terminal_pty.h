// Runs the terminal test program in a pseudo-terminal whose screen a terminal emulator keeps.
#pragma once

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <string>

#include "tests/platform/display_vterm.h"

namespace displaytest {

inline std::string ChildProgram() {
    return std::string(TAV_BIN_DIR) + "/../test-programs/terminal_child";
}

class PtyChild {
   public:
    // Starts the test program in `mode` on a terminal of cols x rows.
    PtyChild(const char* mode, int cols = 80, int rows = 25, const char* settings = "pace=off")
        : screen(rows, cols) {
        winsize ws{};
        ws.ws_col = uint16_t(cols);
        ws.ws_row = uint16_t(rows);
        if (openpty(&master_, &slave_, nullptr, nullptr, &ws) != 0) return;
        tcgetattr(slave_, &original);
        std::string program = ChildProgram();
        pid_ = fork();
        if (pid_ == 0) {
            setsid();
            ioctl(slave_, TIOCSCTTY, 0);
            dup2(slave_, 0);
            dup2(slave_, 1);
            dup2(slave_, 2);
            if (slave_ > 2) close(slave_);
            close(master_);
            rlimit none{0, 0};
            setrlimit(RLIMIT_CORE, &none);  // the crash cases leave no core files behind
            unsetenv("TAVPC_FD");
            unsetenv("NO_COLOR");
            setenv("TAVPC", settings, 1);
            setenv("TERM", "xterm-256color", 1);
            setenv("COLORTERM", "truecolor", 1);
            // Under the sanitizers the program's own crash handlers are what is tested.
            setenv("ASAN_OPTIONS",
                   "detect_leaks=0:handle_segv=0:handle_sigbus=0:handle_sigfpe=0:handle_abort=0:"
                   "handle_sigill=0:allow_user_segv_handler=1",
                   1);
            execl(program.c_str(), program.c_str(), mode, static_cast<char*>(nullptr));
            _exit(127);
        }
        fcntl(master_, F_SETFL, fcntl(master_, F_GETFL) | O_NONBLOCK);
    }
    ~PtyChild() {
        if (pid_ > 0 && !exited_) {
            kill(pid_, SIGKILL);
            waitpid(pid_, nullptr, 0);
        }
        if (master_ >= 0) close(master_);
        if (slave_ >= 0) close(slave_);
    }
    PtyChild(const PtyChild&) = delete;
    PtyChild& operator=(const PtyChild&) = delete;

    bool started() const { return pid_ > 0; }
    pid_t pid() const { return pid_; }
    int slave() const { return slave_; }
    int master() const { return master_; }

    void Send(const std::string& bytes) { (void)!write(master_, bytes.data(), bytes.size()); }

    // Reads output into the emulator (which answers queries back) until `marker` has appeared in
    // the output since the last call, or the child has ended; false on timeout.
    bool ReadUntil(const std::string& marker, int timeoutMs = 5000) {
        auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
        for (;;) {
            size_t found = output.find(marker, searchFrom_);
            if (!marker.empty() && found != std::string::npos) {
                searchFrom_ = found + marker.size();
                return true;
            }
            if (std::chrono::steady_clock::now() > until) return false;
            if (!Pump(20) && exited_) return marker.empty();
        }
    }
    // Bytes the child wrote from `since` on.
    std::string OutputSince(size_t since) const { return output.substr(since); }

    // Waits for the child to end, reading its output meanwhile; false on timeout.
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
    int status() const { return status_; }

    void Resize(int cols, int rows) {
        winsize ws{};
        ws.ws_col = uint16_t(cols);
        ws.ws_row = uint16_t(rows);
        screen.Resize(rows, cols);
        ioctl(master_, TIOCSWINSZ, &ws);  // the kernel sends SIGWINCH to the child
    }

    Screen screen;
    std::string output;
    termios original{};

   private:
    bool Pump(int waitMs) {
        if (!exited_) {
            int status;
            if (waitpid(pid_, &status, WNOHANG) == pid_) {
                exited_ = true;
                status_ = status;
            }
        }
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
    pid_t pid_ = -1;
    bool exited_ = false;
    int status_ = 0;
    size_t searchFrom_ = 0;
};

}  // namespace displaytest
