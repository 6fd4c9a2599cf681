// What each key does in the menus.
//
// Ctrl-C (character 3) and Ctrl-Break (key word 0) do nothing: a user who hits them out of habit
// stays in the menus, which are left with Esc. Ctrl-C is kept out of the hot-letter search so that
// no title holding that control code can be started by it.
#include "common/fields.h"
#include "console/console.h"
#include "screen/windows.h"
#include "shell/launch.h"
#include "shell/menus.h"
#include "shell/shell.h"

namespace {

constexpr uint8_t kCtrlC = 3;

void Extended(uint8_t scan) {
    if (scan == 72) {
        MoveBar(-1);
    } else if (scan == 80) {
        MoveBar(1);
    } else if (scan >= 59 && scan <= 68) {
        int n = scan - 58;
        if (n < Menu().count) LaunchItem(n);
    } else if (scan >= 84 && scan <= 87) {
        EditorCommand(char('1' + (scan - 84)));
    } else if (scan == 17) {
        SoundEffect(1);
    } else if (scan == 31) {
        SoundEffect(2);
    } else if (scan == 48) {
        SoundEffect(3);
    } else if (scan == 22) {
        OpenUtilitiesMenu();  // Alt+U
    }
}

void HotLetter(uint8_t c) {
    char wanted = UpperAscii(char(c));
    const MenuTable& menu = Menu();
    for (int i = 1; i < menu.count; ++i) {
        if (menu.entry[i].hotLetter == wanted) {
            LaunchItem(i);
            return;
        }
    }
}

}  // namespace

void Dispatch(uint8_t c) {
    int before = Stack().level;
    switch (c) {
        case 0:
            Extended(ReadKeyChar());
            break;
        case 27:
        case 'x':
        case 'X':
            GoBack();
            break;
        case '?':
            ShowShellHelp();
            break;
        case 13:
            if (Menu().bar == Menu().count)
                GoBack();
            else
                LaunchItem(Menu().bar);
            break;
        case kCtrlC:
            break;
        default:
            HotLetter(c);
            break;
    }
    int after = Stack().level;
    if (after < before)
        RemoveWindow();
    else if (after > before)
        Shell().redraw = true;
}

void MoveBar(int step) {
    MenuTable& menu = Menu();
    int target = menu.bar + step;
    if (target < 1 || target > menu.count) return;
    int left = menu.bar;
    menu.bar = target;
    DrawEntry(left);
    DrawEntry(target);
}

void EditorCommand(char command) {
    const MenuTable& menu = Menu();
    if ((command == '2' || command == '3') && menu.bar == menu.count) return;
    bool changed = EditMenu(command, Stack().fileName[Stack().level], menu.bar);
    DrawStatusLines(ShiftHeld());
    if (changed) {
        RemoveWindow();
        Shell().redraw = true;
    }
}
