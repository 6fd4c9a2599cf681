// What the editor draws besides its fields: the key line on row 24, the help line on row 25, the
// dialog windows at row 6, column 44, and their labels.
#pragma once

#include <cstdint>
#include <string_view>

constexpr uint8_t kWhiteOnBlue = 1 * 16 + 15;
constexpr uint8_t kBlackOnBlue = 1 * 16 + 0;
constexpr uint8_t kYellowOnBlue = 1 * 16 + 14;
constexpr uint8_t kWhiteOnGreen = 2 * 16 + 15;
constexpr uint8_t kWhiteOnMagenta = 5 * 16 + 15;  // a field while it is edited

// Row 24: Enter End, Esc Quit, ? Help; the item form adds the arrows and Move Bar in front.
void DrawKeyLine();
void AddMoveBarToKeyLine();
// Row 25 in white on green; the attribute and the text region are kept.
void ShowHelpLine(std::string_view text);
// A window of the window stack at row 6, column 44, white on blue, no frame, shadow on the left,
// growing open; its inside becomes the text region.
void OpenDialog(int16_t height, int16_t width);
// Text at a position of the text region in the attribute given (it stays the current one).
void WriteInDialog(int column, int row, std::string_view text, uint8_t attribute);
