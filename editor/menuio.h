// Reading and writing menu files for the editor: the file read whole, replaced whole or not at
// all, and new empty menus under names no other program can take at the same time.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "common/shortstr.h"

enum class MenuRead {
    Read,       // `bytes` holds the file
    NotOpened,  // missing, or nothing that opens as a file: the command works on an empty menu
    Unusable,   // a read error part-way, or too big to be a menu: it must not be rewritten
};
// Files larger than this are no menus that the editor could rewrite without harm.
constexpr size_t kMaxMenuBytes = 8u << 20;
MenuRead ReadMenuFile(const char* dosPath, std::string& bytes);

// Replaces the file with `bytes`, whole or not at all (the DOS services' whole-file replacement);
// a failure ends the program with the run-time error stop, after removing the empty menu
// `orphan` when one was created for the line that was to be written.
void WriteMenuFile(const char* dosPath, std::string_view bytes, std::string_view orphan);

// The first free name of TAV1.TMU, TAV2.TMU, ... in the current directory, created exclusively
// with `title` as its only line; gives the bare name. A failure to create or write it ends the
// program with the run-time error stop.
String255 CreateEmptyMenu(std::string_view title);
