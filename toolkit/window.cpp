// The toolkit's windows on the text-screen core's stack: unpaced, on the toolkit's page, framed
// with double top and bottom lines, the title centred in the top line.
#include "toolkit/window.h"

#include "program/program.h"
#include "textui/windows.h"
#include "toolkit/page.h"
#include "toolkit/screen.h"

namespace tk {

long WindowBytes(int left, int top, int right, int bottom) {
    if (right < left || bottom < top) return 0;
    // Two bytes per cell, corners inclusive: 1, 1 to 80, 25 gives 2 * 80 * 25 = 4000.
    return 2L * (right - left + 1) * (bottom - top + 1);
}

bool OpenWindow(int left, int top, int right, int bottom, bool framed, const WindowColours& colours,
                std::string_view title) {
    // Each refusal comes before anything is drawn, so false leaves the screen and the stack as
    // they were.
    if (textui::WindowCount() >= kMaxWindows) return false;
    if (left < 1 || top < 1 || right > ScreenWidth() || bottom > ScreenHeight()) return false;
    // Corners are inclusive, so a difference of 2 means 3 cells: two frame lines and one cell
    // inside.
    int minimum = framed ? 2 : 0;
    if (right - left < minimum || bottom - top < minimum) return false;
    // PushWindow still pushes when it gets no buffer, and closing would then restore nothing.
    // WindowBytes counts no shadow, which fits because the record keeps Shadow::None.
    if (size_t(WindowBytes(left, top, right, bottom)) > pc::HeapFree()) return false;
    textui::WindowRecord w;
    w.top = int16_t(top);
    w.left = int16_t(left);
    w.height = int16_t(bottom - top + 1);
    w.width = int16_t(right - left + 1);
    w.attribute = WindowAttr(colours.text);
    w.frameAttr = WindowAttr(colours.frame);
    w.framed = framed;
    w.frame = textui::kFrameDoubleTopAndBottom;
    w.pacing = textui::Pacing::None;
    w.pageRule = textui::PageRule::Fixed;
    w.page = ToolkitPage();
    if (!textui::PushWindow(w)) return false;
    const textui::Rect rect{w.top, w.left, w.height, w.width};
    if (!framed) {
        // Filled directly because DrawFrame draws nothing below 2 cells a side, and an unframed
        // window may be a single cell.
        textui::FillRect(w.page, rect, ' ', uint8_t(w.attribute), w.pacing);
        return true;
    }
    textui::DrawFrame(w.page, rect, true, w.frame, w.frameAttr, uint8_t(w.attribute), w.pacing);
    int inner = right - left - 1;
    std::string_view shown = title.substr(0, size_t(inner));
    // Columns 10 to 30 leave 19 inside; a title of 4 starts at 11 + 15 / 2 = 18, with the odd
    // spare cell on its right.
    int start = left + 1 + (inner - int(shown.size())) / 2;
    WriteText(start, top, shown, WindowAttr(colours.title));
    return true;
}

void CloseWindow() {
    textui::PopWindow();
}

int WindowCount() {
    return textui::WindowCount();
}

}  // namespace tk
