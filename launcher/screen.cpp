// The PC's screen as the launcher touches it: our own messages, a blank screen, and the text
// screen that a program left behind (through the terminal emulator's copy).
#include <cstring>
#include <string>

#include "host/display.h"
#include "launcher/launcher.h"
#include "pc/bios.h"
#include "pc/cp437.h"
#include "pc/machine_state.h"

namespace tavrun {
namespace {

constexpr int kCells = pc::kRows * pc::kColumns;

void ScrollUp(uint8_t* video) {
    std::memmove(video, video + 2 * pc::kColumns, size_t(2 * (kCells - pc::kColumns)));
    for (int c = 0; c < pc::kColumns; ++c) {
        video[2 * (kCells - pc::kColumns + c)] = ' ';
        video[2 * (kCells - pc::kColumns + c) + 1] = 0x07;
    }
}

// UTF-8 (our messages name host paths) into code page 437 cells.
std::string ToCp437(std::string_view text) {
    std::string out;
    for (size_t i = 0; i < text.size();) {
        uint8_t b = uint8_t(text[i]);
        uint32_t cp = b;
        size_t n = 1;
        if (b >= 0xF0 && i + 3 < text.size()) {
            cp = (b & 0x07u) << 18 | (uint8_t(text[i + 1]) & 0x3Fu) << 12 |
                 (uint8_t(text[i + 2]) & 0x3Fu) << 6 | (uint8_t(text[i + 3]) & 0x3Fu);
            n = 4;
        } else if (b >= 0xE0 && i + 2 < text.size()) {
            cp = (b & 0x0Fu) << 12 | (uint8_t(text[i + 1]) & 0x3Fu) << 6 | (uint8_t(text[i + 2]) & 0x3Fu);
            n = 3;
        } else if (b >= 0xC0 && i + 1 < text.size()) {
            cp = (b & 0x1Fu) << 6 | (uint8_t(text[i + 1]) & 0x3Fu);
            n = 2;
        }
        i += n;
        out += cp < 0x80 ? char(cp) : char(pc::UnicodeToCp437(cp));
    }
    return out;
}

}  // namespace

uint8_t* VideoMemory() {
    bool mono = pc::PeekByte(0x40, pc::kBdaVideoMode) == 7;
    return pc::MemoryAt(mono ? pc::kMonoVideo : pc::kColourVideo);
}

void ClearScreenMemory() {
    uint8_t* video = VideoMemory();
    for (int i = 0; i < kCells; ++i) {
        video[2 * i] = ' ';
        video[2 * i + 1] = 0x07;
    }
    pc::BiosSetCursorPos(0, 0);
}

// Like a program that prints a line and ends: the text on row 24, the cursor on an empty row 25
// (where the shell's continue prompt goes).
void ScreenMessage(std::string_view text) {
    std::string cells = ToCp437(text);
    uint8_t* video = VideoMemory();
    ScrollUp(video);
    ScrollUp(video);
    int row = pc::kRows - 2;
    for (int c = 0; c < pc::kColumns && size_t(c) < cells.size(); ++c) {
        video[2 * (row * pc::kColumns + c)] = uint8_t(cells[size_t(c)]);
        video[2 * (row * pc::kColumns + c) + 1] = 0x07;
    }
    pc::BiosSetCursorPos(0, uint8_t(pc::kRows - 1));
}

}  // namespace tavrun
