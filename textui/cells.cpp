// The cells and the three ways of pacing writes to them.
#include "textui/cells.h"

#include "pc/bios.h"
#include "pc/machine.h"
#include "pc/ports.h"

namespace textui {
namespace {

constexpr uint8_t kHorizontalRetrace = 0x01;
constexpr uint8_t kVerticalRetrace = 0x08;
constexpr int32_t kCellsPerRetrace = 138;
constexpr int32_t kRowsPerRetraceLimit = 6;

struct ModuleState {
    uint64_t verticalWaits = 0;
};
ModuleState state;

uint16_t StatusPort(const Page& page) {
    return page.mono ? pc::kPortMonoStatus : pc::kPortColourStatus;
}

// Lets a retrace already under way end, then returns as the next one begins.
void WaitFor(uint16_t port, uint8_t bit) {
    while (pc::ReadPort(port) & bit) {
    }
    while (!(pc::ReadPort(port) & bit)) {
    }
}

uint16_t OffsetOf(const Page& page, int32_t column, int32_t row) {
    return uint16_t(page.offset + ((row - 1) * page.columns + (column - 1)) * 2);
}

// The row of `count` cells from (column, row) on as one stretch of memory, or null where it
// would wrap at the end of the segment (then it goes cell by cell).
uint8_t* Stretch(const Page& page, int32_t column, int32_t row, int32_t count) {
    const uint16_t offset = OffsetOf(page, column, row);
    if (uint32_t(offset) + uint32_t(count) * 2 > 0x10000u) return nullptr;
    return pc::MemoryAt(pc::Linear(page.segment, offset));
}

// Visits the cells of a rectangle row by row with its pacing; transfer(cell, index) moves one.
template <typename Transfer>
void ForEachCell(const Page& page, const Rect& rect, Pacing pacing, Transfer transfer) {
    if (rect.rows < 1 || rect.columns < 1) return;
    const uint16_t port = StatusPort(page);
    int32_t index = 0;
    auto row = [&](int32_t r) {
        for (int32_t c = 0; c < rect.columns; ++c) {
            if (pacing == Pacing::PerCell) WaitFor(port, kHorizontalRetrace);
            transfer(CellAt(page, rect.column + c, rect.row + r), index++);
        }
    };
    if (pacing == Pacing::PerCell) {
        for (int32_t r = 0; r < rect.rows; ++r) {
            pc::DisableInterrupts();
            row(r);
            pc::EnableInterrupts();
        }
        return;
    }
    if (pacing == Pacing::None || page.mono) {
        for (int32_t r = 0; r < rect.rows; ++r) row(r);
        return;
    }
    // A row wider than one retrace covers still has to move; it goes one row per retrace.
    const int32_t group =
        std::max<int32_t>(1, std::min(kCellsPerRetrace / rect.columns, kRowsPerRetraceLimit));
    for (int32_t r = 0; r < rect.rows; ++r) {
        if (r % group == 0) {
            ++state.verticalWaits;
            WaitFor(port, kVerticalRetrace);
        }
        row(r);
    }
}

}  // namespace

Page BiosPage() {
    uint8_t mode = 0, columns = 0;
    pc::BiosGetVideoMode(mode, columns);
    if (mode == pc::kModeMono) return Page{0xB000, 0, int16_t(columns), true};
    return Page{0xB800, 0, int16_t(columns), false};
}

Cell CellAt(const Page& page, int32_t column, int32_t row) {
    const uint16_t offset = OffsetOf(page, column, row);
    return {pc::MemoryAt(pc::Linear(page.segment, offset)),
            pc::MemoryAt(pc::Linear(page.segment, uint16_t(offset + 1)))};
}

void WriteRun(const Page& page, int16_t row, int16_t column, std::string_view text, uint8_t attribute,
              Pacing pacing) {
    if (text.empty()) return;
    if (pacing != Pacing::PerCell) {
        if (uint8_t* cells = Stretch(page, column, row, int32_t(text.size()))) {
            for (char c : text) {
                *cells++ = uint8_t(c);
                *cells++ = attribute;
            }
            return;
        }
    }
    const uint16_t port = StatusPort(page);
    if (pacing == Pacing::PerCell) pc::DisableInterrupts();
    for (size_t i = 0; i < text.size(); ++i) {
        if (pacing == Pacing::PerCell) WaitFor(port, kHorizontalRetrace);
        Cell cell = CellAt(page, int32_t(column) + int32_t(i), row);
        *cell.character = uint8_t(text[i]);
        *cell.attribute = attribute;
    }
    if (pacing == Pacing::PerCell) pc::EnableInterrupts();
}

void FillRect(const Page& page, const Rect& rect, uint8_t character, uint8_t attribute, Pacing pacing) {
    ForEachCell(page, rect, pacing, [&](Cell cell, int32_t) {
        *cell.character = character;
        *cell.attribute = attribute;
    });
}

void SaveRect(const Page& page, const Rect& rect, uint8_t* buffer, Pacing pacing) {
    ForEachCell(page, rect, pacing, [&](Cell cell, int32_t i) {
        buffer[2 * i] = *cell.character;
        buffer[2 * i + 1] = *cell.attribute;
    });
}

void RestoreRect(const Page& page, const Rect& rect, const uint8_t* buffer, Pacing pacing) {
    ForEachCell(page, rect, pacing, [&](Cell cell, int32_t i) {
        *cell.character = buffer[2 * i];
        *cell.attribute = buffer[2 * i + 1];
    });
}

uint64_t VerticalRetraceWaits() {
    return state.verticalWaits;
}

}  // namespace textui
