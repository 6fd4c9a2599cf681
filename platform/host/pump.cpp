// The input pump: terminal bytes decoded into the machine's input queue (keys, mouse reports,
// Shift changes), which the BIOS takes once the pump has returned; the pump calls nothing of the
// BIOS.
//
// Bytes of a sequence that has not arrived whole wait in the machine (keyboard.pending), so a
// sequence split between two reads, or between a parent and its child, still decodes. Keys are
// decoded as they arrive (the Esc timeout needs their timing); no more is read than the queue can
// take, so a paste of any length waits in the terminal until the program reads it, and nothing
// is lost.
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "host/decoder.h"
#include "host/display.h"
#include "host/terminal.h"
#include "host/terminfo.h"
#include "pc/bios.h"
#include "pc/machine_state.h"
#include "pc/trace.h"

namespace pc {
namespace {

constexpr size_t kReadChunk = 512;
constexpr int kEmptyPollsBeforeWait = 3;
// Polls that keys waiting in the buffer keep awake, for a program on its way to reading them.
constexpr int kKeyWaitPolls = 16;
// The Linux console's Shift state cannot wake us; it is looked at this often while idle.
constexpr uint64_t kConsoleShiftPollUs = 100000;
constexpr uint8_t kShiftBits = 0x03;
// Bits of the console's shift state (KG_SHIFT, KG_SHIFTL, KG_SHIFTR of <linux/keyboard.h>, whose
// one-letter macros we keep out of this file).
constexpr unsigned kConsoleShift = 1u << 0, kConsoleShiftLeft = 1u << 4, kConsoleShiftRight = 1u << 5;

// What a poll compares with the previous one to tell whether the program drew in between: the
// text buffer, the BIOS cursor and video mode, and the mouse pointer.
struct ScreenStamp {
    uint8_t cells[kRows * kColumns * 2] = {};
    uint8_t mode = 0;
    uint16_t cursorPos = 0, cursorShape = 0;
    int16_t mouseX = 0, mouseY = 0, mouseVisible = 0;
    bool valid = false;
};

struct ModuleState {
    int emptyPolls = 0;
    int keyWaitPolls = 0;  // polls in a row that found keys waiting in the buffer
    ScreenStamp lastPoll;  // the screen as the previous poll saw it
    bool probed = false;
    DecoderOptions decoding;    // this terminal's convention and key strings
    bool consoleShift = false;  // the terminal is a Linux virtual console: Shift by ioctl
    // The terminal is smaller than the screen (measured again after each resize): what the user
    // types waits in the terminal, so that no key acts on menus that cannot be seen.
    bool tooSmall = false;
    bool sizeKnown = false;
    unsigned sizeChanges = 0;
    uint64_t lastShiftPollUs = 0;
    bool terminalGone = false;  // end of input: nothing more will ever come
    dev_t goneDevice = 0;       // ... on this file (standard input may be given another)
    ino_t goneInode = 0;
};
ModuleState state;

void Probe(int fd) {
    if (state.probed) return;
    state.probed = true;
    state.decoding.convention = KeyConventionFor(std::getenv("TERM"));
    state.decoding.strings = &TerminalKeyStrings();
    char arg = 6;  // TIOCLINUX subcode 6: the keyboard's shift state; fails on anything but a VT
    state.consoleShift = ioctl(fd, TIOCLINUX, &arg) == 0;
    if (state.consoleShift) Machine().keyboard.shiftFromTerminal = true;
}

// Elsewhere than on the Linux console (and kitty-protocol terminals, see ApplyEvent) a terminal
// never tells whether Shift is held, so the Shift bits read as up there.
bool PollConsoleShift(int fd, MachineState& m) {
    if (!state.consoleShift) return false;
    uint64_t now = NowUs();
    if (now - state.lastShiftPollUs < kConsoleShiftPollUs / 5) return false;
    state.lastShiftPollUs = now;
    char arg = 6;
    if (ioctl(fd, TIOCLINUX, &arg) != 0) return false;
    unsigned s = uint8_t(arg);
    uint8_t bits = 0;
    if (s & kConsoleShiftRight) bits |= 0x01;
    if (s & kConsoleShiftLeft) bits |= 0x02;
    if ((s & kConsoleShift) && !bits) bits = 0x02;  // keymaps without sides: call it left
    const uint8_t flags = m.memory[kBiosData + kBdaKeyFlags];
    if ((flags & kShiftBits) == bits) return false;
    // A queue full of keys the program has not taken: the change waits for the next look.
    if (m.keyboard.input.Room() <= int(m.keyboard.pendingLength)) return false;
    InputEvent shift;
    shift.kind = InputKind::Shift;
    shift.flags = kShiftBits;
    shift.word = bits;
    m.keyboard.input.Push(shift);
    return true;
}

void TraceEvent(const KeyEvent& e) {
    switch (e.kind) {
        case KeyEventKind::Key:
            TraceLine("input: key %04X", e.word);
            break;
        case KeyEventKind::Mouse:
            TraceLine("input: mouse %s button %u at %d,%d",
                      e.motion  ? "motion"
                      : e.press ? "press"
                                : "release",
                      unsigned(e.button), int(e.col), int(e.row));
            break;
        case KeyEventKind::ShiftState:
            TraceLine("input: shift %s %u", e.press ? "down" : "up", unsigned(e.shift));
            break;
        case KeyEventKind::KittyAnswer:
            TraceLine("input: keyboard protocol flags %u", unsigned(e.word));
            break;
        case KeyEventKind::CursorReport:
            TraceLine("input: cursor at row %d column %d", int(e.row), int(e.col));
            break;
        default:
            break;
    }
}

// Keys, mouse reports and Shift changes go into the input queue, in order. Only reads no larger
// than the room left can bring them, so the queue never turns one away (it would count it, and
// the BIOS beep for it).
void ApplyEvent(const KeyEvent& e, MachineState& m) {
    if (TraceOn()) TraceEvent(e);
    InputEvent queued;
    switch (e.kind) {
        case KeyEventKind::Key:
            queued.word = e.word;
            m.keyboard.input.Push(queued);
            break;
        case KeyEventKind::Mouse:
            queued.kind = InputKind::Mouse;
            queued.col = e.col;
            queued.row = e.row;
            queued.word = e.button;
            queued.flags = uint8_t((e.press ? kInputPress : 0) | (e.motion ? kInputMotion : 0));
            m.keyboard.input.Push(queued);
            break;
        case KeyEventKind::ShiftState:
            queued.kind = InputKind::Shift;
            queued.flags = uint8_t(e.shift & kShiftBits);
            queued.word = e.press ? queued.flags : 0;
            m.keyboard.input.Push(queued);
            m.keyboard.shiftFromTerminal = true;
            break;
        case KeyEventKind::CursorReport:
            NoteCursorReport(e.row, e.col);
            break;
        case KeyEventKind::KittyAnswer:
            m.keyboard.kittyProtocol = (e.word & 1) != 0;
            if (m.keyboard.kittyProtocol && e.word != kKittyFlagsInUse) {
                // "CSI = flags ; 1 u" sets the flags of the entry OpenTerminal pushed.
                char text[24];
                int n = std::snprintf(text, sizeof text, "\x1b[=%d;1u", kKittyFlagsInUse);
                WriteTerminal(text, size_t(n));
                m.keyboard.shiftFromTerminal = true;
            }
            break;
        default:
            break;
    }
}

void NoteHangUp(int fd) {
    struct stat st {};
    fstat(fd, &st);
    state.terminalGone = true;
    state.goneDevice = st.st_dev;
    state.goneInode = st.st_ino;
}

int InputFd() {
    MachineState& m = Machine();
    if (m.settings.headless) return -1;
    int fd = TerminalInputFd();
    if (state.terminalGone) {
        struct stat st {};
        if (fstat(fd, &st) == 0 && (st.st_dev != state.goneDevice || st.st_ino != state.goneInode)) {
            state.terminalGone = false;
        } else {
            return -1;
        }
    }
    return fd;
}

// A program that leaves thousands of keys unread while it polls something else is looked at now and
// then, although the terminal is not read until it takes keys again.
constexpr int kFullQueuePollMs = 100;

// Bytes that may be read now: each byte gives at most one key, and the bytes of a sequence not
// decoded yet are decoded again with them.
int ReadRoom(const KeyboardState& k) {
    return k.input.Room() - int(k.pendingLength);
}

// How long a wait may last before something has to be looked at without a byte to wake us: the
// Esc timeout of a pending sequence and the console's Shift state. -1: no limit.
int WaitLimitMs(const MachineState& m) {
    int limit = ReadRoom(m.keyboard) > 0 ? -1 : kFullQueuePollMs;
    if (m.keyboard.pendingLength > 0 && limit < 0) {
        uint64_t age = NowUs() - m.keyboard.pendingSinceUs;
        uint64_t left = age >= kEscTimeoutUs ? 0 : kEscTimeoutUs - age;
        limit = int((left + 999) / 1000);
    }
    if (state.consoleShift) {
        int shiftMs = int(kConsoleShiftPollUs / 1000);
        if (limit < 0 || shiftMs < limit) limit = shiftMs;
    }
    return limit;
}

// Waits for input on the terminal (or a resize) for at most timeoutMs (-1: no limit). True when
// the terminal has bytes. With no room for keys the terminal is not waited on for bytes: it would
// wake us at once, again and again, with bytes we may not take; only its hang-up is noted.
bool WaitForInput(int fd, int timeoutMs, bool room) {
    pollfd p[2] = {{fd, short(room ? POLLIN : 0), 0}, {TerminalWakeFd(), POLLIN, 0}};
    int r = poll(p, 2, timeoutMs);
    if (r <= 0) return false;
    if (p[1].fd >= 0 && (p[1].revents & POLLIN)) {
        char drain[64];
        while (read(p[1].fd, drain, sizeof drain) > 0) {
        }
    }
    if (!room && (p[0].revents & (POLLHUP | POLLERR))) NoteHangUp(fd);
    return room && (p[0].revents & (POLLIN | POLLHUP | POLLERR)) != 0;
}

// While the terminal is too small for the screen the notice stands in for it, and what the user
// types waits in the terminal: no key may act on menus that cannot be seen. The size is looked at
// again after each resize.
bool ScreenHidden(const MachineState& m) {
    if (m.settings.plainOutput) return false;
    WatchTerminalResize();
    unsigned changes = TerminalChangeCount();
    if (!state.sizeKnown || changes != state.sizeChanges) {
        state.sizeKnown = true;
        state.sizeChanges = changes;
        int cols, rows;
        TerminalSize(cols, rows);
        state.tooSmall = cols < kColumns || rows < kRows;
    }
    return state.tooSmall;
}

// Bytes may be read now: there is room for the keys they give, and the screen can be seen.
bool MayRead(const MachineState& m) {
    return ReadRoom(m.keyboard) > 0 && !ScreenHidden(m);
}

// A wait in microseconds as a poll timeout: -1 for one too long to tell from for ever.
int TimeoutMs(uint64_t waitUs) {
    uint64_t ms = waitUs / 1000 + (waitUs % 1000 != 0);
    return ms > 0x7FFFFFFF ? -1 : int(ms);
}

// True when the screen differs from what the previous poll saw (the first poll counts as a
// change); takes the new stamp.
bool DrewSinceLastPoll(MachineState& m) {
    ScreenStamp& s = state.lastPoll;
    const uint8_t* video = MemoryAt(VideoBase());
    const uint8_t* bda = m.memory + kBiosData;
    uint8_t mode = bda[kBdaVideoMode];
    uint16_t cursorPos = uint16_t(bda[kBdaCursorPos] | bda[kBdaCursorPos + 1] << 8);
    uint16_t cursorShape = uint16_t(bda[kBdaCursorShape] | bda[kBdaCursorShape + 1] << 8);
    const MouseState& mouse = m.mouse;
    bool same = s.valid && mode == s.mode && cursorPos == s.cursorPos && cursorShape == s.cursorShape &&
                mouse.x == s.mouseX && mouse.y == s.mouseY && mouse.visible == s.mouseVisible &&
                std::memcmp(video, s.cells, sizeof s.cells) == 0;
    if (same) return false;
    std::memcpy(s.cells, video, sizeof s.cells);
    s.mode = mode;
    s.cursorPos = cursorPos;
    s.cursorShape = cursorShape;
    s.mouseX = mouse.x;
    s.mouseY = mouse.y;
    s.mouseVisible = mouse.visible;
    s.valid = true;
    return true;
}

}  // namespace

bool PumpInput(uint64_t waitUs) {
    int fd = InputFd();
    if (fd < 0) return false;
    MachineState& m = Machine();
    KeyboardState& k = m.keyboard;
    Probe(fd);
    bool arrived = PollConsoleShift(fd, m);
    if (ScreenHidden(m)) {
        if (waitUs > 0) WaitForInput(fd, TimeoutMs(waitUs), false);
        return arrived;
    }
    AskWhetherTerminalRepeats();

    uint8_t buffer[sizeof k.pending + kReadChunk];
    size_t length = k.pendingLength > sizeof k.pending ? 0 : k.pendingLength;
    std::memcpy(buffer, k.pending, length);

    int room = ReadRoom(k);
    int timeoutMs = 0;
    if (waitUs > 0) {
        int limit = WaitLimitMs(m);
        timeoutMs = TimeoutMs(waitUs);
        if (limit >= 0 && (timeoutMs < 0 || limit < timeoutMs)) timeoutMs = limit;
    }
    // Read all that is there now (as far as there is room), so that a sequence the terminal wrote
    // at once decodes at once.
    bool readable = WaitForInput(fd, timeoutMs, room > 0);
    bool gotBytes = false;
    bool drained = room > 0;  // everything the terminal sent so far has been read
    size_t fresh = 0;
    while (readable) {
        size_t take = std::min(sizeof buffer - length, size_t(std::max(room, 0)) - fresh);
        if (take == 0) {
            drained = false;
            break;
        }
        ssize_t n = read(fd, buffer + length, take);
        if (n > 0) {
            length += size_t(n);
            fresh += size_t(n);
            gotBytes = true;
        } else if (n == 0 || (errno != EINTR && errno != EAGAIN)) {
            NoteHangUp(fd);  // never poll a dead descriptor in a loop
            break;
        }
        pollfd p{fd, POLLIN, 0};
        readable = poll(&p, 1, 0) > 0 && (p.revents & POLLIN);
    }
    if (gotBytes) {
        k.pendingSinceUs = NowUs();
        arrived = true;
    }

    DecoderOptions options = state.decoding;
    options.escDisambiguated = k.kittyProtocol;
    // Bytes still waiting in the terminal may finish a sequence: no timeout runs out meanwhile.
    uint64_t idle = drained ? NowUs() - k.pendingSinceUs : 0;
    size_t pos = 0;
    while (pos < length) {
        DecodeOutput out = DecodeKey(buffer + pos, length - pos, idle, options);
        if (out.result == DecodeResult::NeedMore) break;
        if (out.result == DecodeResult::Reject) {
            ApplyEvent(KeyEvent{KeyEventKind::Key, KeyWordForByte(buffer[pos])}, m);
            pos += 1;
        } else {
            if (out.result == DecodeResult::Accept) ApplyEvent(out.event, m);
            pos += out.consumed > 0 ? out.consumed : 1;
        }
        arrived = true;
    }
    size_t left = length - pos;
    if (left > sizeof k.pending) left = 0;  // no sequence is that long: drop the garbage
    std::memmove(k.pending, buffer + pos, left);
    k.pendingLength = uint8_t(left);
    return arrived;
}

bool TerminalInputEnded() {
    return !Machine().settings.headless && state.terminalGone && InputFd() < 0;
}

// A poll is empty when nothing arrived and the program drew nothing since the poll before: a
// program that draws between its polls (the shell's start-up reads the mouse, the keys and Shift
// on the way to its first menu) is at work, not idle, and must not sleep before its screen is up.
// Nor is it empty, for a few polls, while keys wait in the buffer: they came in before (typed
// ahead of a child program, say), and a poll of Shift or the mouse that slept on them would keep
// the program from reading them. A program that leaves them there on purpose (while a button is
// held) sleeps again after those few.
bool IdleDue(bool somethingHappened, bool keysWaiting) {
    int fd = InputFd();
    if (fd < 0) return false;  // headless: tests drive the machine, nothing to wait for
    state.keyWaitPolls = keysWaiting ? state.keyWaitPolls + 1 : 0;
    if (keysWaiting && state.keyWaitPolls <= kKeyWaitPolls) somethingHappened = true;
    if (DrewSinceLastPoll(Machine()) || somethingHappened) {
        state.emptyPolls = 0;
        return false;
    }
    return ++state.emptyPolls >= kEmptyPollsBeforeWait;
}

void IdleWait() {
    int fd = InputFd();
    if (fd < 0) return;
    MachineState& m = Machine();
    Probe(fd);
    PresentFrame();  // about to sleep: the user sees what was drawn
    WaitForInput(fd, WaitLimitMs(m), MayRead(m));
    // Still idle unless the next poll finds something: it waits again at once.
    state.emptyPolls = kEmptyPollsBeforeWait - 1;
}

}  // namespace pc
