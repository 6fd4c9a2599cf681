// The editor entry and its four commands.
//
// Decisions the menu format leaves to the editor: an insert into a menu that shows 10 items is
// refused with a beep, so no item is ever pushed out of sight; a file that cannot be read to its
// end (a read error, or more than a menu could be) is not rewritten at all, also with a beep.
#include <string>

#include "console/console.h"
#include "editor/editor.h"
#include "editor/fieldedit.h"
#include "editor/itemform.h"
#include "editor/menufile.h"
#include "editor/menuio.h"
#include "editor/screen.h"
#include "editor/state.h"
#include "screen/mouse.h"
#include "screen/windows.h"

namespace {

constexpr int16_t kTitleColumn = 9;
constexpr uint8_t kTitleRow = 3;
constexpr int16_t kTitleWidth = 16;

void WaitForMouseRelease() {
    uint16_t buttons = 0;
    int16_t x = 0, y = 0;
    do MouseRead(buttons, x, y);
    while (buttons != 0);
}

// Gives false when the file must not be rewritten.
bool LoadMenu(EditorState& e) {
    std::string bytes;
    MenuRead read = ReadMenuFile(e.menuPath.CStr(), bytes);
    ParseMenu(bytes, e.menu);
    return read != MenuRead::Unusable;
}

void ChangeTitle(EditorState& e) {
    ShowHelpLine("Enter or modify the menu title.");
    OpenDialog(5, 25);
    WriteAt(2, 3, "Title:", kBlackOnBlue);
    String255 title = MenuTitle(e.menu);
    int16_t key = 0;
    EditField(title, kTitleColumn, kTitleRow, kTitleWidth, false, key);
    if (e.changed) e.menu.title = title.Str();
}

void DeleteItem(EditorState& e) {
    ShowHelpLine("You are about to delete an item from the menu.");
    OpenDialog(4, 23);
    WriteAt(2, 2, "Do you want to delete", kWhiteOnBlue);
    WriteAt(2, 3, "this item? (", kWhiteOnBlue);
    SetTextAttr(kYellowOnBlue);
    WriteText("Y / N");
    SetTextAttr(kWhiteOnBlue);
    WriteText(")");
    uint8_t c = ReadKeyChar();
    if (c == 'Y' || c == 'y') {
        DeleteSlot(e.menu, e.slot);
        e.changed = true;
        return;
    }
    while (KeyWaiting()) ReadKeyChar();
}

void EditItem(EditorState& e, bool insert) {
    std::string line;
    if (!insert && e.slot >= 1 && e.slot <= e.menu.count) line = e.menu.slot[e.slot].line;
    if (!RunItemForm(line) || !e.changed) return;
    if (insert) {
        InsertSlot(e.menu, e.slot, line);
    } else {
        ReplaceSlot(e.menu, e.slot, line);
    }
}

// Whether the command can run on this menu at all; a refusal beeps and opens no dialog.
bool Possible(const EditorState& e, bool readable) {
    if (!readable) return false;
    if (e.command == '4' && e.menu.count >= kSlots) return false;
    return true;
}

}  // namespace

void EditMenu(char command, const String255& menuPath, int16_t slot, bool& changed) {
    changed = false;
    if (command < '1' || command > '4') return;
    EditorState& e = Editor();
    int16_t status = 0;
    uint16_t buttons = 0;
    MouseReset(status, buttons);
    if (status == -1) {
        e.mouseInUse = true;
        WaitForMouseRelease();
    }
    e.changed = false;
    e.command = command;
    e.slot = slot;
    e.menuPath = menuPath;
    e.newMenu = String255();

    CursorVisible(false);
    bool readable = LoadMenu(e);
    DrawKeyLine();
    e.helpFile = "TAVED";
    e.helpFile += command;
    e.helpFile += ".HLP";

    if (Possible(e, readable)) {
        switch (command) {
            case '1':
                ChangeTitle(e);
                break;
            case '2':
                DeleteItem(e);
                break;
            case '3':
                EditItem(e, false);
                break;
            case '4':
                EditItem(e, true);
                break;
        }
        if (e.changed) WriteMenuFile(e.menuPath.CStr(), MenuBytes(e.menu), e.newMenu.View());
        RemoveWindow();
    } else {
        Beep();
        e.changed = false;
    }
    changed = e.changed;
    if (e.mouseInUse) WaitForMouseRelease();
}
