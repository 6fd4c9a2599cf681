// The PC's screen as the launcher touches it: our own messages, a blank screen, and the line the
// shell's run-time error stop left on it.
#include <cstring>
#include <string>

#include "launcher/launcher.h"
#include "pc/bios.h"
#include "pc/cp437.h"
#include "pc/machine_state.h"

namespace tavrun {
namespace {

constexpr int kCells = pc::kRows * pc::kColumns;
constexpr std::string_view kRunTimeError = "Runtime error ";

void ScrollUp(uint8_t* video) {
    std::memmove(video, video + 2 * pc::kColumns, size_t(2 * (kCells - pc::kColumns)));
    for (int c = 0; c < pc::kColumns; ++c) {
        video[2 * (kCells - pc::kColumns + c)] = ' ';
        video[2 * (kCells - pc::kColumns + c) + 1] = 0x07;
    }
}

}  // namespace

uint8_t* VideoMemory() {
    return pc::MemoryAt(pc::VideoBase());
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
    std::string cells = pc::Utf8TextToCp437(text);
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

// The stop writes its line over whatever the row held, so the line ends at its full stop; the
// cells are code page 437, the report is UTF-8.
std::string RunTimeErrorLine() {
    const uint8_t* video = VideoMemory();
    for (int row = pc::kRows - 1; row >= 0; --row) {
        std::string cells;
        for (int col = 0; col < pc::kColumns; ++col) cells += char(video[2 * (row * pc::kColumns + col)]);
        size_t at = cells.find(kRunTimeError);
        if (at == std::string::npos) continue;
        cells.erase(0, at);
        size_t stop = cells.find('.', kRunTimeError.size());
        if (stop != std::string::npos) cells.erase(stop + 1);
        while (!cells.empty() && (cells.back() == ' ' || cells.back() == '\0')) cells.pop_back();
        return pc::Cp437GlyphsToUtf8(cells);
    }
    return {};
}

}  // namespace tavrun
