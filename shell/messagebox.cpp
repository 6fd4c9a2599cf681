// The message box that reports a failed launch: red box in the middle row, a short tone, Esc.
#include <algorithm>

#include "common/shortstr.h"
#include "console/console.h"
#include "pc/mouse.h"
#include "screen/mouse.h"
#include "screen/windows.h"
#include "shell/shell.h"

namespace {
// The box and its shadow (two columns to its left) must stay on the screen: at most 78 columns
// from column 3. A longer message is cut so that its start and " Press ESC." still show.
constexpr int kMaxWidth = 78;
constexpr int kMinLeft = 3;
constexpr int kFrameRoom = 15;  // two blanks, " Press ESC.", two blanks
}  // namespace

void OpenMessageBox(std::string_view text) {
    std::string_view shown = text.substr(0, std::min<size_t>(text.size(), kMaxWidth - kFrameRoom));
    int width = int(shown.size()) + kFrameRoom;
    int left = std::max(kMinLeft, 40 - width / 2);

    Tone(900);
    OpenWindow(12, int16_t(left), 3, int16_t(width), 0x4F, 0, 1, 0);
    GotoXY(3, 2);
    SetTextAttr(0x4F);
    WriteText(shown);
    SetTextAttr(0x4E);
    WriteText(" Press ESC.");
    Delay(250);
    ToneOff();
}

bool MessageBoxPass() {
    if (KeyWaiting()) {
        uint8_t c = ReadKeyChar();
        if (c == 27) return true;
        // An extended key's scan code is dropped with it, so it cannot count as Esc.
        if (c == 0) ReadKeyChar();
    }
    if (Shell().mousePresent) {
        uint16_t buttons = 0;
        int16_t x = 0, y = 0;
        MouseRead(buttons, x, y);
        if (buttons == pc::kMouseRight) return true;
    }
    return false;
}

void MessageBox(std::string_view text) {
    OpenMessageBox(text);
    while (!MessageBoxPass()) {
    }
    RemoveWindow();
}
