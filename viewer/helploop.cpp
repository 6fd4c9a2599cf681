// Start-up, the paging loop and the way out.
#include "console/console.h"
#include "pc/bios.h"
#include "pc/keycodes.h"
#include "pc/mouse.h"
#include "program/program.h"
#include "screen/mouse.h"
#include "textui/cursor.h"
#include "viewer/viewer.h"

namespace {

constexpr uint8_t kCtrlB = 2;  // quits as the right button does (its state is 2 too)

uint16_t ReadButtons() {
    uint16_t buttons = 0;
    int16_t x = 0, y = 0;
    MouseRead(buttons, x, y);
    return buttons;
}

enum class Wait { Key, RightButton, Idle };

// Waits until a key can be read or the right button alone is down. While another button state is
// held (left, middle, both), it stands in place of a key: keys wait in the buffer and nothing is
// read until it changes. The page drawn again for such a state would look the same, so only the
// mouse is looked at meanwhile, and its read gives up the processor while nothing happens.
Wait WaitForEvent(bool untilIdle) {
    const ViewerState& v = Viewer();
    for (;;) {
        uint16_t buttons = v.mousePresent ? ReadButtons() : 0;
        if (buttons == pc::kMouseRight) return Wait::RightButton;
        if (buttons == 0 && KeyWaiting()) return Wait::Key;
        if (untilIdle) return Wait::Idle;
    }
}

void PageUp() {
    ViewerState& v = Viewer();
    if (v.top != 1) v.top = int16_t(v.top - kHelpPageLines);
}

void PageDown() {
    ViewerState& v = Viewer();
    if (v.top + kHelpPageLines < v.store.lineCount) v.top = int16_t(v.top + kHelpPageLines);
}

}  // namespace

bool StartViewer() {
    ViewerState& v = Viewer();
    if (v.handle < 0) OpenHelpText();
    int16_t status = 0;
    uint16_t buttons = 0;
    MouseReset(status, buttons);
    v.mousePresent = status == -1;
    v.top = 1;
    v.cursor = textui::SaveCursor();
    CursorVisible(false);
    return DrawHelpBox();
}

bool HelpLoop(bool untilIdle) {
    for (;;) {
        ShowHelpPage();
        Wait event = WaitForEvent(untilIdle);
        if (event == Wait::Idle) return false;
        if (event == Wait::RightButton) return true;
        uint8_t c = ReadKeyChar();
        if (c == pc::kCharEsc || c == kCtrlB) return true;
        if (c != 0) continue;  // any other key only draws the page again
        uint8_t scan = ReadKeyChar();
        if (scan == pc::kScanUp || scan == pc::kScanPgUp) {
            PageUp();
        } else if (scan == pc::kScanDown || scan == pc::kScanPgDn) {
            PageDown();
        }
    }
}

void QuitHelp() {
    RestoreHelpBox();
    // The cursor is the machine's too: the caller finds it where it was.
    const ViewerState& v = Viewer();
    textui::RestoreCursor(v.cursor);
    // The right button that closed the help is let go before the caller looks at the mouse, so
    // it does not reach it as an Esc of its own. (A key ends the wait too: it is thrown away
    // below, and a terminal that hung up reads as keys.)
    if (v.mousePresent) {
        while (ReadButtons() != 0 && !KeyWaiting()) {
        }
    }
    while (KeyWaiting()) ReadKeyChar();
}
