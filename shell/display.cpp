// What the shell puts on the screen: title line, status lines, menu windows and their entries.
#include <string>

#include "common/fields.h"
#include "common/shortstr.h"
#include "console/console.h"
#include "screen/mouse.h"
#include "screen/windows.h"
#include "shell/locked.h"
#include "shell/menus.h"
#include "shell/shell.h"

namespace {

constexpr std::string_view kProductName = "Tavren Menus";
constexpr std::string_view kVersion = "Version 2.03";
// The owner caption fills columns 12 to 33 and leads into the product name at column 34; the
// credit caption follows the product name and must end before the version at column 69.
constexpr std::string_view kOwnerCaption = "Program menus for DOS ";
constexpr std::string_view kCreditCaption = " - the menu shell";
static_assert(kOwnerCaption.size() == 22);
static_assert(34 + kProductName.size() + kCreditCaption.size() <= 69);

constexpr int kShownTitle = 26;  // item titles are cut to this many characters
constexpr int kMenuWidth = 37;
// The window title with its blank on each side stays between the corners of the frame.
constexpr size_t kShownMenuTitle = kMenuWidth - 2 - 2;

void WriteCaption(int col, int row, std::string_view text) {
    GotoXY(col, row);
    WriteText(text);
}

// Row 25: the editor's four commands under their Shift keys.
void DrawEditorKeys(uint8_t shiftName, uint8_t shiftText) {
    struct Label {
        int col;
        std::string_view text;
    };
    static constexpr Label labels[] = {{1, "-Change title"}, {25, "-Delete"}, {45, "-Edit"}, {63, "-Insert"}};
    for (int i = 0; i < 4; ++i) {
        TextColor(shiftName);
        GotoXY(labels[i].col, 25);
        WriteText("Shift/F");
        WriteChar(uint8_t('1' + i));
        TextColor(shiftText);
        WriteText(labels[i].text);
    }
}

}  // namespace

uint8_t LevelBackground(int displayLevel) {
    return displayLevel == 2 ? 6 : 1;
}

void UseMonochromeColours() {
    Shell().mono = true;
    Shell().colours = MenuColours{7, 15, 7, 0, 0};
}

void DrawTitleLine() {
    SetTextRegion(1, 1, 80, 25);
    SetTextAttr(0x4F);
    GotoXY(1, 1);
    ClearToEndOfRow();
    WriteCaption(34, 1, kProductName);
    SetTextAttr(0x40);
    WriteText(kCreditCaption);
    WriteCaption(12, 1, kOwnerCaption);
    WriteCaption(69, 1, kVersion);
}

void DrawStatusLines(bool shiftHeld) {
    uint8_t keyName = shiftHeld ? 6 : 14;
    uint8_t keyText = shiftHeld ? 7 : 15;
    uint8_t shiftName = shiftHeld ? 14 : 6;
    uint8_t shiftText = shiftHeld ? 15 : 7;

    SetTextRegion(1, 1, 80, 25);
    TextBackground(1);
    GotoXY(1, 24);
    TextColor(keyName);
    WriteText("      \x18\x19");
    TextColor(keyText);
    WriteText(" Move bar            ");
    TextColor(keyName);
    WriteText("\x11\xC4\xD9");
    TextColor(keyText);
    WriteText(" Select            ");
    TextColor(shiftName);
    WriteText("?");
    TextColor(shiftText);
    WriteText(" Help");
    ClearToEndOfRow();

    GotoXY(1, 25);
    ClearToEndOfRow();
    // Locked menus have no editor: the row names no keys that would only beep. Row 24 already
    // names every key that works there, so the row stays blank rather than tell of the lock.
    if (!MenusAreLocked()) DrawEditorKeys(shiftName, shiftText);
    Shell().shiftShown = shiftHeld;
}

void DrawMenu(int displayLevel) {
    MenuCorners c = MenuWindowCorners(displayLevel);
    LoadMenu(displayLevel);
    OpenWindow(int16_t(c.top), int16_t(c.left), 14, kMenuWidth, MakeAttr(15, LevelBackground(displayLevel)),
               2, 1, 1);
    ShortString<82> title(" ");
    title.Append(Stack().title[displayLevel].View().substr(0, kShownMenuTitle));
    title.Append(" ");
    WindowTitle(2, title.View());
    MenuTable& menu = Menu();
    menu.bar = 1;
    for (int i = 1; i <= menu.count; ++i) {
        GotoXY(2, i + 1);
        SetColours(7, 0);
        if (i == menu.count) {
            WriteText("Esc");
        } else {
            WriteText("F");
            WriteText(std::to_string(i));
        }
        DrawEntry(i);
    }
    if (Shell().mousePresent) MouseMoveTo(1, int16_t((c.top - 1) * 8));
}

void DrawEntry(int entry) {
    const MenuTable& menu = Menu();
    if (entry < 1 || entry > menu.count) return;
    const MenuColours& colours = Shell().colours;
    ShortString<255> text = ItemTitle(entry).View();
    while (int(text.Length()) < menu.longestTitle && text.Length() < text.MaxLength()) text.Append(' ');
    text.Truncate(kShownTitle);

    bool onBar = entry == menu.bar;
    uint8_t background = onBar ? colours.barBackground : LevelBackground(Stack().displayLevel);
    GotoXY(8, entry + 1);
    SetColours(background, onBar ? colours.barText : colours.itemText);
    WriteChar(onBar ? 16 : ' ');
    WriteText(text.View());

    // A hot letter behind the 26 shown characters is not drawn: its cell would lie behind the cut
    // text (or on the frame). The letter still selects the entry from the keyboard.
    int p = menu.entry[entry].hotPosition;
    if (p != 0 && p <= kShownTitle) {
        GotoXY(p + 8, entry + 1);
        SetColours(background, onBar ? colours.barHotLetter : colours.hotLetter);
        WriteChar(uint8_t(UpperAscii(menu.entry[entry].hotLetter)));
    }
}
