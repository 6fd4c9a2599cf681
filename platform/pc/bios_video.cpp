// The video half of interrupt 10h, over the BIOS data area and video memory of the machine.
#include <cstring>

#include "pc/bios.h"
#include "pc/host_link.h"
#include "pc/machine_state.h"
#include "pc/speaker.h"

namespace pc {
namespace {

constexpr uint16_t kBdaSegment = 0x40;

// Cells are read and written as bytes (character, then attribute), as the adapter holds them.
uint8_t* Cells() {
    return MemoryAt(VideoBase());
}

void PutCell(uint8_t* cells, int index, uint8_t ch, uint8_t attr) {
    cells[2 * index] = ch;
    cells[2 * index + 1] = attr;
}

int Columns() {
    int columns = PeekByte(kBdaSegment, kBdaColumns);
    return columns >= 1 && columns <= kColumns ? columns : kColumns;
}

// Scrolls the whole screen up one row; the new bottom row is blank in `attr`.
void ScrollScreen(uint8_t attr) {
    uint8_t* cells = Cells();
    int columns = Columns();
    std::memmove(cells, cells + 2 * columns, 2 * size_t(columns) * (kRows - 1));
    for (int c = 0; c < columns; ++c) PutCell(cells, (kRows - 1) * columns + c, ' ', attr);
}

}  // namespace

uint32_t VideoBase() {
    return PeekByte(kBdaSegment, kBdaVideoMode) == kModeMono ? kMonoVideo : kColourVideo;
}

void BiosGetVideoMode(uint8_t& mode, uint8_t& columns) {
    mode = PeekByte(kBdaSegment, kBdaVideoMode);
    columns = PeekByte(kBdaSegment, kBdaColumns);
}

// Only the two 80 x 25 text modes exist on this machine; any other request gives colour text.
void BiosSetVideoMode(uint8_t mode) {
    bool mono = mode == kModeMono;
    PokeByte(kBdaSegment, kBdaVideoMode, mono ? kModeMono : kModeColour);
    PokeWord(kBdaSegment, kBdaColumns, kColumns);
    uint8_t* cells = Cells();
    for (int i = 0; i < kRows * kColumns; ++i) PutCell(cells, i, ' ', 0x07);
    BiosSetCursorPos(0, 0);
    BiosSetCursorShape(mono ? kCursorShapeMono : kCursorShapeColour);
}

void BiosSetCursorShape(uint16_t cx) {
    PokeWord(kBdaSegment, kBdaCursorShape, cx);
}

uint16_t BiosGetCursorShape() {
    return PeekWord(kBdaSegment, kBdaCursorShape);
}

void BiosSetCursorPos(uint8_t col, uint8_t row) {
    PokeByte(kBdaSegment, kBdaCursorPos, col);
    PokeByte(kBdaSegment, kBdaCursorPos + 1, row);
}

void BiosGetCursorPos(uint8_t& col, uint8_t& row) {
    col = PeekByte(kBdaSegment, kBdaCursorPos);
    row = PeekByte(kBdaSegment, kBdaCursorPos + 1);
}

// The control bits at 01 switch the cursor off; a start line below the end line shows nothing on
// the adapters we model either.
bool CursorShapeHidden(uint16_t cx) {
    if ((cx & kCursorControl) == kCursorOff) return true;
    return ((cx >> 8) & 0x1F) > (cx & 0x1F);
}

void BiosTeletype(uint8_t ch) {
    uint8_t col, row;
    BiosGetCursorPos(col, row);
    int columns = Columns();
    if (col >= columns) col = uint8_t(columns - 1);
    if (row >= kRows) row = kRows - 1;
    uint8_t* cells = Cells();
    uint8_t attr = cells[2 * (row * columns + col) + 1];
    bool lineFeed = false;
    switch (ch) {
        case 7:
            SpeakerBeep();
            return;
        case 8:
            if (col > 0) --col;
            break;
        case 10:
            lineFeed = true;
            break;
        case 13:
            col = 0;
            break;
        default:
            cells[2 * (row * columns + col)] = ch;
            if (++col >= columns) {
                col = 0;
                lineFeed = true;
            }
            break;
    }
    if (lineFeed) {
        if (row + 1 >= kRows) {
            ScrollScreen(attr);
        } else {
            ++row;
        }
    }
    BiosSetCursorPos(col, row);
    MaybePresent();
}

}  // namespace pc
