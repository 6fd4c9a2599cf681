// The window stack: overlapping text windows that save and restore what they cover.
#pragma once

#include <cstdint>
#include <string_view>

namespace screen {

uint8_t MakeAttr(uint16_t foreground, uint16_t background);
void InitWindows();
void OpenWindow(int16_t top, int16_t left, int16_t height, int16_t width, uint16_t attribute,
                uint16_t frameStyle, uint16_t shadowKind, uint16_t grow);
void RemoveWindow();
void WindowTitle(int16_t position, std::string_view text);
void FillBlock(int16_t row, int16_t column, int16_t rows, int16_t columns, uint8_t character,
               uint16_t attribute);
int WindowCount();  // the top index: open windows

// For tests: the frames drawn since InitWindows (grow steps included), oldest first; the first 64
// are kept.
struct FrameDrawn {
    int16_t top, left, height, width;
};
int FramesDrawn();
FrameDrawn FrameDrawnAt(int index);

}  // namespace screen
