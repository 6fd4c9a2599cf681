// The presenter: video memory, the BIOS cursor and the mouse pointer to the terminal.
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>

#include "host/display.h"
#include "host/pump.h"
#include "host/terminal.h"
#include "pc/bios.h"
#include "pc/machine_state.h"
#include "pc/mouse.h"
#include "pc/trace.h"

namespace pc {
namespace {

constexpr uint64_t kMinFlushIntervalUs = 1000000 / 60;

// The repeat question: a light shade (three bytes in UTF-8) and a repeat of it at the start of the
// bottom row, then where the cursor went: column 3 if it was repeated, 2 if not. Row 25 so that
// the answer (CSI 25 ; col R) can never be taken for a key (those carry 1 as the row). The frame
// that follows clears the screen, so nothing of it stays.
constexpr char kRepeatProbe[] = "\x1b[25H\xe2\x96\x91\x1b[b\x1b[6n";
constexpr int kProbeRow = 25;

// What this program presented last, as it stood in video memory and the BIOS: a flush finds it
// unchanged for the price of one comparison (the sound effects flush at every millisecond's delay).
struct Presented {
    bool valid = false;
    uint32_t frames = 0;  // the machine's frame count just after it
    uint8_t video[kRows * kColumns * 2];
    uint8_t col = 0, row = 0;
    uint16_t shape = 0;
    bool pointer = false;
    int pointerCol = 0, pointerRow = 0;
    uint16_t screenMask = 0, cursorMask = 0;
    int16_t shownCol = 0, shownRow = 0;  // the terminal's cursor as the machine has it after it
    bool shownVisible = false;
};

struct ModuleState {
    bool started = false;       // this process has measured the terminal
    unsigned seenChanges = 0;   // TerminalChangeCount() when last measured
    uint64_t firstWriteUs = 0;  // this program's first write that did not wait
    bool leaveNext = false;     // the next flush is left to the program about to start
    bool syncOpen = false;      // the repeat question opened synchronized output; a frame ends it
    Presented last;
};
ModuleState state;

// The video memory, the cursor and the mouse pointer as they stand now.
void Look(Presented& p) {
    std::memcpy(p.video, MemoryAt(VideoBase()), sizeof p.video);
    BiosGetCursorPos(p.col, p.row);
    p.shape = BiosGetCursorShape();
    p.pointer = MousePointerCell(p.pointerCol, p.pointerRow, p.screenMask, p.cursorMask);
}

// Nothing to present: the program's last frame is what the terminal shows, and nothing it is made
// of has changed since.
bool Unchanged(const DisplayState& d) {
    const Presented& p = state.last;
    if (!p.valid || !d.shownValid || d.frames != p.frames || TerminalChangeCount() != state.seenChanges ||
        d.shownCursorCol != p.shownCol || d.shownCursorRow != p.shownRow ||
        d.shownCursorVisible != p.shownVisible)
        return false;
    if (std::memcmp(p.video, MemoryAt(VideoBase()), sizeof p.video) != 0) return false;
    uint8_t col, row;
    BiosGetCursorPos(col, row);
    if (col != p.col || row != p.row || BiosGetCursorShape() != p.shape) return false;
    int pointerCol = 0, pointerRow = 0;
    uint16_t screenMask = 0, cursorMask = 0;
    bool pointer = MousePointerCell(pointerCol, pointerRow, screenMask, cursorMask);
    return pointer == p.pointer && (!pointer || (pointerCol == p.pointerCol && pointerRow == p.pointerRow &&
                                                 screenMask == p.screenMask && cursorMask == p.cursorMask));
}

// Measures the terminal when this process has not yet, or after a resize or a continue; true when
// everything must be drawn anew.
bool TerminalChanged(DisplayState& d) {
    unsigned changes = TerminalChangeCount();
    if (state.started && changes == state.seenChanges) return false;
    state.started = true;
    state.seenChanges = changes;
    int cols, rows;
    TerminalSize(cols, rows);
    bool resized = cols != d.termCols || rows != d.termRows;
    d.termCols = uint16_t(cols);
    d.termRows = uint16_t(rows);
    return resized || changes != 0;
}

void ShowTooSmall(const DisplayState& d) {
    char text[128];
    int n = std::snprintf(text, sizeof text,
                          "Tavren Menus needs a terminal of at least 80 x 25; this one is %dx%d.",
                          int(d.termCols), int(d.termRows));
    std::string out = kSyncBegin;
    out += "\x1b[0m\x1b[?25l\x1b[H\x1b[2J";
    out.append(text, size_t(n));
    out += kSyncEnd;
    WriteTerminal(out.data(), out.size());
}

// The frame to show: video memory (NUL shown as the blank it is), the mouse pointer drawn in,
// the BIOS cursor.
Frame Capture(uint16_t* cells) {
    const uint8_t* video = MemoryAt(VideoBase());
    for (int i = 0; i < kRows * kColumns; ++i) {
        uint8_t ch = video[2 * i];
        cells[i] = uint16_t((ch == 0 ? ' ' : ch) | video[2 * i + 1] << 8);
    }
    // The software text pointer lives in the presented frame only, never in video memory.
    int pointerCol, pointerRow;
    uint16_t screenMask, cursorMask;
    if (MousePointerCell(pointerCol, pointerRow, screenMask, cursorMask) && pointerCol >= 0 &&
        pointerCol < kColumns && pointerRow >= 0 && pointerRow < kRows) {
        uint16_t& cell = cells[pointerRow * kColumns + pointerCol];
        cell = uint16_t((cell & screenMask) ^ cursorMask);
    }
    uint8_t col, row;
    BiosGetCursorPos(col, row);
    return Frame{cells, col, row, !CursorShapeHidden(BiosGetCursorShape())};
}

bool MonoMode() {
    uint8_t mode, columns;
    BiosGetVideoMode(mode, columns);
    return mode == 7;
}

// Takes in the answer to the repeat question if it has come, without waiting for it: a terminal
// that never answers must not hold a frame back. Until it has answered, frames are written as for
// a terminal that does not repeat (keys typed meanwhile go where they always go: into the keyboard
// buffer). The question is asked where input is first read into the keyboard buffer, never here:
// a program that relays the terminal's input to a host program would pass the answer on to it.
void TakeRepeatAnswer(const DisplayState& d) {
    if (d.repeatProbe == kProbeAsked) PumpInput(0);
}

RenderOptions OptionsFor(const DisplayState& d) {
    RenderOptions options;
    options.colourDepth = d.colourDepth;
    options.mono = MonoMode();
    options.caps = TerminalCapabilities();
    options.repeatAnyGlyph = d.repeatProbe == kProbeRepeats;
    options.exactSize = d.termCols == kColumns && d.termRows == kRows;
    termios modes{};
    options.rawOutput = tcgetattr(STDOUT_FILENO, &modes) == 0 && !(modes.c_oflag & OPOST);
    options.glyphs = &TerminalGlyphs();
    return options;
}

// Writes the frame and takes it as what the terminal shows. `cursorKnown` false: the terminal's
// cursor may be anywhere.
void Show(DisplayState& d, const Frame& to, bool cursorKnown, const char* why) {
    TakeRepeatAnswer(d);
    // The frame the terminal shows already, cell for cell: nothing to work out (programs that
    // sound present at every millisecond's delay).
    if (d.shownValid && cursorKnown && to.cursorCol == d.shownCursorCol && to.cursorRow == d.shownCursorRow &&
        to.cursorVisible == d.shownCursorVisible && std::memcmp(to.cells, d.shown, sizeof d.shown) == 0) {
        if (TraceOn()) TraceLine("frame: 0 bytes%s", why);
        d.lastFlushUs = NowUs();
        return;
    }
    Frame shown{d.shown, d.shownCursorCol, d.shownCursorRow, d.shownCursorVisible};
    // A cursor that may be anywhere is placed, and shown if it must be, from scratch.
    if (!cursorKnown) shown = Frame{d.shown, -1, -1, false};
    std::string out = RenderFrame(d.shownValid ? &shown : nullptr, to, OptionsFor(d));
    // Synchronized output the repeat question began is still in force.
    if (state.syncOpen && out.rfind(kSyncBegin, 0) == 0) out.erase(0, sizeof kSyncBegin - 1);
    if (!out.empty()) {
        WriteTerminal(out.data(), out.size());
        state.syncOpen = false;
    }
    if (TraceOn()) TraceLine("frame: %zu bytes%s%s", out.size(), d.shownValid ? "" : ", everything", why);
    for (int i = 0; i < kRows * kColumns; ++i) d.shown[i] = to.cells[i];
    d.shownCursorCol = int16_t(to.cursorCol);
    d.shownCursorRow = int16_t(to.cursorRow);
    d.shownCursorVisible = to.cursorVisible;
    d.shownValid = true;
    d.lastFlushUs = NowUs();
    ++d.frames;
}

// Measures the terminal and shows the notice when it is too small; true when the screen can be
// drawn (`force` then tells whether everything must be).
bool Prepare(DisplayState& d, bool& force) {
    WatchTerminalResize();
    if (TerminalChanged(d)) force = true;
    if (d.termCols < kColumns || d.termRows < kRows) {
        if (!d.tooSmall || force) ShowTooSmall(d);
        d.tooSmall = true;
        d.shownValid = false;
        d.lastFlushUs = NowUs();
        return false;
    }
    if (d.tooSmall) force = true;
    d.tooSmall = false;
    if (force) d.shownValid = false;
    return true;
}

bool Drawing(const MachineState& m) {
    return !m.settings.headless && !m.settings.plainOutput;
}

// Some cell of the frame looks other than the terminal shows it.
bool CellsDiffer(const DisplayState& d, const uint16_t* cells) {
    bool mono = MonoMode();
    for (int i = 0; i < kRows * kColumns; ++i) {
        if (cells[i] != d.shown[i] && !LooksAlike(cells[i], d.shown[i], mono)) return true;
    }
    return false;
}

}  // namespace

void PresentFrame(bool force) {
    MachineState& m = Machine();
    if (!Drawing(m)) return;
    if (state.leaveNext) {
        state.leaveNext = false;
        if (TraceOn()) TraceLine("frame: left to the next program");
        return;
    }
    DisplayState& d = m.display;
    if (!force && Unchanged(d)) {
        d.lastFlushUs = NowUs();
        return;
    }
    state.last.valid = false;
    if (!Prepare(d, force)) return;
    uint16_t cells[kRows * kColumns];
    Look(state.last);
    Show(d, Capture(cells), true, "");
    state.last.frames = d.frames;
    state.last.shownCol = d.shownCursorCol;
    state.last.shownRow = d.shownCursorRow;
    state.last.shownVisible = d.shownCursorVisible;
    state.last.valid = d.shownValid;
}

bool FrameChanged() {
    MachineState& m = Machine();
    if (!Drawing(m)) return false;
    const DisplayState& d = m.display;
    if (d.tooSmall) return false;
    if (!d.shownValid || TerminalChangeCount() != state.seenChanges) return true;
    uint16_t cells[kRows * kColumns];
    Frame to = Capture(cells);
    if (to.cursorVisible != d.shownCursorVisible) return true;
    if (to.cursorVisible && (to.cursorCol != d.shownCursorCol || to.cursorRow != d.shownCursorRow))
        return true;
    return CellsDiffer(d, cells);
}

bool ScreenShown() {
    MachineState& m = Machine();
    if (!Drawing(m)) return true;
    const DisplayState& d = m.display;
    if (d.tooSmall || !d.shownValid) return false;
    uint16_t cells[kRows * kColumns];
    Capture(cells);
    return !CellsDiffer(d, cells);
}

void PresentForHostProgram() {
    MachineState& m = Machine();
    if (!Drawing(m)) return;
    DisplayState& d = m.display;
    bool force = false;
    if (Prepare(d, force)) {
        uint16_t cells[kRows * kColumns];
        Frame to = Capture(cells);
        to.cursorVisible = true;
        Show(d, to, false, ", for a program");
    }
    d.shownValid = false;
}

void AskWhetherTerminalRepeats() {
    MachineState& m = Machine();
    DisplayState& d = m.display;
    // Only while the screen is to be drawn anew: the question leaves its glyphs on the bottom row
    // and synchronized output open, and the next frame, clearing the screen, puts both right.
    if (d.repeatProbe != kProbeUnknown || !Drawing(m) || d.shownValid) return;
    // The question is a glyph of three bytes in UTF-8; elsewhere every glyph is one byte.
    if (!TerminalCapabilities().repeat || TerminalGlyphs().charset != Charset::Utf8) {
        d.repeatProbe = kProbeDoesNot;
        return;
    }
    d.repeatProbe = kProbeAsked;
    d.repeatAskedUs = NowUs();
    // Inside synchronized output, which the first frame ends: nothing of it is seen.
    std::string probe = std::string(kSyncBegin) + kRepeatProbe;
    WriteTerminal(probe.data(), probe.size());
    state.syncOpen = true;
}

void LeaveFrameToNextProgram() {
    state.leaveNext = true;
}

void NoteCursorReport(int row, int col) {
    DisplayState& d = Machine().display;
    if (d.repeatProbe != kProbeAsked || row != kProbeRow) return;
    d.repeatProbe = col == 3 ? kProbeRepeats : kProbeDoesNot;
    if (TraceOn())
        TraceLine("frame: the terminal %s glyphs of more than one byte",
                  d.repeatProbe == kProbeRepeats ? "repeats" : "does not repeat");
}

void ForgetShownFrame() {
    DisplayState& d = Machine().display;
    d.shownValid = false;
    ++d.frames;
}

void MaybePresentFrame() {
    MachineState& m = Machine();
    if (!Drawing(m)) return;
    uint64_t now = NowUs();
    // A program's first screen is shown when it waits or after a frame's time of drawing, never
    // half-drawn at its first write because the one before it flushed long ago.
    if (state.firstWriteUs == 0) state.firstWriteUs = now;
    uint64_t since = std::max(m.display.lastFlushUs, state.firstWriteUs);
    if (now - since >= kMinFlushIntervalUs) PresentFrame();
}

}  // namespace pc
