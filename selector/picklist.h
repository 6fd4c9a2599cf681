// The pick list: numbered text items in a framed window, in one or more columns, with a bar the
// user moves by keys or mouse, type-ahead search, help, and a pick or a quit at the end. It knows
// nothing of files: the caller's item-text function gives the text of item i.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

#include "common/shortstr.h"

namespace selector {

using PickItemText = common::String80 (*)(uint16_t item);
using PickHelp = void (*)(uint8_t code, PickItemText itemText, uint16_t choice);

// 1 window text and items, 2 frame, scroll bar and more indicator, 3 title and search text,
// 4 item under the bar, 5 and 6 the same two in the alternate colours (stored at 0 to 5).
using PickColours = std::array<uint8_t, 6>;

// Module settings; the program sets them at start-up, and each list restores them on its way out
// to what they were when it opened.
void SetPickColumns(uint16_t columns);
uint16_t PickColumns();
void SetPickHelp(PickHelp help);
// With a mouse driver present: the key source becomes keyboard and mouse, and the list handles
// the mouse. Nothing otherwise.
void EnablePickMouse();
bool PickMouse();
void SetPickSearch(bool on);
// A list that shows only part of what there is says so: a note at the right of the top frame line
// ("first 480 of 1,313"), empty for none.
void SetPickNote(std::string_view note);
// A note on the item under the bar, written in the bottom frame line after the search text (the
// selector shows there the host name behind a DOS name); none when not set.
void SetPickBarNote(PickItemText barNote);
// Type-ahead beyond the list: called with the search text (upper case) when no item matches it;
// true when the caller found something it does not show, and the list is to end with the command
// kPickLookUp so that the caller can show it.
using PickLookUp = bool (*)(std::string_view upperSearch);
void SetPickLookUp(PickLookUp lookUp);
// The search text the next list opens with, as if typed there (after a look-up).
void SetPickStartSearch(std::string_view upperSearch);
// Called by the item-text function: the item it is making is drawn in the alternate colours.
void RaisePickAlternate();
// The command that ended the last list (Quit or Select).
uint8_t LastPickCommand();
// Everything back to the start: one column, no help, no mouse, no search (tests).
void ResetPickSettings();

// Shows count items in the window with the outer corners (left, top) and (right, bottom); the
// window is made only as high as its rows need. choice is the item to start on and, after a true
// return, the item under the bar at the end. False when nothing can be shown: no items, no
// item-text function, a window too small for one column or no memory for it.
bool PickList(PickItemText itemText, uint16_t count, int left, int top, int right, int bottom, bool framed,
              const PickColours& colours, std::string_view title, uint16_t& choice);

// What type-ahead matches: the text without its leading blanks and control characters begins
// with the search text, compared in code page 437 upper case.
bool PickTextMatches(std::string_view text, std::string_view upperSearch);

}  // namespace selector
