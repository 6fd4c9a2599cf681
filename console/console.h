// The screen output and key input that TAVREN, TAVREN.OV3 and TAVGEN write and read through.
//
// Text goes straight into video memory at the BIOS cursor in the current attribute, inside the
// current text region. When standard output is no terminal, every line written also goes out as
// plain text, so the generator can be used in scripts and logs.
#pragma once

#include <cstdint>
#include <string_view>

#include "common/shortstr.h"

namespace console {

// Start-up: the current attribute becomes the one of the cell under the cursor, blink cleared; the
// region is the whole screen.
void InitConsole();

// Current attribute.
uint8_t TextAttr();
void SetTextAttr(uint8_t attr);
void TextColor(uint8_t foreground);  // > 15: blinking foreground - 16
void TextBackground(uint8_t background);

// Text region, in screen columns and rows from 1. Ignored when outside the screen or inverted;
// otherwise moves the cursor to its top-left cell.
void SetTextRegion(int left, int top, int right, int bottom);
void GetTextRegion(int& left, int& top, int& right, int& bottom);
// Cursor, 1-based inside the region; a move outside it is ignored.
void GotoXY(int col, int row);
int WhereX();
int WhereY();

// Writes at the cursor; wraps at the region's right edge, a line end on its last row scrolls the
// region up. 7 rings, 8 backs up, 10 goes down a row, 13 to the region's left; every other code
// shows its glyph.
void WriteText(std::string_view text);
void WriteChar(uint8_t ch);
void WriteLine(std::string_view text = {});  // text, then CR LF
// WriteLine of screen characters whose plain output (without a terminal) is `plain`, UTF-8 as a
// file holds it, in place of the glyphs: a text from a UTF-8 file shows as its glyphs and goes
// out as it was written. It starts a plain line of its own.
void WriteLineAs(std::string_view text, std::string_view plain);

void ClearRegion();      // spaces in the current attribute, cursor to the top-left cell
void ClearToEndOfRow();  // from the cursor to the region's right edge

// Reads a line at the cursor with simple editing (printable keys, Backspace, Enter; Esc clears).
common::String255 ReadLine(size_t maxLength = 255);

// Video mode 3, 80 x 25 colour: clears the screen and resets region and attribute (07h).
void SetTextMode3();

// Keys: a non-blocking test and a blocking read; an extended key gives 0, then its scan code.
bool KeyWaiting();
uint8_t ReadKeyChar();

// Speaker.
void Tone(uint32_t hz);  // 18 Hz or less changes nothing
void ToneOff();
void Delay(uint32_t ms);
// False when the speaker is set to silence: a wait that only makes a tone heard can be left out.
bool ToneHeard();

}  // namespace console
