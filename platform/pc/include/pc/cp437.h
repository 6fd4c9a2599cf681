// Code page 437, the PC's character set, and Unicode.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace pc {

// Code page 437 to UTF-8: all 256 glyphs, control codes as their glyphs, NUL as a blank.
const char* Cp437ToUtf8(uint8_t ch);
// UTF-8 code point to code page 437, '?' when it has none; also used for host file names.
int UnicodeToCp437(uint32_t codePoint);

// Decodes the UTF-8 sequence at text[at]: its length and code point, or 0 when the bytes there
// are no UTF-8 (a stray continuation byte, a sequence cut short or overlong, a surrogate).
size_t DecodeUtf8(std::string_view text, size_t at, uint32_t& codePoint);

// Appends a code point (up to U+10FFFF; others as U+FFFD) to UTF-8 text.
void AppendUtf8(std::string& text, uint32_t codePoint);

// DOS text for the host (file names, command words, messages): ASCII as it is, control codes
// included, and 80h-FFh as the glyphs they show.
std::string Cp437TextToUtf8(std::string_view text);
// Host text (UTF-8) in code page 437 for the screen: each character as its code page 437 form or
// look-alike, '?' for one that has none and for each byte that is no UTF-8.
std::string Utf8TextToCp437(std::string_view text);
// What a row of the screen shows, as UTF-8: every code as its glyph, NUL as a blank.
std::string Cp437GlyphsToUtf8(std::string_view cells);

}  // namespace pc
