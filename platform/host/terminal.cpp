// The real terminal: raw mode, mouse reporting, and its restore on every way out.
#include "host/terminal.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "host/decoder.h"
#include "host/display.h"
#include "host/terminfo.h"
#include "pc/machine_state.h"

namespace pc {
namespace {

// Alternate screen (the user's shell screen comes back on the way out), no scroll region (a host
// program may have left one), no bracketed paste; then mouse reports, the keyboard protocol pushed
// and queried, the keypad and Alt as below; the cursor hidden until the first frame places it.
constexpr char kEnterScreen[] = "\x1b[?1049h\x1b[r\x1b[?2004l";
constexpr char kCursorHidden[] = "\x1b[?25l";
constexpr char kCursorShown[] = "\x1b[?25h";
// Mouse reports for every motion, in the SGR form.
constexpr char kMouseOn[] = "\x1b[?1000h\x1b[?1002h\x1b[?1003h\x1b[?1006h";
constexpr char kMouseOff[] = "\x1b[?1006l\x1b[?1003l\x1b[?1002l\x1b[?1000l";
constexpr char kKeyboardProtocolOn[] = "\x1b[>1u\x1b[?u";
constexpr char kKeyboardProtocolOff[] = "\x1b[<u";
static_assert(kKeyboardProtocolFlags == 1, "kKeyboardProtocolOn pushes flags 1");
// xterm sends Alt (its Meta) as a character with bit 7 set unless asked to send ESC first
// (metaSendsEscape, its mode 1036): the user's setting is saved (XTSAVE) and given back
// (XTRESTORE). Inside GNU screen, which keeps the mode to itself, the request goes through its
// pass-through of device control strings to the terminal around it.
constexpr char kMetaOn[] = "\x1b[?1036s\x1b[?1036h";
constexpr char kMetaOff[] = "\x1b[?1036r";
constexpr char kScreenMetaOn[] = "\x1bP\x1b[?1036s\x1b[?1036h\x1b\\";
constexpr char kScreenMetaOff[] = "\x1bP\x1b[?1036r\x1b\\";

// Every mode a program can leave behind, back at its default: synchronized output, cursor keys,
// reverse video, origin, every mouse and focus report, bracketed paste (DEC modes off), wrap and
// the cursor shown (on), insert mode, the numeric keypad, ASCII in G0 shifted in, no scroll
// region, no keyboard protocol flags (kitty's, and modifyOtherKeys), plain colours. One mode per
// sequence: some terminals (libvterm) take only the first of several. The palette is left alone:
// a user's theme may have set it.
constexpr char kResetModes[] =
    "\x1b[?2026l\x1b[?1l\x1b[?5l\x1b[?6l\x1b[?9l\x1b[?66l"
    "\x1b[?1000l\x1b[?1001l\x1b[?1002l\x1b[?1003l\x1b[?1004l\x1b[?1005l\x1b[?1006l"
    "\x1b[?1015l\x1b[?1016l\x1b[?2004l\x1b[?7h\x1b[?25h\x1b[4l"
    "\x1b>\x1b(B\x0f\x1b[r\x1b[=0;1u\x1b[>4m\x1b[0m";
constexpr char kLeaveScreen[] = "\x1b[?1049l";
// Back from a stop while a program runs on the pass-through: its screen, without our reports.
constexpr char kEnterPaused[] = "\x1b[?1049h\x1b[?25h";
// Terminals answer in order: once the answer to this arrives, every earlier reply is in.
constexpr char kDeviceAttributes[] = "\x1b[c";
// How long leaving waits for that answer: a terminal that answers does so within the time the
// key decoder gives an escape sequence to arrive whole; one that never answers costs no more.
constexpr uint64_t kDrainUs = kEscTimeoutUs;
// Without a query: how long mouse reports already on their way may take to come in.
constexpr uint64_t kLateReportsUs = 20000;

constexpr int kOutputFd = STDOUT_FILENO;

constexpr int kFatalSignals[] = {SIGTERM, SIGHUP, SIGINT, SIGQUIT};
constexpr int kCrashSignals[] = {SIGSEGV, SIGBUS, SIGABRT, SIGFPE, SIGILL};
constexpr int kHandled = 11;  // the nine above, SIGTSTP and SIGCONT

struct SavedAction {
    int signal = 0;
    struct sigaction action {};
};

struct ModuleState {
    volatile sig_atomic_t open = 0;       // raw mode and our modes are in force
    volatile sig_atomic_t suspended = 0;  // handed to a host program
    volatile sig_atomic_t paused = 0;     // a program runs on the pass-through (reports off)
    // Keys come from standard input, or from the controlling terminal when standard input is
    // not one (a pager: `ls -l | TAVREN.OV3` reads its text there).
    int inputFd = STDIN_FILENO;
    pid_t ownerPid = 0;  // a forked child never restores its parent's terminal
    termios saved{};     // as the user had it
    termios raw{};
    SavedAction previous[kHandled];
    int previousCount = 0;
    bool atexitInstalled = false;
    bool watching = false;
    volatile sig_atomic_t changes = 0;
    int wakePipe[2] = {-1, -1};
    // This terminal's ways in and out, made once (signal handlers write them as they stand).
    bool modesMade = false;
    bool mouse = true;                // mouse reports asked for
    char enter[256] = {};             // the menus' modes, from the user's terminal
    char leave[384] = {};             // everything entering changed, undone, and every mode reset
    char reportingOff[128] = {};      // for a program on the pass-through: the terminal as the user has it
    char reportingOn[128] = {};       // and back, but for the keyboard protocol's flags
    char reportingOnAgain[128] = {};  // the same after a reset of every mode, which keeps Alt
};
ModuleState state;

// Async-signal-safe helpers: only write, poll, read, tcflush, tcsetattr below this line.
void WriteAll(int fd, const char* bytes, size_t length) {
    while (length > 0) {
        ssize_t n = write(fd, bytes, length);
        if (n > 0) {
            bytes += n;
            length -= size_t(n);
        } else if (n < 0 && errno == EINTR) {
            continue;
        } else if (n < 0 && errno == EAGAIN) {
            pollfd p{fd, POLLOUT, 0};
            poll(&p, 1, 100);
        } else {
            return;  // the terminal is gone
        }
    }
}

// Reads what the terminal still sends until the device-attributes answer (ESC [ ? ... c) has come
// or kDrainUs have passed, then discards anything left over. Reads never block: another process
// on the terminal (a child still running) may take the bytes between the poll and the read.
void DrainReplies(bool askFirst) {
    termios noWait = state.raw;
    noWait.c_cc[VMIN] = 0;
    noWait.c_cc[VTIME] = 0;
    tcsetattr(state.inputFd, TCSANOW, &noWait);
    if (askFirst) WriteAll(kOutputFd, kDeviceAttributes, sizeof kDeviceAttributes - 1);
    uint64_t start = NowUs();
    uint64_t limit = askFirst ? kDrainUs : kLateReportsUs;
    int stage = 0;  // 0 nothing, 1 ESC, 2 ESC [, 3 ESC [ ?
    for (;;) {
        uint64_t spent = NowUs() - start;
        if (spent >= limit) break;
        pollfd p{state.inputFd, POLLIN, 0};
        int r = poll(&p, 1, int((limit - spent + 999) / 1000));
        if (r < 0 && errno == EINTR) continue;
        if (r > 0 && !(p.revents & POLLIN)) break;  // hung up: nothing more will come
        if (r <= 0) {
            if (!askFirst) break;
            continue;
        }
        char buffer[256];
        ssize_t n = read(state.inputFd, buffer, sizeof buffer);
        if (n < 0 && (errno == EINTR || errno == EAGAIN)) continue;
        if (n <= 0) {
            if (p.revents & (POLLHUP | POLLERR)) break;
            continue;  // taken by someone else
        }
        bool answered = false;
        for (ssize_t i = 0; i < n; ++i) {
            char c = buffer[i];
            if (c == '\x1b')
                stage = 1;
            else if (stage == 1)
                stage = c == '[' ? 2 : 0;
            else if (stage == 2)
                stage = c == '?' ? 3 : 0;
            else if (stage == 3 && c == 'c')
                answered = true;
            else if (stage == 3 && !((c >= '0' && c <= '9') || c == ';'))
                stage = 0;
        }
        if (answered && askFirst) break;
    }
    tcflush(state.inputFd, TCIFLUSH);
}

// The whole way back to the user's terminal, with every mode a program may have left reset.
// `gentle` drains replies first; a crash only discards them.
void Restore(bool gentle) {
    if (!state.open || getpid() != state.ownerPid) return;
    state.open = 0;
    WriteAll(kOutputFd, state.leave, std::strlen(state.leave));
    WriteAll(kOutputFd, kLeaveScreen, sizeof kLeaveScreen - 1);
    if (gentle && !state.suspended)
        DrainReplies(true);
    else
        tcflush(state.inputFd, TCIFLUSH);
    tcsetattr(state.inputFd, TCSADRAIN, &state.saved);
    state.suspended = 0;
    state.paused = 0;
}

void ReraiseWithPrevious(int sig) {
    for (int i = 0; i < state.previousCount; ++i) {
        if (state.previous[i].signal == sig) {
            sigaction(sig, &state.previous[i].action, nullptr);
            break;
        }
    }
    raise(sig);  // blocked while this handler runs; taken as soon as it returns
}

void OnFatalSignal(int sig) {
    int savedErrno = errno;
    Restore(true);
    ReraiseWithPrevious(sig);
    errno = savedErrno;
}

void OnCrashSignal(int sig) {
    int savedErrno = errno;
    Restore(false);
    ReraiseWithPrevious(sig);
    errno = savedErrno;
}

void NoteChange() {
    state.changes = state.changes + 1;
    if (state.wakePipe[1] >= 0) {
        char byte = 0;
        ssize_t ignored = write(state.wakePipe[1], &byte, 1);
        (void)ignored;
    }
}

void OnResize(int) {
    int savedErrno = errno;
    NoteChange();
    errno = savedErrno;
}

// A stop (kill -TSTP; the keyboard cannot send one in raw mode) gives the terminal back first.
// The stop itself is SIGSTOP: a SIGTSTP would be discarded in an orphaned process group, and the
// program would run on with the terminal cooked. The child of the machine in front stops with us
// (a stop sent to us alone would leave it reading a terminal that is the shell's now, and the
// kernel stops it there in the middle of a read that outlasts the continue).
void OnStop(int) {
    int savedErrno = errno;
    if (state.open && !state.suspended && getpid() == state.ownerPid) {
        pid_t front = ProgramInFront();
        if (front > 0 && front != getpid()) kill(front, SIGSTOP);
        WriteAll(kOutputFd, state.leave, std::strlen(state.leave));
        WriteAll(kOutputFd, kLeaveScreen, sizeof kLeaveScreen - 1);
        tcsetattr(state.inputFd, TCSADRAIN, &state.saved);
    }
    raise(SIGSTOP);
    errno = savedErrno;
}

void OnContinue(int) {
    int savedErrno = errno;
    if (state.open && !state.suspended && getpid() == state.ownerPid) {
        tcsetattr(state.inputFd, TCSANOW, &state.raw);
        if (state.paused) {
            // The launcher draws the program's screen again when it sees the change below.
            WriteAll(kOutputFd, kEnterPaused, sizeof kEnterPaused - 1);
        } else {
            WriteAll(kOutputFd, state.enter, std::strlen(state.enter));
            // Entering the alternate screen cleared it: the child of the machine in front (it
            // continues with us, and knows nothing of it) draws its whole screen anew, after us.
            pid_t front = ProgramInFront();
            if (front > 0 && front != getpid()) {
                kill(front, SIGCONT);
                kill(front, SIGWINCH);
            }
        }
    }
    NoteChange();
    errno = savedErrno;
}

void Install(int sig, void (*handler)(int), bool keepPrevious) {
    struct sigaction action {};
    action.sa_handler = handler;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    struct sigaction old {};
    sigaction(sig, &action, &old);
    if (keepPrevious && state.previousCount < kHandled) {
        // A signal the user's shell ignores (nohup) stays ignored.
        if (!(old.sa_flags & SA_SIGINFO) && old.sa_handler == SIG_IGN) {
            sigaction(sig, &old, nullptr);
            return;
        }
        state.previous[state.previousCount++] = {sig, old};
    }
}

void InstallStopHandler() {
    struct sigaction action {};
    action.sa_handler = OnStop;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    sigaction(SIGTSTP, &action, nullptr);
}

void RestoreAtExit() {
    RestoreTerminal();
}

int DetectColourDepth() {
    const char* colorterm = std::getenv("COLORTERM");
    if (colorterm && (std::strcmp(colorterm, "truecolor") == 0 || std::strcmp(colorterm, "24bit") == 0))
        return 24;
    const char* term = std::getenv("TERM");
    if (term && std::strstr(term, "256color")) return 256;
    return 16;
}

bool Starts(const char* text, const char* prefix) {
    return text && std::strncmp(text, prefix, std::strlen(prefix)) == 0;
}

// GNU screen (not tmux, which also answers to TERM=screen, but says so in TMUX) holds a lone Esc
// for as long as its window asks for mouse reports, until the next key comes: there the menus
// take no mouse, so that Esc works.
bool InsideGnuScreen() {
    return Starts(std::getenv("TERM"), "screen") && std::getenv("TMUX") == nullptr;
}

void Append(char* to, size_t size, const char* text) {
    size_t at = std::strlen(to);
    std::snprintf(to + at, size - at, "%s", text);
}

// The modes for this terminal: its keypad switch from terminfo, Alt as ESC where xterm (or the
// terminal around GNU screen) would send 8-bit characters, mouse reports unless they cost Esc.
void MakeModes() {
    if (state.modesMade) return;
    state.modesMade = true;
    const TerminalEntry& entry = TerminalEntryFacts();
    bool screen = InsideGnuScreen();
    const char* metaOn = screen ? kScreenMetaOn : Starts(std::getenv("TERM"), "xterm") ? kMetaOn : "";
    const char* metaOff = screen ? kScreenMetaOff : *metaOn ? kMetaOff : "";
    state.mouse = !screen;
    const char* mouseOn = state.mouse ? kMouseOn : "";
    const char* mouseOff = state.mouse ? kMouseOff : "";
    for (const char* part :
         {kEnterScreen, mouseOn, kKeyboardProtocolOn, entry.keypadOn, metaOn, kCursorHidden})
        Append(state.enter, sizeof state.enter, part);
    for (const char* part : {kKeyboardProtocolOff, metaOff, entry.keypadOff, kResetModes})
        Append(state.leave, sizeof state.leave, part);
    for (const char* part : {mouseOff, kKeyboardProtocolOff, entry.keypadOff, metaOff, kCursorShown})
        Append(state.reportingOff, sizeof state.reportingOff, part);
    for (const char* part : {mouseOn, entry.keypadOn, metaOn})
        Append(state.reportingOn, sizeof state.reportingOn, part);
    for (const char* part : {mouseOn, entry.keypadOn})
        Append(state.reportingOnAgain, sizeof state.reportingOnAgain, part);
}

}  // namespace

const char* TerminalUnfit() {
    static char why[160];
    const char* term = std::getenv("TERM");
    if (term == nullptr || *term == '\0') return nullptr;  // unknown: taken for one that speaks ANSI
    const TerminalEntry& entry = TerminalEntryFacts();
    if (std::strcmp(term, "dumb") != 0 && (!entry.known || entry.placesCursor)) return nullptr;
    std::snprintf(why, sizeof why, "needs a terminal that can place the cursor, and TERM=%s cannot", term);
    return why;
}

bool StdoutIsTerminal() {
    return isatty(kOutputFd) == 1;
}

bool TerminalOpen() {
    return state.open;
}

bool TerminalReportsMouse() {
    return state.open && state.mouse;
}

int TerminalInputFd() {
    return state.inputFd;
}

void TerminalSize(int& cols, int& rows) {
    winsize ws{};
    if ((ioctl(kOutputFd, TIOCGWINSZ, &ws) == 0 || ioctl(state.inputFd, TIOCGWINSZ, &ws) == 0) &&
        ws.ws_col > 0 && ws.ws_row > 0) {
        cols = ws.ws_col;
        rows = ws.ws_row;
    } else {
        cols = kColumns;
        rows = kRows;
    }
}

void WriteTerminal(const char* bytes, size_t length) {
    WriteAll(kOutputFd, bytes, length);
}

void WatchTerminalResize() {
    if (state.watching) return;
    state.watching = true;
    if (pipe2(state.wakePipe, O_NONBLOCK | O_CLOEXEC) != 0) state.wakePipe[0] = state.wakePipe[1] = -1;
    Install(SIGWINCH, OnResize, false);
}

unsigned TerminalChangeCount() {
    return unsigned(state.changes);
}

int TerminalWakeFd() {
    return state.wakePipe[0];
}

bool OpenTerminal() {
    if (state.open) return true;
    if (!isatty(kOutputFd) || TerminalUnfit()) return false;
    if (!isatty(STDIN_FILENO) && state.inputFd == STDIN_FILENO) {
        int tty = open("/dev/tty", O_RDWR | O_NOCTTY | O_CLOEXEC);
        if (tty < 0) return false;
        if (!isatty(tty)) {
            close(tty);
            return false;
        }
        state.inputFd = tty;
    }
    if (!isatty(state.inputFd)) return false;
    if (tcgetattr(state.inputFd, &state.saved) != 0) return false;
    termios raw = state.saved;
    // Every key arrives as typed: no line editing, no echo, no signals from Ctrl+C or Ctrl+\,
    // no flow control on Ctrl+S/Ctrl+Q, Enter stays CR.
    raw.c_iflag &= ~tcflag_t(IGNBRK | BRKINT | PARMRK | ISTRIP | INLCR | IGNCR | ICRNL | IXON | IXOFF);
    raw.c_oflag &= ~tcflag_t(OPOST);
    raw.c_lflag &= ~tcflag_t(ECHO | ECHONL | ICANON | ISIG | IEXTEN);
    raw.c_cflag &= ~tcflag_t(CSIZE | PARENB);
    raw.c_cflag |= CS8;
    raw.c_cc[VMIN] = 1;
    raw.c_cc[VTIME] = 0;
    state.raw = raw;
    state.ownerPid = getpid();

    // Handlers before the change, so that no way out leaves the terminal raw.
    if (state.previousCount == 0) {
        for (int sig : kFatalSignals) Install(sig, OnFatalSignal, true);
        for (int sig : kCrashSignals) Install(sig, OnCrashSignal, true);
        InstallStopHandler();
        Install(SIGCONT, OnContinue, false);
    }
    WatchTerminalResize();
    if (!state.atexitInstalled) {
        std::atexit(RestoreAtExit);
        state.atexitInstalled = true;
    }
    MakeModes();
    if (tcsetattr(state.inputFd, TCSANOW, &raw) != 0) return false;
    state.suspended = 0;
    state.open = 1;
    WriteAll(kOutputFd, state.enter, std::strlen(state.enter));

    MachineState& m = Machine();
    // The programs of the machine find the mouse driver where the terminal reports the mouse.
    m.mouse.available = state.mouse;
    // A terminal whose entry names no colours (vt100, vt220, xterm-mono) is a monochrome display.
    if (TerminalEntryFacts().known && TerminalEntryFacts().colours < 0) SetMono(m, true);
    m.display.colourDepth = uint16_t(DetectColourDepth());
    int cols, rows;
    TerminalSize(cols, rows);
    m.display.termCols = uint16_t(cols);
    m.display.termRows = uint16_t(rows);
    m.display.shownValid = false;
    m.display.tooSmall = false;
    // The writers' 60-a-second flush counts from here: a program that draws its first screen at
    // once shows it at its first wait, not a blank frame from its first write before it.
    m.display.lastFlushUs = NowUs();
    return true;
}

void RestoreTerminal() {
    Restore(true);
}

namespace {

// The terminal is in the menus' modes: this program opened it, or it is a child of the program
// that did and draws on the same terminal.
bool ReportingOurs() {
    if (state.open) return !state.suspended;
    const MachineState& m = Machine();
    return !MachineOwner() && !m.settings.headless && !m.settings.plainOutput && isatty(kOutputFd);
}

// Mouse reports, the keyboard protocol with the flags the input side settled on with this
// terminal, the keypad and Alt as the menus have them, the cursor hidden. Back from a pause, the
// keyboard protocol's entry is pushed again and Alt asked for again (the pause gave back the
// user's setting); after a reset of the modes, which leaves both in place, the entry only gets
// its flags back.
void ReportingOn(bool fromPause) {
    MakeModes();
    int flags = Machine().keyboard.kittyProtocol ? kKittyFlagsInUse : kKeyboardProtocolFlags;
    char text[192];
    int n = fromPause
                ? std::snprintf(text, sizeof text, "%s\x1b[>%du%s", state.reportingOn, flags, kCursorHidden)
                : std::snprintf(text, sizeof text, "%s\x1b[=%d;1u%s", state.reportingOnAgain, flags,
                                kCursorHidden);
    WriteAll(kOutputFd, text, size_t(std::min(n, int(sizeof text) - 1)));
}

}  // namespace

void ResetTerminalModes() {
    WriteAll(kOutputFd, kResetModes, sizeof kResetModes - 1);
    // The scroll region's reset took the cursor home: the next frame places it anew.
    DisplayState& d = Machine().display;
    d.shownCursorCol = d.shownCursorRow = -1;
    // The menus go on in their own modes, unless a program of the pass-through still runs or the
    // terminal is handed to one: those come back when it does.
    if (!state.paused && ReportingOurs()) ReportingOn(false);
}

void SuspendTerminal() {
    if (!state.open || state.suspended) return;
    WriteAll(kOutputFd, state.leave, std::strlen(state.leave));
    DrainReplies(false);
    tcsetattr(state.inputFd, TCSADRAIN, &state.saved);
    state.suspended = 1;
}

void PauseReporting() {
    if (!ReportingOurs()) return;
    MakeModes();
    WriteAll(kOutputFd, state.reportingOff, std::strlen(state.reportingOff));
    state.paused = 1;
}

void ResumeReporting() {
    if (!ReportingOurs()) return;
    state.paused = 0;
    ReportingOn(true);
    // A program that wrote had the PC's screen drawn first and the next flush draws everything;
    // one that wrote nothing left the menus' frame as it was, with the cursor now hidden.
    Machine().display.shownCursorVisible = false;
}

void ResumeTerminal() {
    if (!state.open || !state.suspended) return;
    tcsetattr(state.inputFd, TCSANOW, &state.raw);
    state.suspended = 0;
    WriteAll(kOutputFd, state.enter, std::strlen(state.enter));
    // The host program drew over the screen: the next flush draws every cell.
    Machine().display.shownValid = false;
}

}  // namespace pc
