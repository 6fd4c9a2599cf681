// The one key reader: the BIOS key words, alone or with mouse presses as key words, and the
// break-key check.
#pragma once

#include <cstdint>

namespace textui {

// A key waits in the keyboard buffer (the test gives up the processor after a few empty polls).
bool KeyWaiting();

// The program's exit code when the break-key check stops it.
constexpr int kBreakExitCode = 255;

// Blocks until a key comes. With breakCheck, Ctrl+Break (the key word 0000h) stops the program.
uint16_t ReadKeyWord(bool breakCheck);

// Where a key word of ReadKeyOrButton may come from, and how.
struct KeyOrButton {
    bool breakCheck = true;
    bool mouse = false;       // a mouse driver is there
    bool twoButtons = false;  // the release rule of PollMouseKey
    // All input is queued beforehand (tests): with no key waiting and no press under way the
    // wait ends with what the keyboard gives when nothing more can come, instead of polling.
    bool queued = false;
};
// Blocks until a key or a mouse press comes, whichever is first. While a press is under way keys
// wait. For a press, col and row become the pointer's cell; a key leaves them as they are.
uint16_t ReadKeyOrButton(const KeyOrButton& from, int& col, int& row);

}  // namespace textui
