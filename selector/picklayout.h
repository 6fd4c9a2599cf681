// The pick list's layout and bar movement, apart from any drawing: items run down the columns,
// all columns scroll together, and the bar moves by the commands of the pick keys. Numbers are
// 16-bit unsigned, as the list keeps them; a row that would go below 1 wraps around and is then
// brought back into range by BringIntoRange, which is what the moves rely on.
#pragma once

#include <cstdint>

namespace selector {

struct PickGeometry {
    uint16_t count = 0;       // items
    uint16_t columns = 0;     // C
    uint16_t innerWidth = 0;  // inside the frame
    uint16_t innerRows = 0;
    uint16_t width = 0;    // W: the width of a list column
    uint16_t rows = 0;     // R: rows per column
    uint16_t visible = 0;  // V: rows shown
    bool wrap = false;     // every row fits: moving past either end wraps around
};

// False when nothing can be shown: no items, no columns, a column narrower than one cell or no
// row inside.
bool MakePickGeometry(uint16_t count, uint16_t columns, int innerWidth, int innerRows, PickGeometry& g);

struct PickPosition {
    uint16_t choice = 1;  // the item under the bar
    uint16_t row = 1;     // the window row it shows on (1 to V)
    uint16_t first = 1;   // F: the first visible row of every column
};

// k: the row of an item within its column.
uint16_t RowInColumn(const PickGeometry& g, uint16_t item);
// The row brought into range for the choice, and F from it.
void BringIntoRange(const PickGeometry& g, PickPosition& p);
// Up, Down, Page up, Page down, Left, Right, Home and End; `wrap` allows wrapping around (the
// list passes g.wrap, the scroll bar's arrows false). Other commands change nothing.
void MovePick(const PickGeometry& g, PickPosition& p, uint8_t command, bool wrap);

// The scroll bar's slider row for row k of a column, between the inner top and bottom rows.
int SliderRow(const PickGeometry& g, uint16_t k, int innerTop, int innerBottom);
// A click on the scroll bar between its arrows, at screen row y: the proportional jump.
void JumpTo(const PickGeometry& g, PickPosition& p, int y, int innerTop, int innerBottom);

// A click in the inside of the list at inner column x and inner row y (from 1).
enum class PickClick : uint8_t { Ignored, Moved, Selected };
PickClick ClickItem(const PickGeometry& g, PickPosition& p, int x, int y);

}  // namespace selector
