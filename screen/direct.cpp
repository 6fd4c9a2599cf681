// The window stack's direct-video primitives: on the page of the mode the BIOS reports at each
// call, every cell waiting for the horizontal retrace.
#include "screen/direct.h"

#include "screen/windows.h"
#include "textui/cells.h"

namespace {

constexpr textui::Pacing kPacing = textui::Pacing::PerCell;

}  // namespace

void WriteAt(int16_t row, int16_t column, std::string_view text, uint8_t attribute) {
    textui::WriteRun(textui::BiosPage(), row, column, text, attribute, kPacing);
}

void WriteCentred(int16_t row, int16_t leftColumn, int16_t rightColumn, std::string_view text,
                  uint8_t attribute) {
    const int32_t start = (int32_t(leftColumn) + rightColumn) / 2 - int32_t(text.size() / 2);
    WriteAt(row, int16_t(start), text, attribute);
}

void FillBlock(int16_t row, int16_t column, int16_t rows, int16_t columns, uint8_t character,
               uint16_t attribute) {
    textui::FillRect(textui::BiosPage(), textui::Rect{row, column, rows, columns}, character,
                     uint8_t(attribute), kPacing);
}
