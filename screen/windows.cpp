// The window stack of the screen services over the text-screen core's: the Part's record of each
// window (frame styles 0 to 5, shadow kinds, the grow effect), every cell paced by the horizontal
// retrace on the page the BIOS reports, the screen output confined to the top window's inside,
// and the failures written as lines.
#include "screen/windows.h"

#include <algorithm>
#include <cstddef>

#include "common/shortstr.h"
#include "console/console.h"
#include "program/program.h"
#include "screen/direct.h"
#include "textui/windows.h"

namespace {

// InitWindows also hands the core a record, for the bare screen, so one place in its table is not
// offered to OpenWindow, which refuses once the count reaches this.
constexpr int kMaxOpen = textui::kWindowRecords - 1;

textui::Shadow ShadowOf(uint16_t kind) {
    return kind == 1 ? textui::Shadow::Left : kind == 2 ? textui::Shadow::Right : textui::Shadow::None;
}

// Style 0 draws no frame; a style beyond the table draws a frame of blanks.
textui::WindowRecord RecordOf(int16_t top, int16_t left, int16_t height, int16_t width, uint16_t attribute,
                              uint16_t frameStyle, uint16_t shadowKind, uint16_t grow) {
    textui::WindowRecord w;
    w.top = top;
    w.left = left;
    w.height = height;
    w.width = width;
    w.attribute = attribute;
    w.frameAttr = uint8_t(attribute);
    w.framed = frameStyle != 0;
    // Only the table index is limited to 0 to 5; framed has already been set from the style as
    // given. Style 9 therefore takes entry 0 but still counts as framed, and SetRegionOf keeps
    // output off its border.
    w.frame = textui::kFrameStyles[frameStyle <= 5 ? frameStyle : 0];
    w.shadow = ShadowOf(shadowKind);
    w.grow = grow == 1;
    w.pacing = textui::Pacing::PerCell;
    w.pageRule = textui::PageRule::Bios;
    return w;
}

void Report(std::string_view message) {
    WriteLine(message);
}

// The screen output's region: the whole window without a frame, the inside with one.
void SetRegionOf(const textui::WindowRecord& w) {
    // With left 10 and width 20, the region covers columns 10 to 29 here and 11 to 28 when framed.
    if (!w.framed) {
        SetTextRegion(w.left, w.top, w.left + w.width - 1, w.top + w.height - 1);
    } else {
        SetTextRegion(w.left + 1, w.top + 1, w.left + w.width - 2, w.top + w.height - 2);
    }
}

}  // namespace

uint8_t MakeAttr(uint16_t foreground, uint16_t background) {
    uint16_t attr = uint16_t(background * 16 + foreground);
    // A foreground above 15 asks for blinking. Its 16 has already carried one into the background
    // bits, so adding 70h completes the 80h of the blink bit: foreground 20 on background 1 gives
    // 24h, then 94h, which is blink, background 1, colour 4.
    if (foreground > 15) attr = uint16_t(attr + 0x70);
    return uint8_t(attr);
}

void InitWindows() {
    textui::WindowRecord screen = RecordOf(1, 1, 25, 80, MakeAttr(7, 0), 0, 0, 0);
    screen.cursorColumn = uint8_t(WhereX());
    screen.cursorRow = uint8_t(WhereY());
    textui::ResetWindows(screen);
    FillBlock(1, 1, 25, 80, ' ', 0x07);
}

// Both refusals come before the stack or the screen region changes, so a refused window leaves the
// current one on top and the message is written there.
void OpenWindow(int16_t top, int16_t left, int16_t height, int16_t width, uint16_t attribute,
                uint16_t frameStyle, uint16_t shadowKind, uint16_t grow) {
    if (textui::WindowCount() >= kMaxOpen) {
        Report("Too many windows!");
        return;
    }
    const textui::WindowRecord w =
        RecordOf(top, left, height, width, attribute, frameStyle, shadowKind, grow);
    // Free heap exactly equal to the covered cells' size is refused too; at least one byte must be
    // left over.
    if (pc::HeapFree() <= textui::CoveredBytes(w)) {
        Report("Not enough heap space!");
        return;
    }
    // The cursor is stored in the old top record before the push, while TopWindow still means that
    // window and its region is still in force. RemoveWindow reads it back.
    textui::WindowRecord& below = textui::TopWindow();
    below.cursorColumn = uint8_t(WhereX());
    below.cursorRow = uint8_t(WhereY());
    textui::PushWindow(w);
    textui::DrawWindow(w);
    SetRegionOf(w);
    GotoXY(1, 1);
}

void RemoveWindow() {
    if (!textui::PopWindow()) {
        Report("No window to remove!");
        return;
    }
    // After the pop this is the window beneath. Its region is set before the cursor moves, the
    // reverse of the order in which OpenWindow saved them.
    const textui::WindowRecord& now = textui::TopWindow();
    SetRegionOf(now);
    GotoXY(now.cursorColumn, now.cursorRow);
}

// Positions 1 to 3 are left, centre and right on the top row, 4 to 6 the same on the bottom row;
// other values draw nothing.
void WindowTitle(int16_t position, std::string_view text) {
    const String80 title(text);
    const textui::WindowRecord& r = textui::TopWindow();
    const uint8_t attr = uint8_t(r.attribute);
    const int16_t length = int16_t(title.Length());
    const int16_t topRow = r.top;
    const int16_t bottomRow = int16_t(r.top + r.height - 1);
    const int16_t rightColumn = int16_t(r.left + r.width - 1);
    const int16_t afterLeft = int16_t(r.left + 2);
    // Leaves the corner and one more cell clear, mirroring afterLeft: left 10, width 20 and a
    // title of 5 start at column 23 and end at 27, with the edge at 29.
    const int16_t beforeRight = int16_t(r.left + r.width - length - 2);
    switch (position) {
        case 1:
            WriteAt(topRow, afterLeft, title.View(), attr);
            break;
        case 2:
            WriteCentred(topRow, r.left, rightColumn, title.View(), attr);
            break;
        case 3:
            WriteAt(topRow, beforeRight, title.View(), attr);
            break;
        case 4:
            WriteAt(bottomRow, afterLeft, title.View(), attr);
            break;
        case 5:
            WriteCentred(bottomRow, r.left, rightColumn, title.View(), attr);
            break;
        case 6:
            WriteAt(bottomRow, beforeRight, title.View(), attr);
            break;
        default:
            break;
    }
}

int WindowCount() {
    return textui::WindowCount();
}

int FramesDrawn() {
    return textui::FramesLogged();
}

FrameDrawn FrameDrawnAt(int index) {
    const textui::Rect r = textui::FrameLogged(index);
    return FrameDrawn{r.row, r.column, r.rows, r.columns};
}
