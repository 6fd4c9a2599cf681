// Video memory presented to the terminal.
#pragma once

#include <cstdint>
#include <string>

namespace pc {

// Flush point: writes to the terminal only the cells (and cursor) that differ from the frame it
// shows now, as one write in synchronized-output mode. Called on every wait for input, sleep,
// child start and program end; `force` redraws everything. Headless machines draw nothing.
void PresentFrame(bool force = false);

// Called by writers that do not wait (teletype output, block moves): presents at most 60 times a
// second so that progress is seen as it happens.
void MaybePresentFrame();

// The terminal bytes that turn `from` into `to` (cells of 80 x 25), for the presenter and tests.
// colourDepth 16, 256 or 24. Cursor: 0-based column/row, hidden when visible is false.
struct Frame {
    const uint16_t* cells;
    int cursorCol, cursorRow;
    bool cursorVisible;
};
std::string RenderDiff(const uint16_t* shown, bool shownValid, const Frame& to, int colourDepth, bool mono);
// The same with the shown cursor known too (nullptr: nothing is known, draw everything), so that
// an unchanged frame costs no bytes at all: the result is then empty. Otherwise it is one string
// wrapped in synchronized-output mode.
std::string RenderFrameDiff(const Frame* shown, const Frame& to, int colourDepth, bool mono);

// Synchronized output around every frame; the presenter puts a screen clear right behind the
// opening sequence when it redraws everything.
inline constexpr const char kSyncBegin[] = "\x1b[?2026h";
inline constexpr const char kSyncEnd[] = "\x1b[?2026l";

// DOS colour numbers run blue-green-red, the terminal's (ANSI) red-green-blue: the two differ in
// the red and blue bits, the intensity bit is the same, and the map is its own inverse.
constexpr uint8_t AnsiColourOfDos(uint8_t colour) {
    return uint8_t((colour & 0x0A) | (colour & 0x01) << 2 | (colour & 0x04) >> 2);
}
constexpr uint8_t DosColourOfAnsi(uint8_t colour) {
    return AnsiColourOfDos(colour);
}

// The colour adapter's palette as the monitor shows it (DOS colour 0-15 to red, green, blue).
void CgaColour(uint8_t colour, uint8_t& red, uint8_t& green, uint8_t& blue);
// The DOS colour nearest to a terminal colour.
uint8_t NearestCgaColour(uint8_t red, uint8_t green, uint8_t blue);

}  // namespace pc
