// The text cursor: where it is, its shape, and its hidden form.
//
// The cursor is the machine's (the BIOS data area), so a program that hides or moves it puts it
// back before it ends, and the screen's readers follow it while it stands, hidden, on what is
// selected. Hidden means the shape's control bits at "off" (pc::kCursorOff) with the scan lines
// kept, so that the shape comes back as it was.
#pragma once

#include <cstdint>

namespace textui {

struct CursorState {
    uint8_t col = 0, row = 0;  // 0-based, as the BIOS keeps them
    uint16_t shape = 0;
};
CursorState SaveCursor();
void RestoreCursor(const CursorState& cursor);

// The shape with the cursor switched off, its scan lines kept.
uint16_t HiddenShape(uint16_t shape);
void HideCursor();
// The standard shape of the colour adapter (lines 6 and 7), shown.
void ShowStandardCursor();
// Screen cells from 1; a cell off the screen leaves the cursor where it is.
void PutCursor(int col, int row, int screenColumns, int screenRows);

}  // namespace textui
