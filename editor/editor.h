// The menu editor: the commands that the shell's Shift+F1 to Shift+F4 run on the menu in front.
#pragma once

#include <cstdint>

#include "common/shortstr.h"

// One editor command on the menu file `menuPath`: '1' changes the title, '2' deletes the item the
// shell shows at position `slot` (from 1), '3' edits it, '4' inserts a new item there. The file
// is read afresh first; `changed` tells whether it was written again.
void EditMenu(char command, const String255& menuPath, int16_t slot, bool& changed);
