/*
 * Draws the editor's key line, help line and dialogs through the console's current text region and
 * attribute. DrawKeyLine leaves both changed, AddMoveBarToKeyLine restores only the region, and
 * ShowHelpLine restores both. The move-bar keys must be added after DrawKeyLine, which clears
 * their row.
 */
#include "editor/screen.h"

#include <string>

#include "console/console.h"
#include "screen/mouse.h"
#include "screen/windows.h"

namespace {

constexpr int kKeyRow = 24;
constexpr int kHelpRow = 25;
constexpr int kKeysColumn = 25;
constexpr int16_t kDialogTop = 6;
constexpr int16_t kDialogLeft = 44;
constexpr uint16_t kNoFrame = 0, kShadowLeft = 1, kGrow = 1;

void Padded(std::string_view text, size_t width) {
    std::string padded(text);
    // Longer text is written whole, never cut.
    if (padded.size() < width) padded.append(width - padded.size(), ' ');
    WriteText(padded);
}

}  // namespace

void WriteInDialog(int column, int row, std::string_view text, uint8_t attribute) {
    SetTextAttr(attribute);
    GotoXY(column, row);
    WriteText(text);
}

void DrawKeyLine() {
    SetTextRegion(1, 1, 80, 25);
    SetTextAttr(kWhiteOnBlue);
    GotoXY(1, kKeyRow);
    ClearToEndOfRow();
    GotoXY(kKeysColumn, kKeyRow);
    TextColor(14);
    WriteText("\x11\xC4\xD9");
    TextColor(15);
    // Key and label fill 22 columns: 3 + 19 puts Esc at column 47 and ? at 69.
    Padded(" End", 19);
    TextColor(14);
    WriteText("Esc");
    TextColor(15);
    Padded(" Quit", 19);
    TextColor(14);
    WriteText("?");
    TextColor(15);
    WriteText(" Help");
}

void AddMoveBarToKeyLine() {
    int left, top, right, bottom;
    GetTextRegion(left, top, right, bottom);
    SetTextRegion(1, 1, 80, 25);
    GotoXY(1, kKeyRow);
    SetTextAttr(kYellowOnBlue);
    // Six blanks put the arrows at columns 7 and 8; the label ends at 17, short of kKeysColumn.
    WriteText("      \x18\x19");
    SetTextAttr(kWhiteOnBlue);
    WriteText(" Move Bar");
    SetTextRegion(left, top, right, bottom);
}

void ShowHelpLine(std::string_view text) {
    CursorVisible(false);
    uint8_t attribute = TextAttr();
    int left, top, right, bottom;
    GetTextRegion(left, top, right, bottom);
    SetTextAttr(kWhiteOnGreen);
    SetTextRegion(1, kHelpRow, 80, kHelpRow);
    WriteText(text);
    ClearToEndOfRow();
    SetTextRegion(left, top, right, bottom);
    SetTextAttr(attribute);
    // The cursor ends up visible even if it was hidden before the call.
    CursorVisible(true);
}

void OpenDialog(int16_t height, int16_t width) {
    OpenWindow(kDialogTop, kDialogLeft, height, width, kWhiteOnBlue, kNoFrame, kShadowLeft, kGrow);
}
