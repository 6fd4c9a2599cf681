// Mouse and cursor operations: thin calls to the mouse driver and the BIOS cursor services.
#pragma once

#include <cstdint>

namespace screen {

void MouseReset(int16_t& status, uint16_t& buttons);
void MouseRead(uint16_t& buttons, int16_t& x, int16_t& y);
void MouseMoveTo(int16_t x, int16_t y);
void SetColours(uint8_t background, uint8_t foreground);
void CursorVisible(bool on);

}  // namespace screen
