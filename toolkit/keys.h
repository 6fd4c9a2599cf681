// The toolkit's keyboard: BIOS key words (character in the low byte, scan code in the high byte),
// alone or together with mouse buttons delivered as key words.
#pragma once

#include <cstdint>

namespace tk {

bool KeyPressed();
// Blocks until a key comes. With the break-key check on, Ctrl+Break stops the program.
uint16_t ReadKeyWord();
// Blocks until a key or a mouse-button press comes, whichever is first (the release rule of the
// mouse services decides when a press comes). While a press is under way keys wait. The cell of
// the pointer for the last button word read is kept.
uint16_t ReadKeyOrButton();
void LastButtonCell(int& col, int& row);

// For a machine whose input is all queued beforehand (tests): when no key waits and no press is
// under way, the wait ends with what the keyboard gives when nothing more can come (Esc), instead
// of polling for ever.
void SetQueuedInput(bool on);

}  // namespace tk
