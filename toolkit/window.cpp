// The toolkit's window stack: each window's record and save buffer, closed in reverse order.
#include "toolkit/window.h"

#include "program/program.h"
#include "toolkit/screen.h"

namespace tk {
namespace {

constexpr uint8_t kTopLeft = 0xD5, kTopRight = 0xB8, kBottomLeft = 0xD4, kBottomRight = 0xBE;
constexpr uint8_t kHorizontal = 0xCD, kVertical = 0xB3;

struct WindowRecord {
    int left = 0, top = 0, right = 0, bottom = 0;
    uint8_t* saved = nullptr;
    size_t bytes = 0;
};

// Records below count are the open windows, oldest first, and the last of them is on top. Each
// owns its save buffer from OpenWindow until CloseWindow releases it.
struct ModuleState {
    WindowRecord windows[kMaxWindows];
    int count = 0;
};
ModuleState state;

// Walks the rectangle row by row, storing character then attribute, two bytes a cell. Restore
// reads the buffer back in this same order, so the two loops must change together.
void Save(const WindowRecord& w) {
    uint8_t* p = w.saved;
    for (int row = w.top; row <= w.bottom; ++row) {
        for (int col = w.left; col <= w.right; ++col) {
            *p++ = CharAt(col, row);
            *p++ = AttrAt(col, row);
        }
    }
}

void Restore(const WindowRecord& w) {
    const uint8_t* p = w.saved;
    for (int row = w.top; row <= w.bottom; ++row) {
        for (int col = w.left; col <= w.right; ++col, p += 2) WriteRepeat(col, row, p[0], 1, p[1]);
    }
}

void DrawFrame(const WindowRecord& w, uint8_t attr) {
    // The cells between the two corners: left 10 and right 20 leave 9.
    int inner = w.right - w.left - 1;
    WriteRepeat(w.left, w.top, kTopLeft, 1, attr);
    WriteRepeat(w.left + 1, w.top, kHorizontal, inner, attr);
    WriteRepeat(w.right, w.top, kTopRight, 1, attr);
    for (int row = w.top + 1; row < w.bottom; ++row) {
        WriteRepeat(w.left, row, kVertical, 1, attr);
        WriteRepeat(w.right, row, kVertical, 1, attr);
    }
    WriteRepeat(w.left, w.bottom, kBottomLeft, 1, attr);
    WriteRepeat(w.left + 1, w.bottom, kHorizontal, inner, attr);
    WriteRepeat(w.right, w.bottom, kBottomRight, 1, attr);
}

}  // namespace

// Both corners are inclusive and a cell takes two bytes, so 1,1 to 3,3 gives 2 * 3 * 3 = 18.
// Reversed corners give 0.
long WindowBytes(int left, int top, int right, int bottom) {
    if (right < left || bottom < top) return 0;
    return 2L * (right - left + 1) * (bottom - top + 1);
}

bool OpenWindow(int left, int top, int right, int bottom, bool framed, const WindowColours& colours,
                std::string_view title) {
    if (state.count >= kMaxWindows) return false;
    if (left < 1 || top < 1 || right > ScreenWidth() || bottom > ScreenHeight()) return false;
    // Compared with a difference of inclusive corners, so 2 means three cells: two borders and one
    // inside.
    int minimum = framed ? 2 : 0;
    if (right - left < minimum || bottom - top < minimum) return false;
    size_t bytes = size_t(WindowBytes(left, top, right, bottom));
    // The last refusal comes before the stack is touched, so a false return leaves screen and
    // records as they were.
    if (bytes > pc::HeapFree()) return false;
    WindowRecord& w = state.windows[state.count];
    w = WindowRecord{left, top, right, bottom, static_cast<uint8_t*>(pc::HeapAlloc(bytes)), bytes};
    ++state.count;
    // Must come before the clearing and the frame, or the buffer would hold the new window instead
    // of what it covers.
    Save(w);

    uint8_t text = WindowAttr(colours.text);
    int innerLeft = framed ? left + 1 : left, innerRight = framed ? right - 1 : right;
    int innerTop = framed ? top + 1 : top, innerBottom = framed ? bottom - 1 : bottom;
    for (int row = innerTop; row <= innerBottom; ++row)
        WriteRepeat(innerLeft, row, ' ', innerRight - innerLeft + 1, text);
    if (framed) {
        DrawFrame(w, WindowAttr(colours.frame));
        int inner = innerRight - innerLeft + 1;
        std::string_view shown = title.substr(0, size_t(inner));
        // An odd spare cell falls to the right: inner 10 with a 5-character title starts 2 cells
        // in.
        int start = innerLeft + (inner - int(shown.size())) / 2;
        WriteText(start, top, shown, WindowAttr(colours.title));
    }
    return true;
}

// Only the top window can close, because its buffer may hold parts of the windows beneath it.
void CloseWindow() {
    if (state.count == 0) return;
    WindowRecord& w = state.windows[--state.count];
    Restore(w);
    pc::HeapRelease(w.saved, w.bytes);
    w = WindowRecord();
}

int WindowCount() {
    return state.count;
}

}  // namespace tk
