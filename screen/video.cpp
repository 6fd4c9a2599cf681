// Adapter detection and block moves between the text screen and memory, on the page the video
// set-up found, paced by the vertical retrace on colour adapters so that the copy shows no snow.
#include "screen/video.h"

#include "console/console.h"
#include "pc/bios.h"
#include "pc/machine.h"
#include "textui/cells.h"

int16_t VideoMode = pc::kModeMono;
int16_t ScreenColumns = 80;
uint32_t VideoBuffer = 0;

namespace {

constexpr int kScreenRows = 25;
constexpr uint32_t kMonoBuffer = 0xB0000000u;    // B000:0000
constexpr uint32_t kColourBuffer = 0xB0008000u;  // B000:8000, the colour buffer at B8000h

}  // namespace

textui::Page VideoPage() {
    return textui::Page{uint16_t(VideoBuffer >> 16), uint16_t(VideoBuffer & 0xFFFF), ScreenColumns,
                        VideoMode == pc::kModeMono};
}

void SetupVideo() {
    const uint16_t equipment = pc::PeekWord(0x0040, pc::kBdaEquipment);
    switch ((equipment >> 4) & 3) {
        case 3:
            VideoMode = pc::kModeMono;
            break;
        case 2:
            VideoMode = pc::kModeColour;
            break;
        case 1:
            VideoMode = 1;
            break;
        default:
            VideoMode = 0;
            break;
    }
    VideoBuffer = VideoMode == pc::kModeMono ? kMonoBuffer : kColourBuffer;
    ScreenColumns = (VideoMode == 0 || VideoMode == 1) ? 40 : 80;
    SetTextRegion(1, 1, ScreenColumns, kScreenRows);
}

void MoveBlock(int16_t left, int16_t top, int16_t right, int16_t bottom, void* buffer, bool toScreen) {
    const textui::Rect rect{top, left, int16_t(bottom - top + 1), int16_t(right - left + 1)};
    uint8_t* bytes = static_cast<uint8_t*>(buffer);
    if (toScreen) {
        textui::RestoreRect(VideoPage(), rect, bytes, textui::Pacing::PerBlock);
    } else {
        textui::SaveRect(VideoPage(), rect, bytes, textui::Pacing::PerBlock);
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
    return textui::VerticalRetraceWaits();
}
