// Exit code 122: the program runs on a pseudo-terminal of 80 x 25. Its output goes on to the real
// terminal and into a terminal emulator; when it ends, the emulator's screen becomes the PC's
// screen, so the shell's continue prompt appears over what the program left, as on the PC.
//
// Neither side may ever wait for the other: a program that writes while it is being fed a paste
// (cat) fills the pseudo-terminal both ways at once. So the master end never blocks, input waits
// in a queue of ours until the pseudo-terminal takes it, and output is read whenever it is there.
#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>
#include <vterm.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "host/display.h"
#include "host/hostprogram.h"
#include "host/terminal.h"
#include "launcher/child.h"
#include "launcher/launcher.h"
#include "pc/bios.h"
#include "pc/cp437.h"
#include "pc/machine_state.h"

namespace tavrun {
namespace {

// Typed or pasted input held for the program; beyond this the real terminal keeps the rest.
constexpr size_t kInputQueueMax = 1 << 20;
constexpr size_t kReadChunk = 65536;
// How often the program's end is looked for when the kernel cannot tell us (no pidfd).
constexpr int kChildPollMs = 10;

// The PC's screen as it is now, drawn from scratch for a terminal of the given colours.
std::string ScreenBytes(int colourDepth, bool mono) {
    static uint16_t cells[pc::kRows * pc::kColumns];
    const uint8_t* video = VideoMemory();
    for (int i = 0; i < pc::kRows * pc::kColumns; ++i)
        cells[i] = uint16_t(video[2 * i] | video[2 * i + 1] << 8);
    uint8_t col = 0, row = 0;
    pc::BiosGetCursorPos(col, row);
    pc::Frame frame{cells, col, row, true};
    return "\x1b[0m\x1b[H\x1b[2J" + pc::RenderDiff(cells, false, frame, colourDepth, mono);
}

void AppendColour(std::string& out, const VTermColor& colour, bool foreground) {
    if (foreground ? VTERM_COLOR_IS_DEFAULT_FG(&colour) : VTERM_COLOR_IS_DEFAULT_BG(&colour)) {
        out += foreground ? ";39" : ";49";
    } else if (VTERM_COLOR_IS_INDEXED(&colour)) {
        int i = colour.indexed.idx;
        int base = foreground ? 30 : 40;
        if (i < 8)
            out += ";" + std::to_string(base + i);
        else if (i < 16)
            out += ";" + std::to_string(base + 60 + i - 8);
        else
            out += (foreground ? ";38;5;" : ";48;5;") + std::to_string(i);
    } else {
        out += (foreground ? ";38;2;" : ";48;2;") + std::to_string(colour.rgb.red) + ";" +
               std::to_string(colour.rgb.green) + ";" + std::to_string(colour.rgb.blue);
    }
}

std::string SgrOf(const VTermScreenCell& cell) {
    std::string out = "\x1b[0";
    if (cell.attrs.bold) out += ";1";
    if (cell.attrs.italic) out += ";3";
    if (cell.attrs.underline) out += ";4";
    if (cell.attrs.blink) out += ";5";
    if (cell.attrs.reverse) out += ";7";
    if (cell.attrs.strike) out += ";9";
    AppendColour(out, cell.fg, true);
    AppendColour(out, cell.bg, false);
    return out + "m";
}

// What the emulator shows, for the real terminal, as the program drew it (any character, its
// colours), with the program's 25-row scroll region: after a resize or a continue, when the real
// terminal has lost it.
std::string EmulatorScreenBytes(VTerm* vt, VTermScreen* screen) {
    std::string out = "\x1b[0m\x1b[r\x1b[H\x1b[2J";
    std::string pen;
    for (int row = 0; row < pc::kRows; ++row) {
        out += "\x1b[" + std::to_string(row + 1) + "H";
        for (int col = 0; col < pc::kColumns; ++col) {
            VTermScreenCell cell;
            std::memset(&cell, 0, sizeof cell);
            vterm_screen_get_cell(screen, VTermPos{row, col}, &cell);
            if (cell.chars[0] == 0xFFFFFFFFu) continue;  // the right half of a wide character
            std::string sgr = SgrOf(cell);
            if (sgr != pen) {
                out += sgr;
                pen = sgr;
            }
            if (cell.chars[0] == 0) {
                out += ' ';
                continue;
            }
            for (int i = 0; i < VTERM_MAX_CHARS_PER_CELL && cell.chars[i]; ++i)
                pc::AppendUtf8(out, cell.chars[i]);
            if (cell.width > 1) ++col;
        }
    }
    VTermPos cursor;
    vterm_state_get_cursorpos(vterm_obtain_state(vt), &cursor);
    out += "\x1b[0m\x1b[1;25r\x1b[" + std::to_string(cursor.row + 1) + ";" + std::to_string(cursor.col + 1) +
           "H";
    return out;
}

}  // namespace

// The real terminal shows the PC's screen too, at the top-left, scrolling in its 25 rows (setting
// the region homes the cursor; the presenter places it where the BIOS has it). The program gets
// the terminal in its default colours, as from a shell prompt: what it writes in them shows
// whatever the user's colours are, and rows it scrolls in take none of the screen's.
void SeedRealTerminal(bool scrollRegion) {
    if (scrollRegion) pc::WriteTerminal("\x1b[1;25r", 7);
    pc::PresentForHostProgram();
    pc::WriteTerminal("\x1b[0m", 4);
}

namespace {

// One program on the pseudo-terminal.
struct PassThrough {
    bool realTerminal = false;
    int input = -1;  // the real terminal, while it can still send
    VTerm* vt = nullptr;
    VTermScreen* screen = nullptr;
    int master = -1;
    // Our own descriptor of the program's end: its settings (which keys signal) and its input
    // queue, which the line discipline flushes at such a key.
    int slave = -1;
    char slaveName[64] = {};
    pid_t pid = -1;
    int pidfd = -1;
    bool done = false;  // the program has ended
    int status = 0;
    std::string queue;  // input for the program, from `sent` on
    size_t sent = 0;
    unsigned changes = 0;  // the terminal's change count the real terminal was drawn for
    // The real terminal shows the PC's screen, not the menus' frame any more. A program handed
    // the menus as they are (its item keeps the screen) gets it drawn only once it writes: one
    // that prints nothing leaves the menus to come back at no cost. A screen the hand-off
    // changed (cleared) is drawn before the program starts, so that what is typed goes to a
    // program in sight.
    bool seeded = false;
};

// The emulator, showing the PC's screen as the program starts on it.
void OpenEmulator(PassThrough& p) {
    p.vt = vterm_new(pc::kRows, pc::kColumns);
    vterm_set_utf8(p.vt, 1);
    p.screen = vterm_obtain_screen(p.vt);
    vterm_screen_enable_altscreen(p.screen, 1);
    vterm_screen_reset(p.screen, 1);
    std::string seed = ScreenBytes(16, false);  // the emulator keeps DOS colours as indices
    vterm_input_write(p.vt, seed.data(), seed.size());
}

// The pseudo-terminal, with the line discipline's own defaults, and the program on it. The
// program opens the terminal by name to make it its controlling terminal, so no end of it leaks
// into the program as a stray descriptor.
std::string StartOnPty(PassThrough& p, const HostCommand& command) {
    winsize size{};
    size.ws_row = pc::kRows;
    size.ws_col = pc::kColumns;
    if (openpty(&p.master, &p.slave, p.slaveName, nullptr, &size) != 0)
        return std::string("Cannot start a pseudo-terminal: ") + std::strerror(errno) + ".";
    fcntl(p.master, F_SETFD, FD_CLOEXEC);
    fcntl(p.slave, F_SETFD, FD_CLOEXEC);
    fcntl(p.master, F_SETFL, fcntl(p.master, F_GETFL) | O_NONBLOCK);
    TraceStart(command, "on the pass-through");
    SpawnOptions options;
    options.terminalPath = p.slaveName;
    int execError = SpawnHost(command, options, p.pid);
    if (execError != 0) return DescribeEnd(command, 0, execError);
    // Readable when the program ends, so that its end wakes the pump at once.
    p.pidfd = int(syscall(SYS_pidfd_open, p.pid, 0));
    SetHostProgram(p.pid, true);
    return {};
}

void EndOnPty(PassThrough& p) {
    if (!p.done && p.pid > 0) {
        while (waitpid(p.pid, &p.status, 0) < 0 && errno == EINTR) {
        }
    }
    p.done = true;
    SetHostProgram(0, false);
    for (int* fd : {&p.pidfd, &p.master, &p.slave}) {
        if (*fd >= 0) close(*fd);
        *fd = -1;
    }
}

void Queue(PassThrough& p, const char* bytes, size_t length) {
    // What the program has taken goes, once it is most of the queue.
    if (p.sent > 0 && p.sent >= p.queue.size() / 2) {
        p.queue.erase(0, p.sent);
        p.sent = 0;
    }
    p.queue.append(bytes, length);
}

// Input from the real terminal. A key that makes the line discipline signal the program (Ctrl+C
// as it has it) also flushes what the program has not read yet: so goes what waits for it here,
// or a program that reads nothing could never be interrupted behind a paste.
void TakeInput(PassThrough& p) {
    char buffer[kReadChunk];
    ssize_t n = read(p.input, buffer, sizeof buffer);
    if (n < 0 && (errno == EINTR || errno == EAGAIN)) return;
    if (n <= 0) {
        p.input = -1;  // hung up: nothing more will come
        return;
    }
    termios t{};
    bool signalKeys = tcgetattr(p.slave, &t) == 0 && (t.c_lflag & ISIG) && !(t.c_lflag & NOFLSH);
    size_t from = 0;
    if (signalKeys) {
        for (ssize_t i = 0; i < n; ++i) {
            cc_t c = cc_t(buffer[i]);
            if (c == _POSIX_VDISABLE) continue;
            if (c == t.c_cc[VINTR] || c == t.c_cc[VQUIT] || c == t.c_cc[VSUSP]) {
                p.queue.clear();
                p.sent = 0;
                tcflush(p.slave, TCIFLUSH);
                from = size_t(i);
            }
        }
    }
    Queue(p, buffer + from, size_t(n) - from);
}

// As much of the queue as the pseudo-terminal takes now.
void GiveInput(PassThrough& p) {
    while (p.sent < p.queue.size()) {
        ssize_t n = write(p.master, p.queue.data() + p.sent, p.queue.size() - p.sent);
        if (n > 0) {
            p.sent += size_t(n);
        } else if (n < 0 && errno == EINTR) {
            continue;
        } else {
            return;  // full (EAGAIN), or the program's end is gone
        }
    }
}

// The program's output, to the emulator and the real terminal. False when there was none.
bool TakeOutput(PassThrough& p) {
    char buffer[kReadChunk];
    bool any = false;
    for (int rounds = 0; rounds < 16; ++rounds) {
        ssize_t n = read(p.master, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        any = true;
        vterm_input_write(p.vt, buffer, size_t(n));
        if (p.realTerminal && !p.seeded) {
            SeedRealTerminal(true);
            p.seeded = true;
        }
        if (p.realTerminal) pc::WriteTerminal(buffer, size_t(n));
        // The emulator's answers (cursor reports ...) go back only when no real terminal answers
        // for itself.
        while (vterm_output_get_buffer_current(p.vt) > 0) {
            char answer[256];
            size_t got = vterm_output_read(p.vt, answer, sizeof answer);
            if (got == 0) break;
            if (!p.realTerminal) Queue(p, answer, got);
        }
    }
    return any;
}

void LookForEnd(PassThrough& p) {
    if (!p.done && waitpid(p.pid, &p.status, WNOHANG) == p.pid) p.done = true;
}

// After a resize or a continue the real terminal has lost the program's screen: draw it again.
void RedrawIfChanged(PassThrough& p) {
    if (!p.realTerminal || pc::TerminalChangeCount() == p.changes) return;
    p.changes = pc::TerminalChangeCount();
    std::string bytes = EmulatorScreenBytes(p.vt, p.screen);
    pc::WriteTerminal(bytes.data(), bytes.size());
    p.seeded = true;
    pc::ForgetShownFrame();
}

// Passes bytes both ways until the program has ended and its output is all in.
void Pump(PassThrough& p) {
    p.changes = pc::TerminalChangeCount();
    for (;;) {
        bool wantInput = p.input >= 0 && p.queue.size() - p.sent < kInputQueueMax;
        pollfd fds[4] = {{p.master, short(POLLIN | (p.sent < p.queue.size() ? POLLOUT : 0)), 0},
                         {wantInput ? p.input : -1, POLLIN, 0},
                         {p.done ? -1 : p.pidfd, POLLIN, 0},
                         {p.realTerminal ? pc::TerminalWakeFd() : -1, POLLIN, 0}};
        int timeout = p.done ? 0 : p.pidfd >= 0 ? -1 : kChildPollMs;
        int r = poll(fds, 4, timeout);
        if (r < 0 && errno != EINTR) break;
        bool output = r > 0 && (fds[0].revents & (POLLIN | POLLHUP | POLLERR)) && TakeOutput(p);
        if (r > 0 && (fds[1].revents & (POLLIN | POLLHUP | POLLERR))) TakeInput(p);
        GiveInput(p);
        if (r > 0 && (fds[3].revents & POLLIN)) {
            char drain[64];
            while (read(fds[3].fd, drain, sizeof drain) > 0) {
            }
        }
        RedrawIfChanged(p);
        if (p.done) {
            if (!output) break;  // gone, and its descendants are quiet
        } else {
            LookForEnd(p);
        }
    }
}

void CloseEmulator(PassThrough& p) {
    pc::EmulatorToVideo(p.vt, 0, 0, pc::kColumns, pc::kRows, 0x07);
    vterm_free(p.vt);
    p.vt = nullptr;
}

}  // namespace

std::string RunPassThrough(const HostCommand& command) {
    // The terminal stays in the menus' raw mode, so keys reach the program byte for byte and
    // nothing typed ahead is lost; only the menus' mouse reports and keyboard protocol pause.
    PassThrough p;
    p.realTerminal = pc::TerminalOpen();
    p.input = p.realTerminal ? pc::TerminalInputFd() : -1;
    if (p.realTerminal) pc::PauseReporting();
    OpenEmulator(p);
    if (p.realTerminal && !pc::ScreenShown()) {
        SeedRealTerminal(true);
        p.seeded = true;
    }
    std::fflush(nullptr);
    std::string message = StartOnPty(p, command);
    if (message.empty()) {
        Pump(p);
        EndOnPty(p);
        message = DescribeEnd(command, p.status, 0);
    } else {
        EndOnPty(p);
    }
    if (p.realTerminal) {
        pc::ResetTerminalModes();
        pc::ResumeReporting();
    }
    CloseEmulator(p);
    if (!message.empty()) ScreenMessage(message);
    return message;
}

}  // namespace tavrun
