// Field lists and the case rules of the menu files and the generator table.
#pragma once

#include <cstdint>
#include <string_view>

#include "common/shortstr.h"

namespace common {

// Field n (from 1) of a `|`-separated list; empty when there are fewer fields.
String255 GetField(std::string_view list, int n);

// The menu files' upper case: only a to z change.
char UpperAscii(char c);
String255 UpperAscii(std::string_view text);

// Code page 437 case tables (letters with diacritics included), shared with the file selector.
uint8_t UpperCp437(uint8_t c);
uint8_t LowerCp437(uint8_t c);

}  // namespace common
