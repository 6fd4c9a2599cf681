// The one window stack: each window saves the cells it covers (its shadow's too) in a block of
// the program's heap, draws itself, and puts them back when it is closed; windows close in the
// reverse order of opening. The frame is data (eight characters), so each face brings its own
// styles, attributes and pacing; what a face refuses (too many windows, too little heap) it
// decides before it pushes.
#pragma once

#include <cstddef>
#include <cstdint>

#include "textui/cells.h"

namespace textui {

// The eight characters of a frame: top-left corner, top edge, top-right corner, left edge, right
// edge, bottom-left corner, bottom edge, bottom-right corner (code page 437).
struct Frame {
    uint8_t chars[8];
};
// The frame styles of the screen services (1 single, 2 double, 3 double sides, 4 double top and
// bottom, 5 double with a pointer in the corner); style 0 is eight blanks.
inline constexpr Frame kFrameStyles[6] = {
    {{0x20, 0x20, 0x20, 0x20, 0x20, 0x20, 0x20, 0x20}}, {{0xDA, 0xC4, 0xBF, 0xB3, 0xB3, 0xC0, 0xC4, 0xD9}},
    {{0xC9, 0xCD, 0xBB, 0xBA, 0xBA, 0xC8, 0xCD, 0xBC}}, {{0xD6, 0xC4, 0xB7, 0xBA, 0xBA, 0xD3, 0xC4, 0xBD}},
    {{0xD5, 0xCD, 0xB8, 0xB3, 0xB3, 0xD4, 0xCD, 0xBE}}, {{0x11, 0xCD, 0xBB, 0xBA, 0xBA, 0xC8, 0xCD, 0xBC}},
};
inline constexpr const Frame& kFrameDoubleTopAndBottom = kFrameStyles[4];

// Where a window's shadow falls: two columns beside it and the row below it, black on black.
enum class Shadow : uint8_t { None, Left, Right };

// Which page a window's cells are on: the one the BIOS reports at each step, or a fixed one.
enum class PageRule : uint8_t { Bios, Fixed };

struct WindowRecord {
    int16_t top = 1, left = 1, height = 25, width = 80;  // its cells, the frame included
    uint16_t attribute = 0x07;  // the inside (and the screen services' titles; low byte)
    uint8_t frameAttr = 0x07;
    bool framed = false;  // without a frame the whole window is filled
    Frame frame = kFrameStyles[0];
    Shadow shadow = Shadow::None;
    bool grow = false;  // it opened with the grow effect
    Pacing pacing = Pacing::None;
    PageRule pageRule = PageRule::Bios;
    Page page;  // with PageRule::Fixed
    // The cursor inside this window's text region, kept when a window opens above it.
    uint8_t cursorColumn = 1, cursorRow = 1;
};

// Room for the whole screen (record 0, never closed) and 30 windows above it.
constexpr int kWindowRecords = 31;

// Closes every open window's record without drawing (their blocks are released) and makes
// `screen` record 0.
void ResetWindows(const WindowRecord& screen);
int WindowCount();          // windows open above record 0
WindowRecord& TopWindow();  // record 0 when none is open

// The bytes of the cells a window covers, its shadow's included.
size_t CoveredBytes(const WindowRecord& w);
// Saves what the window covers (from the heap; the caller made sure there is room) and pushes it;
// false when the stack is full. Nothing is drawn.
bool PushWindow(const WindowRecord& w);
// The window drawn as its record says: the grow effect or its frame and inside, then its shadow.
void DrawWindow(const WindowRecord& w);
// Puts back what the top window covers, releases its block and pops it; false when none is open.
bool PopWindow();

// A frame and its inside: nothing when lower or narrower than 2 cells; without a frame the whole
// rectangle in the inside attribute.
void DrawFrame(const Page& page, const Rect& rect, bool framed, const Frame& frame, uint8_t frameAttr,
               uint8_t insideAttr, Pacing pacing);

// For tests: the frames drawn since ResetWindows (grow steps included), oldest first; the first
// 64 are kept.
constexpr int kFrameLogSize = 64;
int FramesLogged();
Rect FrameLogged(int index);

}  // namespace textui
