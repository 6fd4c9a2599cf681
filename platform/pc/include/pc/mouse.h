// The mouse driver (interrupt 33h) over terminal mouse reports.
// Driver coordinates are 8 units per cell: x = (column - 1) * 8, y = (row - 1) * 8.
#pragma once

#include <cstdint>

namespace pc {

// Bits of the driver's button state (function 3, BX).
constexpr uint16_t kMouseLeft = 1, kMouseRight = 2, kMouseMiddle = 4;
constexpr uint16_t kMouseButtons = kMouseLeft | kMouseRight | kMouseMiddle;
// Driver units per text cell, both ways.
constexpr int16_t kMouseUnitsPerCell = 8;
// The software text pointer the driver starts with: the cell's character kept, its attribute's
// colours turned round (screen mask, then pointer mask; see MouseDriverTextPointer).
constexpr uint16_t kDefaultScreenMask = 0x77FF, kDefaultPointerMask = 0x7700;
// The terminal's button numbers in its reports: 0 left, 1 middle, 2 right, 3 none (a motion
// report with no button held, or a release that does not say which).
constexpr uint16_t kReportLeft = 0, kReportMiddle = 1, kReportRight = 2, kReportNone = 3;

// Function 0: status -1 (0xFFFF) and 2 buttons when the terminal reports the mouse, else 0.
void MouseDriverReset(int16_t& status, uint16_t& buttons);
void MouseDriverShow();                                           // function 1
void MouseDriverHide();                                           // function 2
void MouseDriverRead(uint16_t& buttons, int16_t& x, int16_t& y);  // function 3
void MouseDriverMoveTo(int16_t x, int16_t y);                     // function 4
void MouseDriverConfineX(int16_t minX, int16_t maxX);             // function 7
void MouseDriverConfineY(int16_t minY, int16_t maxY);             // function 8
// Function 10, the software text pointer: the cell under it shows (cell AND screenMask) XOR
// cursorMask, character in the low byte, attribute in the high byte.
void MouseDriverTextPointer(uint16_t screenMask, uint16_t cursorMask);

// Each SGR report of the terminal, as the BIOS takes it from the input queue (0-based cell, the
// terminal's button number, press or release, motion).
void MouseReport(int16_t col, int16_t row, uint16_t button, bool press, bool motion);

// Tests: a headless machine with a mouse, and reports injected as if the terminal had sent them.
void MouseAttachHeadless();

// The presenter asks where to draw the software pointer: false when hidden.
bool MousePointerCell(int& col, int& row, uint16_t& screenMask, uint16_t& cursorMask);

}  // namespace pc
