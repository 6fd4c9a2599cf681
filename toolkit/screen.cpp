// The toolkit's screen over the text-screen core: the page of the mode the BIOS reported when the
// toolkit started, written unpaced and clipped to the screen.
#include "toolkit/screen.h"

#include "pc/bios.h"
#include "pc/machine.h"
#include "toolkit/page.h"

namespace tk {
namespace {

struct ModuleState {
    bool known = false;
    uint8_t mode = pc::kModeColour;
    int width = pc::kColumns;
    bool breakCheck = true;
};
ModuleState state;

// How light each of the 16 colours looks (0.30 R + 0.59 G + 0.11 B of the colour adapter's
// palette), to tell dark-on-light from light-on-dark.
constexpr uint8_t kLightness[16] = {0, 19, 100, 119, 51, 70, 101, 170, 85, 104, 185, 204, 136, 155, 236, 255};

void Known() {
    if (!state.known) InitScreen();
}

// The part of a run of `count` cells from column col on that lies on the screen.
bool Clip(int& col, int row, int& count, int& skip) {
    skip = 0;
    if (row < 1 || row > ScreenHeight() || count <= 0) return false;
    if (col < 1) {
        skip = 1 - col;
        count -= skip;
        col = 1;
    }
    if (col > state.width) return false;
    if (count > state.width - col + 1) count = state.width - col + 1;
    return count > 0;
}

}  // namespace

textui::Page ToolkitPage() {
    Known();
    return textui::Page{uint16_t(state.mode == pc::kModeMono ? 0xB000 : 0xB800), 0, int16_t(state.width),
                        state.mode == pc::kModeMono};
}

void InitScreen() {
    uint8_t mode = 0, columns = 0;
    pc::BiosGetVideoMode(mode, columns);
    state.mode = mode;
    state.width = columns >= 1 && columns <= pc::kColumns ? columns : pc::kColumns;
    state.known = true;
}

uint8_t ScreenMode() {
    Known();
    return state.mode;
}

int ScreenWidth() {
    Known();
    return state.width;
}

int ScreenHeight() {
    return pc::kRows;
}

bool BlackAndWhite() {
    uint8_t mode = ScreenMode();
    return mode == 0 || mode == 2 || mode == pc::kModeMono;
}

uint8_t MonoAttr(uint8_t attr) {
    uint8_t blink = attr & 0x80;
    uint8_t foreground = attr & 0x0F;
    uint8_t background = (attr >> 4) & 0x07;
    if (foreground == background) return blink;  // what could not be seen stays unseen
    if (kLightness[background] > kLightness[foreground]) return uint8_t(0x70 | blink);
    return uint8_t((foreground & 0x08 ? 0x0F : 0x07) | blink);
}

uint8_t WindowAttr(uint8_t attr) {
    return BlackAndWhite() ? MonoAttr(attr) : attr;
}

void WriteText(int col, int row, std::string_view text, uint8_t attr) {
    Known();
    int count = int(text.size() > 255 ? 255 : text.size()), skip = 0;
    if (!Clip(col, row, count, skip)) return;
    textui::WriteRun(ToolkitPage(), int16_t(row), int16_t(col), text.substr(size_t(skip), size_t(count)),
                     attr, textui::Pacing::None);
}

void WriteRepeat(int col, int row, uint8_t ch, int count, uint8_t attr) {
    Known();
    int skip = 0;
    if (!Clip(col, row, count, skip)) return;
    textui::FillRect(ToolkitPage(), textui::Rect{int16_t(row), int16_t(col), 1, int16_t(count)}, ch, attr,
                     textui::Pacing::None);
}

uint8_t CharAt(int col, int row) {
    Known();
    int count = 1, skip = 0;
    return Clip(col, row, count, skip) ? *textui::CellAt(ToolkitPage(), col, row).character : 0;
}

uint8_t AttrAt(int col, int row) {
    Known();
    int count = 1, skip = 0;
    return Clip(col, row, count, skip) ? *textui::CellAt(ToolkitPage(), col, row).attribute : 0;
}

CursorState SaveCursor() {
    return textui::SaveCursor();
}

void RestoreCursor(const CursorState& cursor) {
    textui::RestoreCursor(cursor);
}

void HideCursor() {
    textui::HideCursor();
}

void PutCursor(int col, int row) {
    textui::PutCursor(col, row, ScreenWidth(), ScreenHeight());
}

bool BreakCheck() {
    return state.breakCheck;
}

void SetBreakCheck(bool on) {
    state.breakCheck = on;
}

}  // namespace tk
