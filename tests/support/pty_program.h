// Runs a program on a pseudo-terminal of its own, as a user's terminal would: a terminal emulator
// keeps the screen and (unless told not to) answers the program's queries, and everything the
// program wrote is kept for the tests to read. As a job, the program runs in a process group of
// its own under a stand-in for a job-control shell, so that stop signals to it are not discarded.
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
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "tests/platform/display_vterm.h"

namespace ptytest {

struct PtyOptions {
    int cols = 80, rows = 25;
    bool answer = true;  // the emulator answers queries (device attributes, cursor position)
    // Under a stand-in for a job-control shell, which stays after the job has ended (its leaving
    // would hang the terminal up on whatever the job left behind): stop signals work, and the
    // status is the job's.
    bool asJob = false;
    std::vector<std::pair<std::string, std::string>> env;
};

class PtyProgram {
   public:
    PtyProgram(const std::vector<std::string>& argv, const PtyOptions& options = {})
        : screen(options.rows, options.cols), options_(options) {
        winsize ws{};
        ws.ws_col = uint16_t(options.cols);
        ws.ws_row = uint16_t(options.rows);
        if (openpty(&master_, &slave_, nullptr, nullptr, &ws) != 0) return;
        tcgetattr(slave_, &original);
        int report[2] = {-1, -1};
        if (options.asJob && pipe(report) != 0) return;
        pid_t child = fork();
        if (child == 0) {
            setsid();
            ioctl(slave_, TIOCSCTTY, 0);
            dup2(slave_, 0);
            dup2(slave_, 1);
            dup2(slave_, 2);
            if (slave_ > 2) close(slave_);
            close(master_);
            rlimit none{0, 0};
            setrlimit(RLIMIT_CORE, &none);
            // As a terminal starts its shell: whatever ignored signals the tests were started
            // with (a background job ignores Ctrl+C), the program starts with none ignored.
            for (int sig : {SIGHUP, SIGINT, SIGQUIT, SIGTERM, SIGTSTP, SIGTTIN, SIGTTOU, SIGPIPE})
                signal(sig, SIG_DFL);
            unsetenv("TAVPC_FD");
            unsetenv("TAVPC");
            unsetenv("NO_COLOR");
            unsetenv("COMSPEC");
            setenv("TERM", "xterm-256color", 1);
            unsetenv("COLORTERM");
            setenv("ASAN_OPTIONS", "detect_leaks=0", 1);
            for (const auto& [name, value] : options.env) setenv(name.c_str(), value.c_str(), 1);
            std::vector<char*> args;
            for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
            args.push_back(nullptr);
            if (!options.asJob) {
                execv(args[0], args.data());
                _exit(127);
            }
            // The stand-in shell: the program in a group of its own, in front, waited for.
            close(report[0]);
            signal(SIGTTOU, SIG_IGN);
            pid_t job = fork();
            if (job == 0) {
                setpgid(0, 0);
                tcsetpgrp(0, getpgrp());
                signal(SIGTTOU, SIG_DFL);
                execv(args[0], args.data());
                _exit(127);
            }
            setpgid(job, job);
            tcsetpgrp(0, job);
            (void)!write(report[1], &job, sizeof job);
            int status = 0;
            while (waitpid(job, &status, 0) < 0) {
            }
            (void)!write(report[1], &status, sizeof status);
            for (;;) pause();
        }
        child_ = child;
        pid_ = child;
        if (options.asJob) {
            close(report[1]);
            pid_t job = -1;
            if (read(report[0], &job, sizeof job) == sizeof job) pid_ = job;
            report_ = report[0];
            fcntl(report_, F_SETFL, O_NONBLOCK);
        }
        fcntl(master_, F_SETFL, fcntl(master_, F_GETFL) | O_NONBLOCK);
    }
    ~PtyProgram() {
        bool asJob = pid_ != child_;
        if (child_ > 0 && asJob && !exited_) kill(-pid_, SIGKILL);
        if (child_ > 0 && (asJob || !exited_)) {  // the stand-in waits to be ended
            kill(child_, SIGKILL);
            waitpid(child_, nullptr, 0);
        }
        if (master_ >= 0) close(master_);
        if (slave_ >= 0) close(slave_);
        if (report_ >= 0) close(report_);
    }
    PtyProgram(const PtyProgram&) = delete;
    PtyProgram& operator=(const PtyProgram&) = delete;

    bool started() const { return pid_ > 0; }
    pid_t pid() const { return pid_; }  // the program (the job's process when run as a job)
    int slave() const { return slave_; }
    int master() const { return master_; }

    // A new terminal size: the emulator follows, and the kernel sends the program SIGWINCH.
    void Resize(int cols, int rows) {
        winsize ws{};
        ws.ws_col = uint16_t(cols);
        ws.ws_row = uint16_t(rows);
        screen.Resize(rows, cols);
        ioctl(master_, TIOCSWINSZ, &ws);
    }

    // Writes all of `bytes`, taking in output meanwhile (a program that writes while it reads
    // would otherwise block us both); false when not all could be written within the time.
    bool Send(const std::string& bytes, int timeoutMs = 20000) {
        auto until = Deadline(timeoutMs);
        size_t done = 0;
        while (done < bytes.size()) {
            ssize_t n = write(master_, bytes.data() + done, bytes.size() - done);
            if (n > 0) {
                done += size_t(n);
                continue;
            }
            if (n < 0 && errno != EAGAIN && errno != EINTR) return false;
            if (std::chrono::steady_clock::now() > until) return false;
            Pump(5);
        }
        return true;
    }

    // Reads until the screen shows `text` (UTF-8) somewhere; false on timeout.
    bool WaitForScreen(const std::string& text, int timeoutMs = 10000) {
        auto until = Deadline(timeoutMs);
        for (;;) {
            if (ScreenText().find(text) != std::string::npos) return true;
            if (std::chrono::steady_clock::now() > until) return false;
            if (!Pump(20) && exited_) return ScreenText().find(text) != std::string::npos;
        }
    }
    // Reads until the output from `since` on holds `bytes`; false on timeout.
    bool WaitForOutput(const std::string& bytes, size_t since = 0, int timeoutMs = 10000) {
        auto until = Deadline(timeoutMs);
        for (;;) {
            if (output.find(bytes, since) != std::string::npos) return true;
            if (std::chrono::steady_clock::now() > until) return false;
            if (!Pump(20) && exited_) return output.find(bytes, since) != std::string::npos;
        }
    }
    // Reads for a while (to let the program settle).
    void Settle(int ms) {
        auto until = Deadline(ms);
        while (std::chrono::steady_clock::now() < until) Pump(5);
    }
    // Waits for the program (the stand-in, as a job) to end; false on timeout.
    bool Wait(int timeoutMs = 10000) {
        auto until = Deadline(timeoutMs);
        while (!exited_) {
            if (std::chrono::steady_clock::now() > until) return false;
            Pump(5);
        }
        while (Pump(0)) {
        }
        return true;
    }
    int status() const { return status_; }
    bool exited() const { return exited_; }

    // The screen as UTF-8 text, rows joined by newlines.
    std::string ScreenText() const {
        std::string text;
        for (int row = 0; row < screen.rows(); ++row) {
            for (int col = 0; col < screen.cols(); ++col) pc::AppendUtf8(text, screen.Char(row, col));
            text += '\n';
        }
        return text;
    }
    std::string Row(int row) const {  // 1-based
        std::string text;
        for (int col = 0; col < screen.cols(); ++col) pc::AppendUtf8(text, screen.Char(row - 1, col));
        return text;
    }

    displaytest::Screen screen;
    std::string output;
    termios original{};

   private:
    static std::chrono::steady_clock::time_point Deadline(int ms) {
        return std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    }
    bool Pump(int waitMs) {
        if (!exited_ && report_ >= 0) {
            int status;
            if (read(report_, &status, sizeof status) == sizeof status) {
                exited_ = true;
                status_ = status;
            }
        } else if (!exited_) {
            int status;
            if (waitpid(child_, &status, WNOHANG) == child_) {
                exited_ = true;
                status_ = status;
            }
        }
        pollfd p{master_, POLLIN, 0};
        if (poll(&p, 1, waitMs) <= 0) return false;
        char buffer[65536];
        ssize_t n = read(master_, buffer, sizeof buffer);
        if (n <= 0) return false;
        output.append(buffer, size_t(n));
        screen.Feed(std::string(buffer, size_t(n)));
        std::string answers = screen.TakeAnswers();
        if (options_.answer && !answers.empty()) (void)!write(master_, answers.data(), answers.size());
        return true;
    }

    PtyOptions options_;
    int master_ = -1, slave_ = -1;
    pid_t child_ = -1, pid_ = -1;
    int report_ = -1;  // the stand-in's report of the job's end
    bool exited_ = false;
    int status_ = 0;
};

// A small file of /proc as text, empty when it is gone (a process may end while it is read).
inline std::string ProcText(pid_t pid, const char* what) {
    std::string path = "/proc/" + std::to_string(pid) + "/" + what;
    std::string text;
    if (FILE* f = std::fopen(path.c_str(), "r")) {
        char buffer[1024];
        size_t n = std::fread(buffer, 1, sizeof buffer, f);
        text.assign(buffer, n);
        std::fclose(f);
    }
    return text;
}

// The process state letter (R, S, T, Z ...), '?' when gone; and its parent.
inline char State(pid_t pid, pid_t* parent = nullptr) {
    std::string text = ProcText(pid, "stat");
    size_t close = text.rfind(')');
    if (close == std::string::npos || close + 4 >= text.size()) return '?';
    if (parent) *parent = pid_t(std::atol(text.c_str() + close + 4));
    return text[close + 2];
}

// The program name the process runs under, as the kernel has it.
inline std::string Command(pid_t pid) {
    std::string text = ProcText(pid, "comm");
    while (!text.empty() && text.back() == '\n') text.pop_back();
    return text;
}

// The processes whose parent chain leads to `root` (not `root` itself).
inline std::vector<pid_t> Descendants(pid_t root) {
    std::vector<std::pair<pid_t, pid_t>> all;  // pid, parent
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator("/proc", error)) {
        std::string name = entry.path().filename().string();
        if (name.empty() || name.find_first_not_of("0123456789") != std::string::npos) continue;
        pid_t pid = pid_t(std::atol(name.c_str())), parent = 0;
        if (State(pid, &parent) != '?') all.emplace_back(pid, parent);
    }
    std::vector<pid_t> found{root};
    for (size_t i = 0; i < found.size(); ++i)
        for (const auto& [pid, parent] : all)
            if (parent == found[i]) found.push_back(pid);
    found.erase(found.begin());
    return found;
}

// Whether the process is still there (and not merely a zombie waiting for its parent).
inline bool Alive(pid_t pid) {
    char state = State(pid);
    return state != '?' && state != 'Z' && state != 'X';
}

}  // namespace ptytest
