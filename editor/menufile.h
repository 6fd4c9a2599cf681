// The menu file as the editor holds it for one command: the title line and the item lines the
// shell numbers, each kept whole, and everything else of the file kept byte for byte, so that a
// rewrite changes only what the command changed.
//
// The shell numbers the item lines whose item title is not empty, up to 10 (the slots). Lines
// with an empty item title stay where they are, in front of the slot they precede; whatever lies
// behind the 10th slot's line (further items, a Ctrl-Z and what follows it) is kept as it is.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "common/shortstr.h"

constexpr int kSlots = 10;

struct MenuSlot {
    std::string line;    // the whole item line, without its line end
    std::string before;  // unnumbered lines in front of it, with their line ends, as in the file
};

struct MenuImage {
    std::string title;          // the whole title line, without its line end
    MenuSlot slot[kSlots + 1];  // 1-based: slot[1] .. slot[count]
    int count = 0;
    std::string rest;  // everything behind the last line read, as in the file
};

// Splits the bytes of a menu file by the reading rules of the menu files: a line ends at CR (an
// LF right after it belongs to the line end), Ctrl-Z ends the file.
void ParseMenu(std::string_view bytes, MenuImage& image);
// The file again: the title and the slots with CR LF line ends, the rest as it was.
std::string MenuBytes(const MenuImage& image);

// What the shell reads of a line: the title's and an item line's first 255 characters.
String255 SlotLine(const MenuImage& image, int slot);  // empty beyond the count
String255 MenuTitle(const MenuImage& image);

// The slot operations; slots beyond the count are empty, so `slot` is taken as at most count + 1.
void DeleteSlot(MenuImage& image, int slot);  // the slots behind it move up
// A new line at `slot`, the slots from there on moving down; false when all 10 are in use.
bool InsertSlot(MenuImage& image, int slot, std::string_view line);
// The slot's line replaced; an empty slot behind the last one appends the line.
void ReplaceSlot(MenuImage& image, int slot, std::string_view line);

// Field n (1 to 4) of a whole item line, and what follows its fourth `|` (fields 5 and 6 and
// anything behind them), by the rule of the field extractor but without its 255-character limit.
std::string_view WholeField(std::string_view line, int n);
std::string_view BehindFourthField(std::string_view line);
