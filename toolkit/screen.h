// The toolkit's screen and keyboard: the video mode and width, direct writes of text with an
// attribute, the hidden text cursor, the break-key check and the BIOS key words.
//
// The file selector stands on this toolkit instead of the screen output of the other programs.
// Coordinates are screen columns and rows counted from 1; writes are clipped to the screen, so no
// caller can write outside video memory's visible page.
#pragma once

#include <cstdint>
#include <string_view>

#include "textui/cursor.h"
#include "textui/keys.h"

namespace tk {

// Reads the current video mode and screen width from the BIOS.
void InitScreen();
uint8_t ScreenMode();
int ScreenWidth();
int ScreenHeight();
// The black-and-white modes 0, 2 and 7, for which window colours are mapped to monochrome ones.
bool BlackAndWhite();
// A window attribute as the screen shows it: unchanged on colour modes; on black-and-white modes
// light on dark becomes normal (07h) or bright (0Fh), dark on light becomes reverse (70h); blink
// is kept.
uint8_t MonoAttr(uint8_t attr);
uint8_t WindowAttr(uint8_t attr);  // MonoAttr in black-and-white modes, attr otherwise

// Straight into video memory, no retrace waits: the cells of one row from (col, row) on.
void WriteText(int col, int row, std::string_view text, uint8_t attr);
void WriteRepeat(int col, int row, uint8_t ch, int count, uint8_t attr);
uint8_t CharAt(int col, int row);
uint8_t AttrAt(int col, int row);

// The text cursor.
using CursorState = textui::CursorState;
CursorState SaveCursor();
void RestoreCursor(const CursorState& cursor);
void HideCursor();
void PutCursor(int col, int row);

// The break-key check: while on, Ctrl+Break (the key word 0000h) read through the toolkit stops
// the program; while off it is a key like any other.
bool BreakCheck();
void SetBreakCheck(bool on);
constexpr int kBreakExitCode = textui::kBreakExitCode;

}  // namespace tk
