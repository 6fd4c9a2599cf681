// The window stack's records, save blocks, frames, grow effect and shadows.
#include "textui/windows.h"

#include <algorithm>

#include "pc/ports.h"
#include "program/program.h"

namespace textui {
namespace {

constexpr uint8_t kShadowAttribute = 0x00;

struct ModuleState {
    WindowRecord records[kWindowRecords];
    uint8_t* buffers[kWindowRecords] = {};
    int top = 0;
    Rect frameLog[kFrameLogSize] = {};
    int framesLogged = 0;
};
ModuleState state;

Page PageOf(const WindowRecord& w) {
    return w.pageRule == PageRule::Fixed ? w.page : BiosPage();
}

// The cells a window covers: its own, and its shadow's.
Rect Covered(const WindowRecord& w) {
    Rect rect{w.top, w.left, w.height, w.width};
    if (w.shadow != Shadow::None) {
        if (w.shadow == Shadow::Left) rect.column = int16_t(w.left - 2);
        rect.columns = int16_t(w.width + 2);
        rect.rows = int16_t(w.height + 1);
    }
    return rect;
}

void Fill(const Page& page, int16_t row, int16_t column, int16_t rows, int16_t columns, uint8_t ch,
          uint8_t attr, Pacing pacing) {
    FillRect(page, Rect{row, column, rows, columns}, ch, attr, pacing);
}

// Frames of growing size from the centre out to the window's own. Windows lower than 4 rows start
// at their full height and grow only in width, as those of 4 and 5 rows do; otherwise their top
// and bottom would start outside the window and never meet it. Each frame is one frame of an
// animation: the platform shows it at the pace the PC drew it.
void Grow(const WindowRecord& w) {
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
        DrawFrame(PageOf(w), Rect{int16_t(t), int16_t(l), int16_t(b - t), int16_t(r - l)}, w.framed, w.frame,
                  w.frameAttr, uint8_t(w.attribute), w.pacing);
        pc::AnimationFrame(first);
        first = false;
    } while (!(t == T && b == T + H && l == L && r == L + W));
}

void DrawShadow(const WindowRecord& w) {
    const Page page = PageOf(w);
    if (w.shadow == Shadow::Left) {
        Fill(page, int16_t(w.top + 1), int16_t(w.left - 2), int16_t(w.height - 1), 2, ' ', kShadowAttribute,
             w.pacing);
        Fill(page, int16_t(w.top + w.height), int16_t(w.left - 2), 1, w.width, ' ', kShadowAttribute,
             w.pacing);
    } else if (w.shadow == Shadow::Right) {
        Fill(page, int16_t(w.top + 1), int16_t(w.left + w.width), int16_t(w.height - 1), 2, ' ',
             kShadowAttribute, w.pacing);
        Fill(page, int16_t(w.top + w.height), int16_t(w.left + 2), 1, w.width, ' ', kShadowAttribute,
             w.pacing);
    }
}

void Release(int index) {
    if (state.buffers[index]) pc::HeapRelease(state.buffers[index], CoveredBytes(state.records[index]));
    state.buffers[index] = nullptr;
}

}  // namespace

void ResetWindows(const WindowRecord& screen) {
    // A second start-up must not leak the blocks of windows still open.
    for (int i = state.top; i >= 1; --i) Release(i);
    state.top = 0;
    state.records[0] = screen;
    state.framesLogged = 0;
}

int WindowCount() {
    return state.top;
}

WindowRecord& TopWindow() {
    return state.records[state.top];
}

size_t CoveredBytes(const WindowRecord& w) {
    const Rect rect = Covered(w);
    // A degenerate window saves nothing; two negative sides must not make a positive area.
    return size_t(std::max<int>(rect.rows, 0)) * size_t(std::max<int>(rect.columns, 0)) * 2;
}

bool PushWindow(const WindowRecord& w) {
    if (state.top + 1 >= kWindowRecords) return false;
    const size_t bytes = CoveredBytes(w);
    ++state.top;
    state.records[state.top] = w;
    uint8_t* buffer = bytes ? static_cast<uint8_t*>(pc::HeapAlloc(bytes)) : nullptr;
    state.buffers[state.top] = buffer;
    if (buffer) SaveRect(PageOf(w), Covered(w), buffer, w.pacing);
    return true;
}

void DrawWindow(const WindowRecord& w) {
    if (w.grow) {
        Grow(w);
    } else {
        DrawFrame(PageOf(w), Rect{w.top, w.left, w.height, w.width}, w.framed, w.frame, w.frameAttr,
                  uint8_t(w.attribute), w.pacing);
    }
    DrawShadow(w);
}

bool PopWindow() {
    if (state.top == 0) return false;
    const WindowRecord& w = state.records[state.top];
    if (uint8_t* buffer = state.buffers[state.top]) RestoreRect(PageOf(w), Covered(w), buffer, w.pacing);
    Release(state.top);
    --state.top;
    return true;
}

void DrawFrame(const Page& page, const Rect& rect, bool framed, const Frame& frame, uint8_t frameAttr,
               uint8_t insideAttr, Pacing pacing) {
    if (state.framesLogged < kFrameLogSize) state.frameLog[state.framesLogged] = rect;
    ++state.framesLogged;
    const int16_t top = rect.row, left = rect.column, height = rect.rows, width = rect.columns;
    if (height < 2 || width < 2) return;
    if (!framed) {
        Fill(page, top, left, height, width, ' ', insideAttr, pacing);
        return;
    }
    const uint8_t* f = frame.chars;
    const int16_t right = int16_t(left + width - 1);
    const int16_t bottom = int16_t(top + height - 1);
    const int16_t innerWidth = int16_t(width - 2);
    const int16_t innerHeight = int16_t(height - 2);
    Fill(page, top, left, 1, 1, f[0], frameAttr, pacing);
    Fill(page, top, int16_t(left + 1), 1, innerWidth, f[1], frameAttr, pacing);
    Fill(page, top, right, 1, 1, f[2], frameAttr, pacing);
    Fill(page, int16_t(top + 1), left, innerHeight, 1, f[3], frameAttr, pacing);
    Fill(page, int16_t(top + 1), right, innerHeight, 1, f[4], frameAttr, pacing);
    Fill(page, bottom, left, 1, 1, f[5], frameAttr, pacing);
    Fill(page, bottom, int16_t(left + 1), 1, innerWidth, f[6], frameAttr, pacing);
    Fill(page, bottom, right, 1, 1, f[7], frameAttr, pacing);
    Fill(page, int16_t(top + 1), int16_t(left + 1), innerHeight, innerWidth, ' ', insideAttr, pacing);
}

int FramesLogged() {
    return state.framesLogged;
}

Rect FrameLogged(int index) {
    if (index < 0 || index >= std::min(state.framesLogged, kFrameLogSize)) return {};
    return state.frameLog[index];
}

}  // namespace textui
