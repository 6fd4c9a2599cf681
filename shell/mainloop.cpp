// The main loop: draw the menu in front, poll keys, Shift and mouse, react, until the last menu is
// left; and the ordinary end.
#include "console/console.h"
#include "pc/bios.h"
#include "pc/keycodes.h"
#include "pc/mouse.h"
#include "pc/ports.h"
#include "screen/mouse.h"
#include "shell/menus.h"
#include "shell/shell.h"

namespace {

struct Pointer {
    uint16_t buttons = 0;
    int16_t y = 0;
};

Pointer ReadPointer() {
    Pointer p;
    int16_t x = 0;
    MouseRead(p.buttons, x, p.y);
    return p;
}

// One poll: true when a key waits, a button is down or the pointer left the reference row.
bool Poll(Pointer& pointer) {
    CursorVisible(false);
    bool shift = ShiftHeld();
    if (shift != Shell().shiftShown) DrawStatusLines(shift);
    MenuCorners c = MenuWindowCorners(Stack().displayLevel);
    SetTextRegion(c.left + 1, c.top + 1, c.right, c.bottom);
    GotoXY(9, Menu().bar + 1);  // the hidden cursor on the bar's title, for screen readers
    if (Shell().mousePresent) {
        pointer = ReadPointer();
    } else {
        pointer = Pointer{0, Shell().referenceY};
    }
    return KeyWaiting() || pointer.buttons != 0 || pointer.y != Shell().referenceY;
}

}  // namespace

bool ShiftHeld() {
    return (pc::BiosShiftFlags() & pc::kShiftKeys) != 0;
}

bool MainLoop(bool untilIdle) {
    ShellState& shell = Shell();
    while (Stack().level != 0) {
        if (shell.redraw) {
            Stack().displayLevel = Stack().level;
            DrawMenu(Stack().level);
            shell.redraw = false;
        }
        if (shell.mousePresent && !shell.passOpen) {
            // The reference is taken with all buttons up; a held button (both, or the middle
            // one) is waited out here.
            Pointer p = ReadPointer();
            while (p.buttons != 0) {
                if (untilIdle) return false;
                p = ReadPointer();
            }
            shell.referenceY = p.y;
        }
        Pointer pointer;
        while (!Poll(pointer)) {
            if (untilIdle) {
                shell.passOpen = true;  // the next call goes on polling against this reference
                return false;
            }
        }
        shell.passOpen = false;
        if (KeyWaiting()) {
            Dispatch(ReadKeyChar());
        } else if (pointer.buttons == pc::kMouseLeft) {
            Dispatch(pc::kCharEnter);
        } else if (pointer.buttons == pc::kMouseRight) {
            Dispatch(pc::kCharEsc);
        } else if (pointer.buttons == 0) {
            MoveBar(pointer.y < shell.referenceY ? -1 : 1);
        }
    }
    return true;
}

int EndShell() {
    CursorVisible(true);
    SetColours(0, 15);
    SetTextRegion(1, 1, 80, 25);
    pc::WritePort(pc::kPortBorder, 0);
    ClearRegion();
    return 0;
}

int RunShell(int count, std::string_view argument1, std::string_view argument2) {
    StartShell(count, argument1, argument2);
    MainLoop(false);
    return EndShell();
}
