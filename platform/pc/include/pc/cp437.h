// Code page 437, the PC's character set, and Unicode.
#pragma once

#include <cstdint>

namespace pc {

// Code page 437 to UTF-8: all 256 glyphs, control codes as their glyphs, NUL as a blank.
const char* Cp437ToUtf8(uint8_t ch);
// UTF-8 code point to code page 437, '?' when it has none; also used for host file names.
int UnicodeToCp437(uint32_t codePoint);

}  // namespace pc
