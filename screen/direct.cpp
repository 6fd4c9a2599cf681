// Cell-by-cell video access paced by the horizontal retrace, so colour adapters show no snow.
#include "screen/direct.h"

#include "pc/bios.h"
#include "pc/machine.h"
#include "pc/ports.h"
#include "screen/windows.h"

namespace {

// Writes, fills, saves and restores text cells straight in video memory, starting each cell as a
// horizontal retrace begins. Every public call ends in WriteFrom or ForEachCell, which look up the
// adapter once, wait before each cell and then touch its character and attribute together. Nothing
// is remembered between calls, so the caller owns the buffer and must restore the same rectangle
// it saved.
constexpr uint8_t kHorizontalRetrace = 0x01;

struct Adapter {
    uint16_t segment;
    uint16_t statusPort;
    uint16_t columns;
};

Adapter CurrentAdapter() {
    uint8_t mode = 0;
    uint8_t columns = 0;
    pc::BiosGetVideoMode(mode, columns);
    if (mode == 7) return {0xB000, pc::kPortMonoStatus, columns};
    return {0xB800, pc::kPortColourStatus, columns};
}

// The first loop lets a retrace already under way run out; without it a cell could start near the
// end of one and spill into the visible part of the line.
void WaitHorizontalRetrace(const Adapter& adapter) {
    while (pc::ReadPort(adapter.statusPort) & kHorizontalRetrace) {
    }
    while (!(pc::ReadPort(adapter.statusPort) & kHorizontalRetrace)) {
    }
}

// The two bytes of cell (column, row); offsets wrap inside the video segment as on the PC, so a
// cell off the screen never leaves video memory.
struct Cell {
    uint8_t* character;
    uint8_t* attribute;
};

Cell CellAt(const Adapter& adapter, int32_t column, int32_t row) {
    // With 80 columns, column 1 of row 2 gives offset 160. Column 81 of row 1 gives the same
    // offset, so text past the right edge continues on the next row.
    const uint16_t offset = uint16_t(((row - 1) * adapter.columns + (column - 1)) * 2);
    return {pc::MemoryAt(pc::Linear(adapter.segment, offset)),
            pc::MemoryAt(pc::Linear(adapter.segment, uint16_t(offset + 1)))};
}

void WriteFrom(int16_t row, int16_t column, std::string_view text, uint8_t attribute) {
    if (text.empty()) return;
    const Adapter adapter = CurrentAdapter();
    // Interrupts stay off for the whole string, so that no handler runs between the wait and the
    // two stores.
    pc::DisableInterrupts();
    for (size_t i = 0; i < text.size(); ++i) {
        WaitHorizontalRetrace(adapter);
        Cell cell = CellAt(adapter, int32_t(column) + int32_t(i), row);
        *cell.character = uint8_t(text[i]);
        *cell.attribute = attribute;
    }
    pc::EnableInterrupts();
}

// Visits every cell of a rectangle row by row, interrupts off for each row.
template <typename Transfer>
void ForEachCell(int16_t row, int16_t column, int16_t rows, int16_t columns, Transfer transfer) {
    if (rows < 1 || columns < 1) return;
    const Adapter adapter = CurrentAdapter();
    // Runs on across rows, which gives SaveBlock and RestoreBlock the same buffer position for the
    // same cell.
    int32_t index = 0;
    for (int32_t r = 0; r < rows; ++r) {
        pc::DisableInterrupts();
        for (int32_t c = 0; c < columns; ++c) {
            WaitHorizontalRetrace(adapter);
            transfer(CellAt(adapter, column + c, row + r), index++);
        }
        pc::EnableInterrupts();
    }
}

}  // namespace

void WriteAt(int16_t row, int16_t column, std::string_view text, uint8_t attribute) {
    WriteFrom(row, column, text, attribute);
}

void WriteCentred(int16_t row, int16_t leftColumn, int16_t rightColumn, std::string_view text,
                  uint8_t attribute) {
    // Halves round down: columns 1 to 80 with 10 characters give 40 - 5 = 35, so the text fills 35
    // to 44. Text wider than the span is not cut and starts left of leftColumn.
    const int32_t start = (int32_t(leftColumn) + rightColumn) / 2 - int32_t(text.size() / 2);
    WriteFrom(row, int16_t(start), text, attribute);
}

void FillBlock(int16_t row, int16_t column, int16_t rows, int16_t columns, uint8_t character,
               uint16_t attribute) {
    ForEachCell(row, column, rows, columns, [&](Cell cell, int32_t) {
        *cell.character = character;
        *cell.attribute = uint8_t(attribute);
    });
}

void SaveBlock(int16_t row, int16_t column, int16_t rows, int16_t columns, uint8_t* buffer) {
    ForEachCell(row, column, rows, columns, [&](Cell cell, int32_t i) {
        buffer[2 * i] = *cell.character;
        buffer[2 * i + 1] = *cell.attribute;
    });
}

void RestoreBlock(int16_t row, int16_t column, int16_t rows, int16_t columns, const uint8_t* buffer) {
    ForEachCell(row, column, rows, columns, [&](Cell cell, int32_t i) {
        *cell.character = buffer[2 * i];
        *cell.attribute = buffer[2 * i + 1];
    });
}
