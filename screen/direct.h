// Direct-video primitives of the window stack: every cell waits for the horizontal retrace (its
// save and restore of the covered cells are the text-screen core's, with the same pacing).
//
// Each call asks the BIOS for the video mode, so the window stack works whatever the video set-up
// did. Coordinates are 1-based screen columns and rows.
#pragma once

#include <cstdint>
#include <string_view>

void WriteAt(int16_t row, int16_t column, std::string_view text, uint8_t attribute);
void WriteCentred(int16_t row, int16_t leftColumn, int16_t rightColumn, std::string_view text,
                  uint8_t attribute);
