// The toolkit's windows: a rectangle of the screen that saves what it covers, draws an optional
// frame with a centred title and a cleared inside, and puts the screen back when it closes.
//
// The save buffers come from the program's heap, so a window that does not fit is refused (false)
// instead of stopping the program. Attributes go through the monochrome mapping of the black-and-
// white modes (WindowAttr).
#pragma once

#include <cstdint>
#include <string_view>

namespace tk {

struct WindowColours {
    uint8_t text = 0x07;   // the inside
    uint8_t frame = 0x07;  // the frame
    uint8_t title = 0x07;  // the title in the top frame line
};

constexpr int kMaxWindows = 8;

// Corners are screen cells from 1, inclusive. A framed window needs at least 3 x 3 cells, any
// window must lie on the screen. The frame is drawn with the double-lined top and bottom corners
// (D5h B8h D4h BEh), double horizontal lines (CDh) and single sides (B3h).
bool OpenWindow(int left, int top, int right, int bottom, bool framed, const WindowColours& colours,
                std::string_view title);
// Closes the window opened last; nothing when none is open.
void CloseWindow();
int WindowCount();
// The heap bytes a window of that size takes, for callers that size other blocks around it.
long WindowBytes(int left, int top, int right, int bottom);

}  // namespace tk
