// Adapter detection and block moves between the text screen and memory, paced by the vertical
// retrace on colour adapters so that the copy shows no snow.
#include "screen/video.h"

#include "console/console.h"
#include "pc/machine.h"
#include "pc/ports.h"

int16_t VideoMode = 7;
int16_t ScreenColumns = 80;
uint32_t VideoBuffer = 0;

namespace {

constexpr int16_t kCellsPerRetrace = 138;
constexpr int16_t kRowsPerRetraceLimit = 6;
constexpr uint16_t kColourStatusPort = pc::kPortColourStatus;
constexpr uint8_t kVerticalRetrace = 0x08;
constexpr int kScreenRows = 25;

struct ModuleState {
    uint64_t retraceWaits = 0;
};
ModuleState state;

uint16_t Segment(uint32_t farAddress) {
    return uint16_t(farAddress >> 16);
}
uint16_t Offset(uint32_t farAddress) {
    return uint16_t(farAddress & 0xFFFF);
}

// Lets a retrace already under way end, then returns as the next one begins.
void WaitRetrace() {
    ++state.retraceWaits;
    while (pc::ReadPort(kColourStatusPort) & kVerticalRetrace) {
    }
    while (!(pc::ReadPort(kColourStatusPort) & kVerticalRetrace)) {
    }
}

// One row of 2 * w bytes; the screen offset wraps inside the video segment as on the PC.
void MoveRow(int32_t screenCell, int32_t bufferCell, int16_t w, uint8_t* buffer, bool toScreen) {
    const uint16_t segment = Segment(VideoBuffer);
    const uint16_t base = Offset(VideoBuffer);
    for (int32_t i = 0; i < 2 * w; ++i) {
        uint16_t offset = uint16_t(base + (screenCell - 1) * 2 + i);
        uint8_t* video = pc::MemoryAt(pc::Linear(segment, offset));
        uint8_t& held = buffer[(bufferCell - 1) * 2 + i];
        if (toScreen) {
            *video = held;
        } else {
            held = *video;
        }
    }
}

}  // namespace

void SetupVideo() {
    const uint16_t equipment = pc::PeekWord(0x0040, pc::kBdaEquipment);
    switch ((equipment >> 4) & 3) {
        case 3:
            VideoMode = 7;
            break;
        case 2:
            VideoMode = 3;
            break;
        case 1:
            VideoMode = 1;
            break;
        default:
            VideoMode = 0;
            break;
    }
    VideoBuffer = VideoMode == 7 ? 0xB0000000u : 0xB0008000u;
    ScreenColumns = (VideoMode == 0 || VideoMode == 1) ? 40 : 80;
    SetTextRegion(1, 1, ScreenColumns, kScreenRows);
}

void MoveBlock(int16_t left, int16_t top, int16_t right, int16_t bottom, void* buffer, bool toScreen) {
    const int16_t w = int16_t(right - left + 1);
    const int16_t h = int16_t(bottom - top + 1);
    if (w < 1 || h < 1) return;
    uint8_t* bytes = static_cast<uint8_t*>(buffer);
    int32_t s = int32_t(top - 1) * ScreenColumns + left;
    int32_t b = 1;
    auto moveRows = [&](int16_t count) {
        for (int16_t i = 0; i < count; ++i) {
            MoveRow(s, b, w, bytes, toScreen);
            s += ScreenColumns;
            b += w;
        }
    };
    if (VideoMode == 7) {
        moveRows(h);
        return;
    }
    int16_t n = int16_t(kCellsPerRetrace / w);
    if (n > kRowsPerRetraceLimit) n = kRowsPerRetraceLimit;
    // A row wider than one retrace covers still has to move; it goes one row per retrace.
    if (n < 1) n = 1;
    const int16_t groups = int16_t(h / n);
    const int16_t rest = int16_t(h % n);
    for (int16_t g = 0; g < groups; ++g) {
        WaitRetrace();
        moveRows(n);
    }
    if (rest != 0) {
        WaitRetrace();
        moveRows(rest);
    }
}

bool ScreenIsBlank() {
    uint8_t row[80 * 2];
    for (int16_t y = 1; y <= kScreenRows; ++y) {
        MoveBlock(1, y, 80, y, row, false);
        for (int x = 0; x < 80; ++x) {
            const uint8_t ch = row[x * 2];
            if (ch != 0x00 && ch != 0x20) return false;
        }
    }
    return true;
}

uint64_t RetraceWaitCount() {
    return state.retraceWaits;
}
