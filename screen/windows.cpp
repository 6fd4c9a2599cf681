// The window stack: each window saves what it covers, draws itself and confines the screen output
// to its inside; removing it puts the screen and the cursor back as they were.
#include "screen/windows.h"

#include <algorithm>
#include <cstddef>

#include "common/shortstr.h"
#include "console/console.h"
#include "pc/ports.h"
#include "program/program.h"
#include "screen/direct.h"

namespace {

constexpr int kRecords = 31;  // record 0 is the whole screen
constexpr int kMaxOpen = kRecords - 1;
constexpr int kFrameLogSize = 64;
constexpr uint8_t kShadowAttribute = 0x00;

// Corners and edges per style: top-left, top, top-right, left, right, bottom-left, bottom,
// bottom-right. Style 0 draws no frame.
constexpr uint8_t kFrames[6][8] = {
    {0x20, 0x20, 0x20, 0x20, 0x20, 0x20, 0x20, 0x20},  // none
    {0xDA, 0xC4, 0xBF, 0xB3, 0xB3, 0xC0, 0xC4, 0xD9},  // single line
    {0xC9, 0xCD, 0xBB, 0xBA, 0xBA, 0xC8, 0xCD, 0xBC},  // double line
    {0xD6, 0xC4, 0xB7, 0xBA, 0xBA, 0xD3, 0xC4, 0xBD},  // double sides
    {0xD5, 0xCD, 0xB8, 0xB3, 0xB3, 0xD4, 0xCD, 0xBE},  // double top and bottom
    {0x11, 0xCD, 0xBB, 0xBA, 0xBA, 0xC8, 0xCD, 0xBC},  // double, a pointer in the corner
};

struct WindowRecord {
    int16_t top = 1;
    int16_t height = 25;
    int16_t left = 1;
    int16_t width = 80;
    uint16_t attribute = 0x07;
    uint16_t frameStyle = 0;
    uint16_t shadowKind = 0;
    uint16_t grow = 0;
    uint8_t cursorColumn = 1;
    uint8_t cursorRow = 1;
};

struct SaveRect {
    int16_t row;
    int16_t column;
    int16_t rows;
    int16_t columns;
    size_t bytes;
};

struct ModuleState {
    WindowRecord records[kRecords];
    uint8_t* buffers[kRecords] = {};
    uint8_t topIndex = 0;
    FrameDrawn frameLog[kFrameLogSize] = {};
    int framesDrawn = 0;
};
ModuleState state;

const uint8_t* FrameRow(uint16_t style) {
    return kFrames[style <= 5 ? style : 0];
}

SaveRect SaveRectOf(const WindowRecord& w) {
    SaveRect rect{w.top, w.left, w.height, w.width, 0};
    if (w.shadowKind == 1 || w.shadowKind == 2) {
        if (w.shadowKind == 1) rect.column = int16_t(w.left - 2);
        rect.columns = int16_t(w.width + 2);
        rect.rows = int16_t(w.height + 1);
    }
    // A degenerate window saves nothing; two negative sides must not make a positive area.
    const size_t cells = size_t(std::max<int>(rect.rows, 0)) * size_t(std::max<int>(rect.columns, 0));
    rect.bytes = cells * 2;
    return rect;
}

void Report(std::string_view message) {
    WriteLine(message);
}

void DrawFrame(int16_t top, int16_t left, int16_t height, int16_t width, uint8_t attribute, uint16_t style) {
    if (state.framesDrawn < kFrameLogSize) state.frameLog[state.framesDrawn] = {top, left, height, width};
    ++state.framesDrawn;
    if (height < 2 || width < 2) return;
    if (style == 0) {
        FillBlock(top, left, height, width, ' ', attribute);
        return;
    }
    const uint8_t* f = FrameRow(style);
    const int16_t right = int16_t(left + width - 1);
    const int16_t bottom = int16_t(top + height - 1);
    const int16_t innerWidth = int16_t(width - 2);
    const int16_t innerHeight = int16_t(height - 2);
    FillBlock(top, left, 1, 1, f[0], attribute);
    FillBlock(top, int16_t(left + 1), 1, innerWidth, f[1], attribute);
    FillBlock(top, right, 1, 1, f[2], attribute);
    FillBlock(int16_t(top + 1), left, innerHeight, 1, f[3], attribute);
    FillBlock(int16_t(top + 1), right, innerHeight, 1, f[4], attribute);
    FillBlock(bottom, left, 1, 1, f[5], attribute);
    FillBlock(bottom, int16_t(left + 1), 1, innerWidth, f[6], attribute);
    FillBlock(bottom, right, 1, 1, f[7], attribute);
    FillBlock(int16_t(top + 1), int16_t(left + 1), innerHeight, innerWidth, ' ', attribute);
}

// Frames of growing size from the centre out to the window's own. Windows lower than 4 rows start
// at their full height and grow only in width, as those of 4 and 5 rows do; otherwise their top
// and bottom would start outside the window and never meet it. Each frame is one frame of an
// animation: the platform shows it at the pace the PC drew it, and nothing else of the window
// stack is paced.
void GrowWindow(const WindowRecord& w) {
    const int32_t T = w.top, H = w.height, L = w.left, W = w.width;
    int32_t t = T + H / 2 - 2;
    int32_t b = T + H - H / 2 + 2;
    if (H < 4) {
        t = T;
        b = T + H;
    }
    int32_t l = L + W / 2 - 2;
    int32_t r = L + W - W / 2 + 2;
    const int32_t step = std::clamp<int32_t>(W / std::max<int32_t>(H, 1) + 1, 1, 4);
    bool first = true;
    do {
        if (t > T) --t;
        if (b < T + H) ++b;
        if (l > L) l -= step;
        if (l < L) l = L;
        if (r < L + W) r += step;
        if (r > L + W) r = L + W;
        DrawFrame(int16_t(t), int16_t(l), int16_t(b - t), int16_t(r - l), uint8_t(w.attribute), w.frameStyle);
        pc::AnimationFrame(first);
        first = false;
    } while (!(t == T && b == T + H && l == L && r == L + W));
}

void DrawShadow(const WindowRecord& w) {
    if (w.shadowKind == 1) {
        FillBlock(int16_t(w.top + 1), int16_t(w.left - 2), int16_t(w.height - 1), 2, ' ', kShadowAttribute);
        FillBlock(int16_t(w.top + w.height), int16_t(w.left - 2), 1, w.width, ' ', kShadowAttribute);
    } else if (w.shadowKind == 2) {
        FillBlock(int16_t(w.top + 1), int16_t(w.left + w.width), int16_t(w.height - 1), 2, ' ',
                  kShadowAttribute);
        FillBlock(int16_t(w.top + w.height), int16_t(w.left + 2), 1, w.width, ' ', kShadowAttribute);
    }
}

// The screen output's region: the whole window without a frame, the inside with one.
void SetRegionOf(const WindowRecord& w) {
    if (w.frameStyle == 0) {
        SetTextRegion(w.left, w.top, w.left + w.width - 1, w.top + w.height - 1);
    } else {
        SetTextRegion(w.left + 1, w.top + 1, w.left + w.width - 2, w.top + w.height - 2);
    }
}

void ReleaseBuffer(int index) {
    if (state.buffers[index]) pc::HeapRelease(state.buffers[index], SaveRectOf(state.records[index]).bytes);
    state.buffers[index] = nullptr;
}

}  // namespace

uint8_t MakeAttr(uint16_t foreground, uint16_t background) {
    uint16_t attr = uint16_t(background * 16 + foreground);
    if (foreground > 15) attr = uint16_t(attr + 0x70);
    return uint8_t(attr);
}

void InitWindows() {
    // A second start-up must not leak the blocks of windows still open.
    for (int i = state.topIndex; i >= 1; --i) ReleaseBuffer(i);
    state.topIndex = 0;
    WindowRecord& screen = state.records[0];
    screen = WindowRecord{};
    screen.attribute = MakeAttr(7, 0);
    screen.cursorColumn = uint8_t(WhereX());
    screen.cursorRow = uint8_t(WhereY());
    state.framesDrawn = 0;
    FillBlock(1, 1, 25, 80, ' ', 0x07);
}

void OpenWindow(int16_t top, int16_t left, int16_t height, int16_t width, uint16_t attribute,
                uint16_t frameStyle, uint16_t shadowKind, uint16_t grow) {
    if (state.topIndex >= kMaxOpen) {
        Report("Too many windows!");
        return;
    }
    const WindowRecord w{top, height, left, width, attribute, frameStyle, shadowKind, grow, 0, 0};
    const SaveRect rect = SaveRectOf(w);
    if (pc::HeapFree() <= rect.bytes) {
        Report("Not enough heap space!");
        return;
    }
    WindowRecord& below = state.records[state.topIndex];
    below.cursorColumn = uint8_t(WhereX());
    below.cursorRow = uint8_t(WhereY());
    ++state.topIndex;
    state.records[state.topIndex] = w;
    uint8_t* buffer = rect.bytes ? static_cast<uint8_t*>(pc::HeapAlloc(rect.bytes)) : nullptr;
    state.buffers[state.topIndex] = buffer;
    if (buffer) SaveBlock(rect.row, rect.column, rect.rows, rect.columns, buffer);
    if (grow == 1) {
        GrowWindow(w);
    } else {
        DrawFrame(top, left, height, width, uint8_t(attribute), frameStyle);
    }
    DrawShadow(w);
    SetRegionOf(w);
    GotoXY(1, 1);
}

void RemoveWindow() {
    if (state.topIndex == 0) {
        Report("No window to remove!");
        return;
    }
    const SaveRect rect = SaveRectOf(state.records[state.topIndex]);
    if (uint8_t* buffer = state.buffers[state.topIndex]) {
        RestoreBlock(rect.row, rect.column, rect.rows, rect.columns, buffer);
    }
    ReleaseBuffer(state.topIndex);
    --state.topIndex;
    const WindowRecord& now = state.records[state.topIndex];
    SetRegionOf(now);
    GotoXY(now.cursorColumn, now.cursorRow);
}

void WindowTitle(int16_t position, std::string_view text) {
    const String80 title(text);
    const WindowRecord& r = state.records[state.topIndex];
    const uint8_t attr = uint8_t(r.attribute);
    const int16_t length = int16_t(title.Length());
    const int16_t topRow = r.top;
    const int16_t bottomRow = int16_t(r.top + r.height - 1);
    const int16_t rightColumn = int16_t(r.left + r.width - 1);
    const int16_t afterLeft = int16_t(r.left + 2);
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
    return state.topIndex;
}

int FramesDrawn() {
    return state.framesDrawn;
}

FrameDrawn FrameDrawnAt(int index) {
    if (index < 0 || index >= std::min(state.framesDrawn, kFrameLogSize)) return {};
    return state.frameLog[index];
}
