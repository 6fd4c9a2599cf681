// What each key does in the menus.
//
// Ctrl-C (character 3) and Ctrl-Break (key word 0) do nothing: a user who hits them out of habit
// stays in the menus, which are left with Esc. Ctrl-C is kept out of the hot-letter search so that
// no title holding that control code can be started by it.
//
// Alt+F1 to Alt+F4 are the editor commands too, for terminals that send no Shift+F1 to Shift+F4.
#include "common/fields.h"
#include "console/console.h"
#include "editor/editor.h"
#include "editor/fieldedit.h"
#include "pc/keycodes.h"
#include "screen/windows.h"
#include "shell/launch.h"
#include "shell/locked.h"
#include "shell/menus.h"
#include "shell/shell.h"

namespace shell {

namespace {

constexpr uint8_t kScanAltF4 = pc::kScanAltF1 + 3;

void Extended(uint8_t scan) {
    if (scan == pc::kScanUp) {
        MoveBar(-1);
    } else if (scan == pc::kScanDown) {
        MoveBar(1);
    } else if (scan >= pc::kScanF1 && scan <= pc::kScanF10) {
        int n = scan - pc::kScanF1 + 1;
        if (n < Menu().count) LaunchItem(n);
    } else if (scan >= pc::kScanShiftF1 && scan <= pc::kScanShiftF4) {
        EditorCommand(char('1' + (scan - pc::kScanShiftF1)));
    } else if (scan >= pc::kScanAltF1 && scan <= kScanAltF4) {
        EditorCommand(char('1' + (scan - pc::kScanAltF1)));
    } else if (scan == pc::kScanAltW) {
        SoundEffect(1);
    } else if (scan == pc::kScanAltS) {
        SoundEffect(2);
    } else if (scan == pc::kScanAltB) {
        SoundEffect(3);
    } else if (scan == pc::kScanAltU) {
        OpenUtilitiesMenu();
    }
}

void HotLetter(uint8_t c) {
    char wanted = common::UpperAscii(char(c));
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
            Extended(console::ReadKeyChar());
            break;
        case pc::kCharEsc:
        case 'x':
        case 'X':
            GoBack();
            break;
        case '?':
            ShowShellHelp();
            break;
        case pc::kCharEnter:
            if (Menu().bar == Menu().count)
                GoBack();
            else
                LaunchItem(Menu().bar);
            break;
        case pc::kCharCtrlC:
            break;
        default:
            HotLetter(c);
            break;
    }
    int after = Stack().level;
    if (after < before)
        screen::RemoveWindow();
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
    if (MenusAreLocked()) {
        editor::Beep();  // the administrator's menus are not the user's to change
        return;
    }
    const MenuTable& menu = Menu();
    if ((command == '2' || command == '3') && menu.bar == menu.count) return;
    bool changed = false;
    common::String80 message;
    editor::EditMenu(command, Stack().fileName[Stack().level], int16_t(menu.bar), ShownMenu(), changed,
                     message);
    DrawStatusLines(ShiftHeld());
    if (!message.Empty()) MessageBox(message);
    if (changed) {
        screen::RemoveWindow();
        Shell().redraw = true;
    }
}

}  // namespace shell
