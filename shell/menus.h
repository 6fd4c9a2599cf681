// The menu in front and the menu stack: levels 1 (root) to 3, each with its file name and title.
#pragma once

#include <cstddef>
#include <cstdint>

#include "common/menuview.h"
#include "common/shortstr.h"

namespace shell {

constexpr int kMaxItems = common::kMenuItems;
constexpr int kMaxEntries = kMaxItems + 1;  // the items and the exit entry
constexpr int kMaxLevel = 3;

struct MenuEntry {
    common::String255 line;  // the whole item line; for the exit entry its text
    char hotLetter = ' ';
    uint8_t hotPosition = 0;  // 1-based position in the item title, 0: none
};

struct MenuTable {
    MenuEntry entry[kMaxEntries + 1];  // 1-based: entry[1] .. entry[count]
    int count = 0;                     // items + 1
    int longestTitle = 0;
    int bar = 1;
};

struct MenuStack {
    int level = 1;  // current level, 0: no menu (the shell ends)
    int displayLevel = 1;
    common::ShortString<40> fileName[kMaxLevel + 1];
    common::String80 title[kMaxLevel + 1];  // title[0] is "Dos"
    MenuTable saved[kMaxLevel + 1];         // saved[1], saved[2]: the state under an open sub-menu
};

// The module state: the menu in front and the stack.
MenuTable& Menu();
MenuStack& Stack();

struct MenuCorners {
    int left, top, right, bottom;
};
MenuCorners MenuWindowCorners(int level);

void ResetMenuStack();            // level 0 title "Dos", level 1 TAVREN.TMU, current level 1
void LoadMenu(int displayLevel);  // reads the level's file into Menu(); sets its title
// The same for a menu file's bytes in memory (tests and fuzzing).
void LoadMenuFromBytes(int displayLevel, const void* bytes, size_t size);
// What the user sees of the menu in front: its title and item lines, as the file held them when
// it was drawn.
common::MenuView ShownMenu();
void ChooseHotLetter(int entry, std::string_view title);
void OpenSubMenu(int item);             // a link item: save this level, next level from field 4
void GoBack();                          // restore the level below (no file is read)
common::String80 ItemTitle(int entry);  // field 1 of the entry's line; the exit entry's whole text

}  // namespace shell
