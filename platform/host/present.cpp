// The presenter: video memory, the BIOS cursor and the mouse pointer to the terminal.
#include <cstdint>
#include <cstdio>
#include <string>

#include "host/display.h"
#include "host/terminal.h"
#include "pc/bios.h"
#include "pc/machine_state.h"
#include "pc/mouse.h"

namespace pc {
namespace {

constexpr uint64_t kMinFlushIntervalUs = 1000000 / 60;

struct ModuleState {
    bool started = false;      // this process has measured the terminal
    unsigned seenChanges = 0;  // TerminalChangeCount() when last measured
};
ModuleState state;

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

}  // namespace

void PresentFrame(bool force) {
    MachineState& m = Machine();
    if (m.settings.headless || m.settings.plainOutput) return;
    WatchTerminalResize();
    DisplayState& d = m.display;
    if (TerminalChanged(d)) force = true;

    if (d.termCols < kColumns || d.termRows < kRows) {
        if (!d.tooSmall || force) ShowTooSmall(d);
        d.tooSmall = true;
        d.shownValid = false;
        d.lastFlushUs = NowUs();
        return;
    }
    if (d.tooSmall) force = true;
    d.tooSmall = false;
    if (force) d.shownValid = false;

    uint16_t cells[kRows * kColumns];
    const uint8_t* video = MemoryAt(VideoBase());
    for (int i = 0; i < kRows * kColumns; ++i) cells[i] = uint16_t(video[2 * i] | video[2 * i + 1] << 8);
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
    uint8_t mode, columns;
    BiosGetVideoMode(mode, columns);
    Frame to{cells, col, row, !CursorShapeHidden(BiosGetCursorShape())};
    Frame shown{d.shown, d.shownCursorCol, d.shownCursorRow, d.shownCursorVisible};

    std::string out = RenderFrameDiff(d.shownValid ? &shown : nullptr, to, d.colourDepth, mode == 7);
    if (!d.shownValid) {
        // Everything is drawn: blank what lies outside the 80 x 25 screen too.
        out.insert(sizeof kSyncBegin - 1, "\x1b[0m\x1b[H\x1b[2J");
    }
    if (!out.empty()) WriteTerminal(out.data(), out.size());
    for (int i = 0; i < kRows * kColumns; ++i) d.shown[i] = cells[i];
    d.shownCursorCol = to.cursorCol;
    d.shownCursorRow = to.cursorRow;
    d.shownCursorVisible = to.cursorVisible;
    d.shownValid = true;
    d.lastFlushUs = NowUs();
}

void MaybePresentFrame() {
    MachineState& m = Machine();
    if (m.settings.headless || m.settings.plainOutput) return;
    if (NowUs() - m.display.lastFlushUs >= kMinFlushIntervalUs) PresentFrame();
}

}  // namespace pc
