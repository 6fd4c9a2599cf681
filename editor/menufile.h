// The menu file as the editor holds it for one command: the title line and the item lines the
// shell numbers, each kept whole with its own line end, and everything else of the file kept byte
// for byte, so that a rewrite changes only what the command changed.
//
// The shell numbers the item lines whose item title is not empty, up to 10 (the slots). Lines
// with an empty item title stay where they are, in front of the slot they precede; whatever lies
// behind the 10th slot's line (further items, a Ctrl-Z and what follows it) is kept as it is.
//
// Line ends: a line the command did not touch keeps the one it had (CR LF, CR, or LF as Linux
// editors write it; none for a last line without one). A line the editor writes anew, and one it
// changed that had none, ends as the file's lines do (its first line end), or in CR LF when the
// file has none: a file from a Linux editor stays a Linux text file, and files we make are DOS
// text files.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "common/shortstr.h"
#include "common/textcode.h"

namespace editor {

constexpr int kSlots = 10;

struct MenuSlot {
    std::string line;    // the whole item line, without its line end
    std::string end;     // its line end as in the file
    std::string before;  // unnumbered lines in front of it, with their line ends, as in the file
};

struct MenuImage {
    std::string title;  // the whole title line, without its line end
    std::string titleEnd;
    MenuSlot slot[kSlots + 1];  // 1-based: slot[1] .. slot[count]
    int count = 0;
    std::string rest;              // everything behind the last line read, as in the file
    std::string newline = "\r\n";  // the line end of lines written anew
    textcode::Encoding encoding = textcode::Encoding::Ascii;
};

// Splits the bytes of a menu file by the reading rules of the menu files: a line ends at CR (an
// LF right after it belongs to the line end) or at a lone LF, Ctrl-Z ends the file.
void ParseMenu(std::string_view bytes, MenuImage& image);
// The file again.
std::string MenuBytes(const MenuImage& image);

// What the shell shows of the title and of a slot's line (empty beyond the count): its first 255
// characters, in screen characters.
common::String255 ScreenTitle(const MenuImage& image);
common::String255 ScreenLine(const MenuImage& image, int slot);

// The title line replaced.
void SetTitle(MenuImage& image, std::string_view title);
// The slot operations; slots beyond the count are empty, so `slot` is taken as at most count + 1.
void DeleteSlot(MenuImage& image, int slot);  // the slots behind it move up
// A new line at `slot`, the slots from there on moving down; false when all 10 are in use.
[[nodiscard]] bool InsertSlot(MenuImage& image, int slot, std::string_view line);
// The slot's line replaced; an empty slot behind the last one appends the line (false when all
// 10 are in use).
[[nodiscard]] bool ReplaceSlot(MenuImage& image, int slot, std::string_view line);

// Field n (1 to 4) of a whole item line, and what follows its fourth `|` (fields 5 and 6 and
// anything behind them), by the rule of the field extractor but without its 255-character limit.
std::string_view WholeField(std::string_view line, int n);
std::string_view BehindFourthField(std::string_view line);

}  // namespace editor
