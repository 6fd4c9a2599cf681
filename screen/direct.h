// Direct-video primitives of the window stack: every cell waits for the horizontal retrace.
//
// Each call asks the BIOS for the video mode, so the window stack works whatever the video set-up
// did. Coordinates are 1-based screen columns and rows.
#pragma once

#include <cstdint>
#include <string_view>

void WriteAt(int16_t row, int16_t column, std::string_view text, uint8_t attribute);
void WriteCentred(int16_t row, int16_t leftColumn, int16_t rightColumn, std::string_view text,
                  uint8_t attribute);
// buffer holds rows x columns cells, two bytes each (character, attribute), row after row.
void SaveBlock(int16_t row, int16_t column, int16_t rows, int16_t columns, uint8_t* buffer);
void RestoreBlock(int16_t row, int16_t column, int16_t rows, int16_t columns, const uint8_t* buffer);
