// Start-up, the paging loop and the way out.
#include "console/console.h"
#include "pc/bios.h"
#include "pc/keycodes.h"
#include "pc/mouse.h"
#include "program/program.h"
#include "screen/mouse.h"
#include "textui/cursor.h"
#include "viewer/pager.h"
#include "viewer/viewer.h"

namespace {

constexpr uint8_t kCtrlB = 2;  // quits as the right button does (its state is 2 too)

// What the viewer shows when it was given no file and standard input is the terminal itself:
// there is no text to read, only keys.
constexpr char kViewerUsage[] =
    "tavview (TAVREN.OV3) shows a text a page at a time.\n"
    "\n"
    "  tavview FILE          shows FILE\n"
    "  COMMAND | tavview     shows what COMMAND writes, as it comes\n"
    "\n"
    "A help file (a name ending in .HLP) is shown in the help box of the menus.\n"
    "\n"
    "Keys: Up and Down move a line, PgUp and PgDn (or Space and b) a page,\n"
    "Home and End go to the start and the end, Left and Right scroll sideways,\n"
    "/ searches forward for a text, n finds the next match, q or Esc quits.\n";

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

void StartViewer() {
    OpenHelpText();
    ViewerState& v = Viewer();
    int16_t status = 0;
    uint16_t buttons = 0;
    MouseReset(status, buttons);
    v.mousePresent = status == -1;
    v.top = 1;
    v.cursor = textui::SaveCursor();
    CursorVisible(false);
    DrawHelpBox();
    if (LoadHelpText()) ShowHelpTitles();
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

int RunViewer() {
    InitConsole();
    if (pc::ParamCount() >= 1 && IsHelpFileName(pc::ParamStr(1))) {
        StartViewer();
        HelpLoop(false);
        QuitHelp();
        return 0;
    }
    if (pc::ParamCount() >= 1) {
        StartPagerFile(ViewerHostArgument(), pc::ParamStr(1));
    } else if (pc::StandardInputIsTerminal()) {
        StartPagerText("tavview", kViewerUsage);
    } else {
        StartPagerStream("(standard input)");
    }
    return RunPager();
}
