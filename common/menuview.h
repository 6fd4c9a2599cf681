// What the shell shows of a menu file: the title and the item lines it numbers, in screen
// characters. The shell draws its menu from it, and the editor holds the shell's copy against the
// file read afresh, so that no command acts on an item the user no longer sees.
#pragma once

#include <cstddef>
#include <string_view>

#include "common/menuline.h"
#include "common/shortstr.h"
#include "common/textcode.h"

namespace common {

constexpr int kMenuItems = 10;

struct MenuView {
    String80 title;                  // the title line's first 80 characters
    String255 item[kMenuItems + 1];  // 1-based; each item line's first 255 characters
    int count = 0;                   // item lines numbered: those whose item title is not empty
};

// How much of a menu file tells its encoding: the text up to a Ctrl-Z, at most this much of it.
// The shell and the editor judge a file by the same bytes, so they always read it alike.
constexpr size_t kEncodingProbe = 64 * 1024;
// A menu file's encoding from its first bytes (`more`: the file goes on behind them).
textcode::Encoding MenuEncoding(std::string_view bytes, bool more);

// Reads the title and the numbered item lines from `reader`, the text converted from `encoding`.
void ReadMenuView(LineReader& reader, textcode::Encoding encoding, MenuView& view);
// The same for a file by its DOS name; false (and an empty view) when it cannot be opened.
bool LoadMenuView(const char* dosName, MenuView& view);
// The same for a whole file's bytes in memory.
void MenuViewOfBytes(std::string_view bytes, MenuView& view);

bool SameView(const MenuView& a, const MenuView& b);

}  // namespace common
