// The mouse driver (interrupt 33h) over terminal mouse reports.
// Driver coordinates are 8 units per cell: x = (column - 1) * 8, y = (row - 1) * 8.
#pragma once

#include <cstdint>

namespace pc {

// Function 0: status -1 (0xFFFF) and 2 buttons when the terminal reports the mouse, else 0.
void MouseDriverReset(int16_t& status, uint16_t& buttons);
void MouseDriverShow();                                                 // function 1
void MouseDriverHide();                                                 // function 2
void MouseDriverRead(uint16_t& buttons, int16_t& x, int16_t& y);        // function 3
void MouseDriverMoveTo(int16_t x, int16_t y);                           // function 4
void MouseDriverConfineX(int16_t minX, int16_t maxX);                   // function 7
void MouseDriverConfineY(int16_t minY, int16_t maxY);                   // function 8
void MouseDriverTextPointer(uint16_t screenMask, uint16_t cursorMask);  // function 10, software

// Called by the input pump for each SGR report (0-based cell, xterm button code, press/release).
void MouseReport(int16_t col, int16_t row, uint16_t button, bool press, bool motion);

// Tests: a headless machine with a mouse, and reports injected as if the terminal had sent them.
void MouseAttachHeadless();

// The presenter asks where to draw the software pointer: false when hidden.
bool MousePointerCell(int& col, int& row, uint16_t& screenMask, uint16_t& cursorMask);

}  // namespace pc
