// Mouse and cursor operations: the driver's values pass through the text-screen core's reader
// unchanged.
#include "screen/mouse.h"

#include "console/console.h"
#include "pc/bios.h"
#include "pc/mouse.h"
#include "textui/mouse.h"

namespace {

// CursorVisible turns the off bit of the cursor's start register and the bit below it (bits 4
// and 5 of CH); the scan lines stay as they are.
constexpr uint16_t kCursorVisibilityBits = pc::kCursorOff | 0x1000;

}  // namespace

void MouseReset(int16_t& status, uint16_t& buttons) {
    pc::MouseDriverReset(status, buttons);
}

void MouseRead(uint16_t& buttons, int16_t& x, int16_t& y) {
    const textui::MouseReading r = textui::ReadMouse();
    buttons = r.buttons;
    x = r.x;
    y = r.y;
}

void MouseMoveTo(int16_t x, int16_t y) {
    pc::MouseDriverMoveTo(x, y);
}

// Background first, then foreground; a foreground above 15 is the blinking form of its low four
// bits. The old attribute does not survive either step.
void SetColours(uint8_t background, uint8_t foreground) {
    uint8_t attr = TextAttr();
    attr = uint8_t((attr & 0x8F) | ((background & 7) << 4));
    if (foreground & 0xF0) foreground = uint8_t((foreground & 0x0F) | 0x80);
    attr = uint8_t((attr & 0x70) | foreground);
    SetTextAttr(attr);
}

void CursorVisible(bool on) {
    uint16_t cx = pc::BiosGetCursorShape();
    cx = on ? uint16_t(cx & ~kCursorVisibilityBits) : uint16_t(cx | kCursorVisibilityBits);
    pc::BiosSetCursorShape(cx);
}
