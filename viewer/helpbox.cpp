// What the viewer draws: the box, the titles, the page and its labels, and the restore.
#include <algorithm>
#include <string_view>

#include "console/console.h"
#include "pc/machine.h"
#include "screen/video.h"
#include "viewer/viewer.h"

namespace {

constexpr uint8_t kCornerTopLeft = 0xDA, kCornerTopRight = 0xBF, kEdgeTop = 0xC4, kEdgeSide = 0xB3;
constexpr uint8_t kEdgeAttr = 0x30;    // black on cyan
constexpr uint8_t kStatusAttr = 0x07;  // light grey on black
constexpr int kCyan = 3;
// The text region while the text is shown: the right edge column is left out.
constexpr int kTextRight = kBoxRight - 1;
constexpr int kStatusRow = kBoxBottom - kBoxTop + 1;  // region row of the status row

// Writes characters into their cells as they are stored: bell, backspace and line feed in a help
// text are shown as their glyphs, so no text can move the cursor out of its line or break the box.
void PutGlyphs(int column, int row, const char* text, size_t length, uint8_t attr) {
    if (row < 1 || row > 25 || column < 1 || column > ScreenColumns) return;
    size_t room = size_t(ScreenColumns - column + 1);
    textui::WriteRun(VideoPage(), int16_t(row), int16_t(column),
                     std::string_view(text, std::min(length, room)), attr, textui::Pacing::None);
}

}  // namespace

ViewerState& Viewer() {
    static ViewerState state;
    return state;
}

bool DrawHelpBox() {
    ViewerState& v = Viewer();
    SetupVideo();
    MoveBlock(kBoxLeft, kBoxTop, kBoxRight, kBoxBottom, v.saved, false);
    SetTextRegion(kBoxLeft, kBoxTop, kBoxRight, kBoxBottom);
    TextBackground(kCyan);
    ClearRegion();

    SetTextAttr(kEdgeAttr);
    GotoXY(1, 1);
    WriteChar(kCornerTopLeft);
    for (int i = 0; i < kBoxRight - kBoxLeft - 1; ++i) WriteChar(kEdgeTop);
    WriteChar(kCornerTopRight);
    for (int row = 2; row < kStatusRow; ++row) {
        GotoXY(1, row);
        WriteChar(kEdgeSide);
        GotoXY(kBoxRight - kBoxLeft + 1, row);
        WriteChar(kEdgeSide);
    }

    SetTextAttr(kStatusAttr);
    GotoXY(1, kStatusRow);
    WriteText(" Esc - Quit");
    ClearToEndOfRow();

    SetTextRegion(kBoxLeft, kBoxTop, kTextRight, kBoxBottom);
    TextColor(7);
    TextBackground(kCyan);
    return LoadHelpText();
}

void ShowHelpTitles() {
    HelpStore& store = Viewer().store;
    for (int i = 0; i < kHelpTitleColumns; ++i) {
        if (!store.titleSet[i]) continue;
        char c = char(store.titleChar[i]);
        PutGlyphs(kBoxLeft + i, kBoxTop, &c, 1, kHelpTitleAttr);
    }
    store.titleChanged = false;
}

void ShowHelpPage() {
    ViewerState& v = Viewer();
    const HelpStore& store = v.store;
    for (int i = v.top; i < v.top + kHelpPageLines && i <= kHelpSlots; ++i) {
        const HelpLine& line = store.slot[i];
        int row = i - v.top + 2;  // region row
        PutGlyphs(kBoxLeft + 1, kBoxTop + row - 1, line.CStr(), line.Length(), store.attr[i]);
        SetTextAttr(store.attr[i]);
        GotoXY(2 + int(line.Length()), row);
        ClearToEndOfRow();
    }
    SetTextAttr(kStatusAttr);
    GotoXY(41, kStatusRow);
    WriteText(v.top + kHelpPageLines - 1 < store.lineCount ? "Pg Dn" : "     ");
    GotoXY(20, kStatusRow);
    WriteText(v.top != 1 ? "Pg Up" : "     ");
    GotoXY(2, 2);  // the hidden cursor on the first line shown, for screen readers
}

void RestoreHelpBox() {
    MoveBlock(kBoxLeft, kBoxTop, kBoxRight, kBoxBottom, Viewer().saved, true);
}
