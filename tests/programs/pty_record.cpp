// A pseudo-terminal recorder for the benchmarks: runs a full-screen program on an 80 x 25 pty,
// passes its output on to this terminal (so that terminal queries are answered) and the terminal's
// input back, and measures: time to the first complete screen (output quiet for --quiet ms), the
// bytes of that screen, the bytes written for one Down arrow, processor use over --idle seconds
// of idleness, and peak memory. Then it sends Esc (or --quit BYTES: "q" for less, which ignores
// Esc) and waits for the program to end. --key sends those bytes instead of the Down arrow (PgDn
// for a pager: "\033[6~", escapes as printf's; "end" the End key in the form the program asked
// for).
//   pty_record --report FILE [--quiet MS] [--idle S] [--key BYTES] [--wait S] [--before BYTES]
//              [--letter BYTES] [--letter-first] [--vterm] [--mute] [--screen FILE]
//              [--first TEXT] [--until TEXT] [--quit BYTES] -- PROGRAM [ARG...]
// --wait: how long the first screen may take (10 s unless set). --letter: bytes sent after the Down
// arrow (before it with --letter-first), measured like it: letter_ms is the time from sending
// them to the last byte of the screen's answer. --before: bytes sent right before the Down arrow,
// not measured (to move a peer's focus to its list). --vterm: the terminal is libvterm, which
// answers the program's queries and repeats any glyph; otherwise the output goes on to this
// terminal, which answers. --mute: libvterm that never answers (a terminal that ignores queries).
// --screen: the bytes of the first screen go to FILE too. With --vterm, --first TEXT takes the
// start as done when the screen first shows TEXT (a program that goes on to tell more, such as a
// line count, has shown its first page by then), and --until TEXT the key's answer as done when
// the screen shows TEXT (down_ms; -1 when it never does).
//
// Every process of the run is counted, the program's helpers too: this recorder takes in the
// program's orphans (a child subreaper) and waits for all of them. cpu_ms is the processor time
// of them all (which a busy machine slows less than the clock), maxrss_kb the sum of their peaks,
// processes how many there were, and idle_cpu_pct the processor use of all that run while idle.
// The report is one line: startup_ms=.. first_bytes=.. down_bytes=.. down_ms=.. letter_ms=..
// letter_bytes=.. idle_cpu_pct=.. maxrss_kb=.. cpu_ms=.. processes=.. killed=..
#include <dirent.h>
#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <termios.h>
#include <time.h>
#include <unistd.h>
#include <vterm.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "tests/support/process_cpu.h"

namespace {

double NowMs() {
    timespec ts;
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return double(ts.tv_sec) * 1000.0 + double(ts.tv_nsec) / 1e6;
}

struct Recorder {
    int master = -1;
    pid_t child = -1;
    bool stdinTty = false;
    std::string seen;  // everything the program wrote (to tell the cursor-key mode)
    size_t bytes = 0;
    double lastByteMs = 0;
    bool ended = false;
    int status = 0;
    rusage usage{};

    VTerm* vt = nullptr;  // --vterm: the terminal
    bool mute = false;    // the terminal never answers
    std::string waitFor;  // the screen text that ends the current measure (--first, --until)
    double seenMs = 0;    // when it was first seen
};

// The screen shows `text` on one of its rows.
bool ScreenShows(VTerm* vt, const std::string& text) {
    VTermScreen* screen = vterm_obtain_screen(vt);
    for (int row = 0; row < 25; ++row) {
        std::string line;
        for (int col = 0; col < 80; ++col) {
            VTermScreenCell cell{};
            vterm_screen_get_cell(screen, VTermPos{row, col}, &cell);
            uint32_t c = cell.chars[0];
            line += c == 0 ? ' ' : c < 0x80 ? char(c) : '#';
        }
        if (line.find(text) != std::string::npos) return true;
    }
    return false;
}

void WriteAll(int fd, const char* bytes, size_t length) {
    while (length > 0) {
        ssize_t w = write(fd, bytes, length);
        if (w <= 0) return;
        bytes += w;
        length -= size_t(w);
    }
}

// The output goes to the terminal: libvterm (whose answers go back to the program) or ours.
void Show(Recorder& r, const char* bytes, size_t length) {
    if (!r.vt) {
        WriteAll(STDOUT_FILENO, bytes, length);
        return;
    }
    vterm_input_write(r.vt, bytes, length);
    char answer[256];
    while (size_t got = vterm_output_read(r.vt, answer, sizeof answer))
        if (!r.mute) WriteAll(r.master, answer, got);
}

// Passes data both ways for up to `ms`, or until the output has been quiet for `quietMs` (when
// quietMs > 0 and at least one byte came since the call).
void Pump(Recorder& r, double ms, double quietMs) {
    double start = NowMs();
    size_t startBytes = r.bytes;
    char buffer[65536];
    for (;;) {
        double now = NowMs();
        if (now - start >= ms) return;
        // Quiet output ends the wait, unless the screen has yet to show what is waited for.
        if (quietMs > 0 && r.bytes > startBytes && now - r.lastByteMs >= quietMs && r.waitFor.empty()) return;
        pollfd fds[2] = {{r.master, POLLIN, 0}, {STDIN_FILENO, POLLIN, 0}};
        int n = poll(fds, r.stdinTty ? 2 : 1, 5);
        if (n < 0) continue;
        if (fds[0].revents & (POLLIN | POLLHUP | POLLERR)) {
            ssize_t got = read(r.master, buffer, sizeof buffer);
            if (got <= 0) {
                if (!r.ended && wait4(r.child, &r.status, 0, &r.usage) == r.child) r.ended = true;
                return;
            }
            r.bytes += size_t(got);
            r.lastByteMs = NowMs();
            r.seen.append(buffer, size_t(got));
            if (r.seen.size() > 1 << 20) r.seen.erase(0, r.seen.size() - 4096);
            Show(r, buffer, size_t(got));
            if (!r.waitFor.empty() && r.vt && ScreenShows(r.vt, r.waitFor)) {
                r.seenMs = r.lastByteMs;
                r.waitFor.clear();
                if (quietMs <= 0) return;
            }
        }
        if (r.stdinTty && (fds[1].revents & POLLIN)) {
            ssize_t got = read(STDIN_FILENO, buffer, sizeof buffer);
            if (got > 0 && write(r.master, buffer, size_t(got)) < 0) return;
        }
    }
}

// The processes below this one now (its children and theirs, the orphans it took in among them).
std::vector<pid_t> Descendants() {
    std::vector<pid_t> all, parents;
    DIR* proc = opendir("/proc");
    if (!proc) return all;
    while (dirent* e = readdir(proc)) {
        pid_t pid = pid_t(std::atoi(e->d_name));
        if (pid <= 0) continue;
        char path[64];
        std::snprintf(path, sizeof path, "/proc/%d/stat", int(pid));
        FILE* f = std::fopen(path, "r");
        if (!f) continue;
        char text[1024];
        size_t n = std::fread(text, 1, sizeof text - 1, f);
        std::fclose(f);
        text[n] = '\0';
        const char* close = std::strrchr(text, ')');
        int ppid = 0;
        if (close && std::sscanf(close + 2, "%*c %d", &ppid) == 1) {
            all.push_back(pid);
            parents.push_back(pid_t(ppid));
        }
    }
    closedir(proc);
    std::vector<pid_t> below;
    std::vector<pid_t> frontier = {getpid()};
    while (!frontier.empty()) {
        pid_t parent = frontier.back();
        frontier.pop_back();
        for (size_t i = 0; i < all.size(); ++i) {
            if (parents[i] != parent) continue;
            below.push_back(all[i]);
            frontier.push_back(all[i]);
        }
    }
    return below;
}

// Processor time of every process below this one, in clock ticks.
long TreeCpuTicks() {
    long ticks = 0;
    for (pid_t pid : Descendants()) {
        long t = support::ProcessCpuTicks(pid);
        if (t > 0) ticks += t;
    }
    return ticks;
}

// "\033[6~" and "\e[6~" to the bytes they stand for.
std::string Unescape(const char* text) {
    std::string out;
    for (const char* p = text; *p; ++p) {
        if (*p != '\\' || !p[1]) {
            out += *p;
        } else if (p[1] == 'e') {
            out += '\x1b';
            ++p;
        } else if (p[1] >= '0' && p[1] <= '7') {
            int value = 0;
            for (int digits = 0; digits < 3 && p[1] >= '0' && p[1] <= '7'; ++digits) {
                ++p;
                value = value * 8 + (*p - '0');
            }
            out += char(value);
        } else {
            out += *++p;
        }
    }
    return out;
}

}  // namespace

int main(int argc, char** argv) {
    const char* report = nullptr;
    double quietMs = 400;
    double idleS = 10;
    std::string key;
    double waitS = 10;
    std::string before, letter;
    bool letterFirst = false;
    bool useVterm = false;
    bool mute = false;
    const char* screenFile = nullptr;
    std::string first, until, quit = "\x1b";
    int i = 1;
    for (; i < argc; ++i) {
        std::string a = argv[i];
        if (a == "--report" && i + 1 < argc)
            report = argv[++i];
        else if (a == "--quiet" && i + 1 < argc)
            quietMs = std::atof(argv[++i]);
        else if (a == "--idle" && i + 1 < argc)
            idleS = std::atof(argv[++i]);
        else if (a == "--key" && i + 1 < argc)
            key = Unescape(argv[++i]);
        else if (a == "--wait" && i + 1 < argc)
            waitS = std::atof(argv[++i]);
        else if (a == "--before" && i + 1 < argc)
            before = Unescape(argv[++i]);
        else if (a == "--letter" && i + 1 < argc)
            letter = Unescape(argv[++i]);
        else if (a == "--letter-first")
            letterFirst = true;
        else if (a == "--vterm")
            useVterm = true;
        else if (a == "--mute")
            useVterm = mute = true;
        else if (a == "--screen" && i + 1 < argc)
            screenFile = argv[++i];
        else if (a == "--first" && i + 1 < argc)
            first = argv[++i];
        else if (a == "--until" && i + 1 < argc)
            until = argv[++i];
        else if (a == "--quit" && i + 1 < argc)
            quit = Unescape(argv[++i]);
        else if (a == "--") {
            ++i;
            break;
        } else
            break;
    }
    if (!report || i >= argc) {
        std::fprintf(stderr,
                     "usage: pty_record --report FILE [--quiet MS] [--idle S] [--key BYTES] [--wait S] "
                     "[--before BYTES] [--letter BYTES] [--letter-first] [--vterm] [--mute] [--screen FILE] "
                     "[--first TEXT] [--until TEXT] [--quit BYTES] -- PROGRAM [ARG...]\n");
        return 2;
    }

    // Orphans of the program (a helper that outlives it) come to this process, to be counted.
    prctl(PR_SET_CHILD_SUBREAPER, 1);
    Recorder r;
    r.mute = mute;
    if (useVterm) {
        r.vt = vterm_new(25, 80);
        vterm_set_utf8(r.vt, 1);
        vterm_screen_reset(vterm_obtain_screen(r.vt), 1);
    }
    termios saved{};
    r.stdinTty = !useVterm && isatty(STDIN_FILENO) && tcgetattr(STDIN_FILENO, &saved) == 0;
    if (r.stdinTty) {
        termios raw = saved;
        cfmakeraw(&raw);
        tcsetattr(STDIN_FILENO, TCSANOW, &raw);
    }
    winsize size{};
    size.ws_col = 80;
    size.ws_row = 25;
    double startMs = NowMs();
    r.child = forkpty(&r.master, nullptr, nullptr, &size);
    if (r.child < 0) return 3;
    if (r.child == 0) {
        execvp(argv[i], argv + i);
        _exit(127);
    }

    r.waitFor = first;
    Pump(r, waitS * 1000, quietMs);
    double startupMs = (!first.empty() && r.seenMs > 0 ? r.seenMs : r.lastByteMs) - startMs;
    r.waitFor.clear();
    size_t firstBytes = r.bytes;
    if (screenFile) {
        FILE* f = std::fopen(screenFile, "wb");
        if (f) {
            std::fwrite(r.seen.data(), 1, r.seen.size(), f);
            std::fclose(f);
        }
    }

    // A measured key: the bytes of the answer and the time to its last byte.
    double letterMs = -1;
    size_t letterBytes = 0;
    auto measureLetter = [&] {
        if (letter.empty()) return true;
        size_t beforeLetter = r.bytes;
        double sent = NowMs();
        if (write(r.master, letter.data(), letter.size()) < 0) return false;
        Pump(r, 3000, quietMs);
        letterBytes = r.bytes - beforeLetter;
        letterMs = letterBytes > 0 ? r.lastByteMs - sent : -1;
        return true;
    };
    if (letterFirst && !measureLetter()) return 4;
    if (!before.empty()) {
        if (write(r.master, before.data(), before.size()) < 0) return 4;
        Pump(r, 3000, quietMs);
    }

    // Down arrow, in the form the program asked for (application cursor keys or normal).
    bool application = r.seen.rfind("\x1b[?1h") != std::string::npos &&
                       (r.seen.rfind("\x1b[?1l") == std::string::npos ||
                        r.seen.rfind("\x1b[?1h") > r.seen.rfind("\x1b[?1l"));
    const char* down = key == "end"   ? (application ? "\x1bOF" : "\x1b[F")
                       : !key.empty() ? key.c_str()
                       : application  ? "\x1bOB"
                                      : "\x1b[B";
    size_t beforeDown = r.bytes;
    double downSent = NowMs();
    r.waitFor = until;
    r.seenMs = 0;
    if (write(r.master, down, std::strlen(down)) < 0) return 4;
    Pump(r, waitS * 1000, quietMs);
    size_t downBytes = r.bytes - beforeDown;
    double downMs = (!until.empty() ? (r.seenMs > 0 ? r.seenMs : -1.0) : r.lastByteMs) - downSent;
    if (!until.empty() && r.seenMs <= 0) downMs = -1;
    r.waitFor.clear();
    if (!letterFirst && !measureLetter()) return 4;

    long ticks0 = TreeCpuTicks();
    double idle0 = NowMs();
    Pump(r, idleS * 1000, 0);
    long ticks1 = TreeCpuTicks();
    double idleMs = NowMs() - idle0;
    double cpuPct = ticks0 >= 0 && ticks1 >= 0
                        ? double(ticks1 - ticks0) / double(sysconf(_SC_CLK_TCK)) / (idleMs / 1000.0) * 100.0
                        : -1;

    if (write(r.master, quit.data(), quit.size()) < 0) return 4;
    double deadline = NowMs() + 5000;
    while (!r.ended && NowMs() < deadline) {
        Pump(r, 100, 0);
        if (!r.ended && wait4(r.child, &r.status, WNOHANG, &r.usage) == r.child) r.ended = true;
    }
    bool killed = !r.ended;
    if (!r.ended) {
        kill(r.child, SIGTERM);
        wait4(r.child, &r.status, 0, &r.usage);
    }
    if (r.stdinTty) tcsetattr(STDIN_FILENO, TCSANOW, &saved);
    // The program's helpers end with it, in their own time; what is left after a while is ended.
    long maxrss = r.usage.ru_maxrss;
    int processes = 1;
    double reapDeadline = NowMs() + 3000;
    for (;;) {
        int status = 0;
        rusage usage{};
        pid_t pid = wait4(-1, &status, WNOHANG, &usage);
        if (pid > 0) {
            maxrss += usage.ru_maxrss;
            ++processes;
            continue;
        }
        if (pid < 0) break;  // none left
        if (NowMs() > reapDeadline)
            for (pid_t left : Descendants()) kill(left, SIGKILL);
        usleep(1000);
    }

    FILE* out = std::fopen(report, "w");
    if (!out) return 5;
    rusage all{};
    getrusage(RUSAGE_CHILDREN, &all);
    double cpuMs = double(all.ru_utime.tv_sec + all.ru_stime.tv_sec) * 1000.0 +
                   double(all.ru_utime.tv_usec + all.ru_stime.tv_usec) / 1000.0;
    std::fprintf(out,
                 "startup_ms=%.2f first_bytes=%zu down_bytes=%zu down_ms=%.2f letter_ms=%.2f "
                 "letter_bytes=%zu idle_cpu_pct=%.3f maxrss_kb=%ld cpu_ms=%.2f processes=%d killed=%d\n",
                 startupMs, firstBytes, downBytes, downMs, letterMs, letterBytes, cpuPct, maxrss, cpuMs,
                 processes, killed ? 1 : 0);
    std::fclose(out);
    if (r.vt) vterm_free(r.vt);
    return 0;
}
