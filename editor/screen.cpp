#include "editor/screen.h"

#include <string>

#include "console/console.h"
#include "screen/mouse.h"
#include "screen/windows.h"

namespace editor {

namespace {

constexpr int kKeyRow = 24;
constexpr int kHelpRow = 25;
constexpr int kKeysColumn = 25;
constexpr int16_t kDialogTop = 6;
constexpr int16_t kDialogLeft = 44;
constexpr uint16_t kNoFrame = 0, kShadowLeft = 1, kGrow = 1;

void Padded(std::string_view text, size_t width) {
    std::string padded(text);
    if (padded.size() < width) padded.append(width - padded.size(), ' ');
    console::WriteText(padded);
}

}  // namespace

void WriteInDialog(int column, int row, std::string_view text, uint8_t attribute) {
    console::SetTextAttr(attribute);
    console::GotoXY(column, row);
    console::WriteText(text);
}

void DrawKeyLine() {
    console::SetTextRegion(1, 1, 80, 25);
    console::SetTextAttr(kWhiteOnBlue);
    console::GotoXY(1, kKeyRow);
    console::ClearToEndOfRow();
    console::GotoXY(kKeysColumn, kKeyRow);
    console::TextColor(14);
    console::WriteText("\x11\xC4\xD9");
    console::TextColor(15);
    Padded(" End", 19);
    console::TextColor(14);
    console::WriteText("Esc");
    console::TextColor(15);
    Padded(" Quit", 19);
    console::TextColor(14);
    console::WriteText("?");
    console::TextColor(15);
    console::WriteText(" Help");
}

void AddMoveBarToKeyLine() {
    int left, top, right, bottom;
    console::GetTextRegion(left, top, right, bottom);
    console::SetTextRegion(1, 1, 80, 25);
    console::GotoXY(1, kKeyRow);
    console::SetTextAttr(kYellowOnBlue);
    console::WriteText("      \x18\x19");
    console::SetTextAttr(kWhiteOnBlue);
    console::WriteText(" Move Bar");
    console::SetTextRegion(left, top, right, bottom);
}

void ShowHelpLine(std::string_view text) {
    screen::CursorVisible(false);
    uint8_t attribute = console::TextAttr();
    int left, top, right, bottom;
    console::GetTextRegion(left, top, right, bottom);
    console::SetTextAttr(kWhiteOnGreen);
    console::SetTextRegion(1, kHelpRow, 80, kHelpRow);
    console::WriteText(text);
    console::ClearToEndOfRow();
    console::SetTextRegion(left, top, right, bottom);
    console::SetTextAttr(attribute);
    screen::CursorVisible(true);
}

void OpenDialog(int16_t height, int16_t width) {
    screen::OpenWindow(kDialogTop, kDialogLeft, height, width, kWhiteOnBlue, kNoFrame, kShadowLeft, kGrow);
}

}  // namespace editor
