// The terminal's terminfo entry beyond the renderer's capabilities (host/display.h): its key
// strings for the decoder, its colours and whether it can place the cursor. Read once per
// machine, together with the capabilities.
#pragma once

#include "host/decoder.h"

namespace pc {

struct TerminalEntry {
    bool known = false;        // TERM names an entry of the terminfo database
    bool placesCursor = true;  // cup: an entry without it (dumb) cannot show a screen
    int colours = -1;          // colors; -1 when the entry names none (a monochrome terminal)
    // smkx and rmkx: the keypad's application mode on and off, in which the keys send what the
    // entry's key strings say (st sends Delete as CSI P outside it).
    char keypadOn[16] = {};
    char keypadOff[16] = {};
};

// From the entry of `term`; `keys` (when given) receives its key strings, numbered as the
// terminal's convention numbers them.
TerminalEntry ReadTerminalEntry(const char* term, KeyStrings* keys);

// This terminal's (TERM): what the first program of the machine read.
const TerminalEntry& TerminalEntryFacts();
const KeyStrings& TerminalKeyStrings();

}  // namespace pc
