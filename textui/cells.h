// The text screen's cells in video memory, and how writes to them wait for the display.
//
// Every face of the screen stands on these: the screen output and the window stack of the shell,
// the editor, the viewer and the generator, and the file selector's toolkit. What differs between
// them is which page they address (the one the BIOS reports now, or the one the video set-up
// found) and how they pace their writes; both are the caller's choice, not the cells'.
// Coordinates are 1-based screen columns and rows. Offsets wrap inside the video segment as on
// the PC, so that a cell off the screen never leaves video memory.
#pragma once

#include <cstdint>
#include <string_view>

namespace textui {

// A page of text video memory: where it starts, how wide its rows are, and whether it is the
// monochrome adapter's (status port 3BAh) or the colour one's (3DAh).
struct Page {
    uint16_t segment = 0xB800;
    uint16_t offset = 0;
    int16_t columns = 80;
    bool mono = false;
};

// The page of the video mode the BIOS reports now (interrupt 10h, function 0Fh): B000h in mode 7,
// B800h in every other, as wide as the BIOS says.
Page BiosPage();

// How a write waits for the display, so that colour adapters show no snow:
//   None      not at all (the cells are written at once);
//   PerCell   for the horizontal retrace before every cell, interrupts off for each row of a
//             rectangle or for a whole run of text;
//   PerBlock  for the vertical retrace before each group of rows of a rectangle (as many rows as
//             138 cells hold, at most 6); the monochrome adapter is written unpaced.
enum class Pacing : uint8_t { None, PerCell, PerBlock };

// A rectangle of cells: its top-left cell and its size. No rows or no columns: nothing.
struct Rect {
    int16_t row = 1, column = 1, rows = 0, columns = 0;
};

// The two bytes of a cell.
struct Cell {
    uint8_t* character;
    uint8_t* attribute;
};
Cell CellAt(const Page& page, int32_t column, int32_t row);

// A run of text from (column, row) on, each character with the attribute.
void WriteRun(const Page& page, int16_t row, int16_t column, std::string_view text, uint8_t attribute,
              Pacing pacing);
// Every cell of the rectangle.
void FillRect(const Page& page, const Rect& rect, uint8_t character, uint8_t attribute, Pacing pacing);
// The rectangle's cells to or from a buffer of rows x columns cells (character, attribute), row
// after row.
void SaveRect(const Page& page, const Rect& rect, uint8_t* buffer, Pacing pacing);
void RestoreRect(const Page& page, const Rect& rect, const uint8_t* buffer, Pacing pacing);

// Vertical-retrace waits of block-paced moves since the program started, so tests can see the
// grouping.
uint64_t VerticalRetraceWaits();

}  // namespace textui
