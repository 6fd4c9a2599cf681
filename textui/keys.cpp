/*
 * Reads key words from the BIOS and, for callers that want it, takes mouse presses as keys.
 */
#include "textui/keys.h"

#include "pc/bios.h"
#include "pc/keycodes.h"
#include "program/program.h"
#include "textui/mouse.h"

namespace textui {

bool KeyWaiting() {
    return pc::BiosKeyAvailable();
}

uint16_t ReadKeyWord(bool breakCheck) {
    uint16_t word = pc::BiosReadKey();
    if (word == pc::kKeyCtrlBreak && breakCheck) pc::ExitProgram(kBreakExitCode);
    return word;
}

uint16_t ReadKeyOrButton(const KeyOrButton& from, int& col, int& row) {
    for (;;) {
        uint16_t word = 0;
        int c = 1, r = 1;
        if (from.mouse && PollMouseKey(from.twoButtons, word, c, r)) {
            col = c;
            row = r;
            return word;
        }
        // While a press is pending the keyboard is left unread, so typed keys stay queued.
        if (from.mouse && MousePressPending()) continue;
        // Without a mouse, or with queued set, this reads even when no key is ready.
        if (from.queued || !from.mouse || pc::BiosKeyAvailable()) return ReadKeyWord(from.breakCheck);
    }
}

}  // namespace textui
