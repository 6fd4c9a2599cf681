// The menu editor: the commands that the shell's Shift+F1 to Shift+F4 run on the menu in front.
#pragma once

#include <cstdint>

#include "common/menuview.h"
#include "common/shortstr.h"

namespace editor {

// One editor command on the menu file `menuPath`: '1' changes the title, '2' deletes the item the
// shell shows at position `slot` (from 1), '3' edits it, '4' inserts a new item there. `shown` is
// what the shell shows of the menu; the file is read afresh first, and when it no longer holds
// that, nothing is changed (a beep): the items would not be the ones the user chose.
//
// `changed` tells the shell to draw the menu anew from its file: the command wrote it, or found it
// changed by another program (before the command, or while its dialog was open). `message` is a
// failure the user must see (the file cannot be written, and why), empty when there is none.
void EditMenu(char command, const common::String255& menuPath, int16_t slot, const common::MenuView& shown,
              bool& changed, common::String80& message);

}  // namespace editor
