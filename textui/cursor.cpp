/*
 * Saves, moves, hides and restores the text cursor through BIOS calls, keeping no copy of its
 * state here.
 */
#include "textui/cursor.h"

#include "pc/bios.h"

namespace textui {

CursorState SaveCursor() {
    CursorState cursor;
    pc::BiosGetCursorPos(cursor.col, cursor.row);
    cursor.shape = pc::BiosGetCursorShape();
    return cursor;
}

void RestoreCursor(const CursorState& cursor) {
    pc::BiosSetCursorPos(cursor.col, cursor.row);
    pc::BiosSetCursorShape(cursor.shape);
}

uint16_t HiddenShape(uint16_t shape) {
    // Clearing the control bits first keeps old ones from mixing with the off value.
    return uint16_t((shape & ~pc::kCursorControl) | pc::kCursorOff);
}

void HideCursor() {
    pc::BiosSetCursorShape(HiddenShape(pc::BiosGetCursorShape()));
}

void ShowStandardCursor() {
    pc::BiosSetCursorShape(pc::kCursorShapeColour);
}

void PutCursor(int col, int row, int screenColumns, int screenRows) {
    // Tested before the casts, since column 257 would otherwise wrap to 0.
    if (col < 1 || row < 1 || col > screenColumns || row > screenRows) return;
    pc::BiosSetCursorPos(uint8_t(col - 1), uint8_t(row - 1));
}

}  // namespace textui
