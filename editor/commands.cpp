// The editor entry and its four commands.
//
// Decisions the menu format leaves to the editor: an insert into a menu that shows 10 items is
// refused with a beep, so no item is ever pushed out of sight; a file that is there but cannot be
// read, or not to its end (a read error, or more than a menu could be), is not rewritten at all,
// also with a beep.
//
// Nothing is lost to another program that writes the menu file too: a command acts only while the
// file holds what the shell shows (the slot number is the shell's), and the file is replaced only
// while it is still the one that was read. A file that cannot be written is found before any
// dialog opens, and a write that fails all the same leaves the old file and the menus as they were.
#include <string>

#include "console/console.h"
#include "editor/editor.h"
#include "editor/edittext.h"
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
bool LoadMenu(EditorState& e, MenuView& fresh) {
    std::string bytes;
    MenuRead read = ReadMenuFile(e.menuPath.CStr(), bytes, e.stamp);
    ParseMenu(bytes, e.menu);
    MenuViewOfBytes(bytes, fresh);
    return read != MenuRead::Unusable;
}

// Why the menu file cannot be written, for the message box.
String80 WriteProblem(int error, const String255& path) {
    std::string_view what = "Menu not saved, write error";
    uint8_t attr = 0;
    switch (error) {
        case pc::kErrAccessDenied:
            what = pc::GetFileAttr(path.CStr(), attr) == pc::kErrNone && (attr & pc::kAttrReadOnly)
                       ? "Menu file is read-only"
                       : "Menu file cannot be written";
            break;
        case pc::kErrCannotMake:
            what = "Menu directory is read-only";
            break;
        case pc::kErrPathNotFound:
            what = "Menu directory not found";
            break;
        case pc::kErrDiskFull:
            what = "Disk full, menu not saved";
            break;
        default:
            break;
    }
    String80 message(what);
    message += " - '";
    message += path.View();
    message += "'!";
    return message;
}

void ChangeTitle(EditorState& e) {
    ShowHelpLine("Enter or modify the menu title.");
    OpenDialog(5, 25);
    WriteInDialog(2, 3, "Title:", kBlackOnBlue);
    FieldText title = LoadFieldText(ScreenTitle(e.menu).View());
    int16_t key = 0;
    EditField(title, kTitleColumn, kTitleRow, kTitleWidth, false, key);
    if (e.changed) SetTitle(e.menu, EditedBytes(e.menu.title, title, e.menu.encoding));
}

void DeleteItem(EditorState& e) {
    ShowHelpLine("You are about to delete an item from the menu.");
    OpenDialog(4, 23);
    WriteInDialog(2, 2, "Do you want to delete", kWhiteOnBlue);
    WriteInDialog(2, 3, "this item? (", kWhiteOnBlue);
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
    if (!RunItemForm(line, e.menu.encoding) || !e.changed) return;
    if (insert) {
        InsertSlot(e.menu, e.slot, line);
    } else {
        ReplaceSlot(e.menu, e.slot, line);
    }
}

// The menu file is written; false when it was not. A failure leaves no new empty menu behind.
// Another program's write since the file was read is no failure to report: the shell shows the
// menu as that program left it.
bool Save(EditorState& e, bool& redraw) {
    int error = WriteMenuFile(e.menuPath.CStr(), MenuBytes(e.menu), e.stamp);
    if (error == pc::kErrNone) return true;
    if (!e.newMenu.Empty()) pc::FileDelete(e.newMenu.CStr());
    if (error == pc::kErrChangedMeanwhile) {
        Beep();
        redraw = true;
    } else {
        e.problem = WriteProblem(error, e.menuPath);
    }
    return false;
}

void RunCommand(EditorState& e) {
    switch (e.command) {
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
}

}  // namespace

void EditMenu(char command, const String255& menuPath, int16_t slot, const MenuView& shown, bool& changed,
              String80& message) {
    changed = false;
    message = String80();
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
    e.problem = String80();

    CursorVisible(false);
    MenuView fresh;
    bool readable = LoadMenu(e, fresh);
    DrawKeyLine();
    e.helpFile = "TAVED";
    e.helpFile += command;
    e.helpFile += ".HLP";

    bool redraw = false;
    int writable = pc::CanReplaceTextFile(menuPath.CStr());
    if (writable != pc::kErrNone) {
        e.problem = WriteProblem(writable, menuPath);
    } else if (!readable || (command == '4' && e.menu.count >= kSlots)) {
        Beep();
    } else if (!SameView(shown, fresh)) {
        // Another program changed the menu since the shell drew it: show it as it is now.
        Beep();
        redraw = true;
    } else {
        RunCommand(e);
        bool written = e.changed && e.problem.Empty() && Save(e, redraw);
        RemoveWindow();
        redraw = redraw || written;
    }
    changed = redraw;
    message = e.problem;
    if (e.mouseInUse) WaitForMouseRelease();
}
