// The toolkit's keyboard over the BIOS keyboard buffer. Waiting polls the keyboard and the mouse
// driver; both give up the processor when nothing happens, as the PC's idle call does.
#include "toolkit/keys.h"

#include "pc/bios.h"
#include "pc/keycodes.h"
#include "program/program.h"
#include "toolkit/mouse.h"
#include "toolkit/screen.h"

namespace tk {
namespace {

struct ModuleState {
    int buttonCol = 1, buttonRow = 1;
    bool queuedInput = false;
};
ModuleState state;

}  // namespace

bool KeyPressed() {
    return pc::BiosKeyAvailable();
}

uint16_t ReadKeyWord() {
    uint16_t word = pc::BiosReadKey();
    if (word == pc::kKeyCtrlBreak && BreakCheck()) pc::ExitProgram(kBreakExitCode);
    return word;
}

uint16_t ReadKeyOrButton() {
    for (;;) {
        uint16_t word = 0;
        int col = 1, row = 1;
        if (PollMouseKey(word, col, row)) {
            state.buttonCol = col;
            state.buttonRow = row;
            return word;
        }
        if (MousePressPending()) continue;
        if (state.queuedInput || !MousePresent() || pc::BiosKeyAvailable()) return ReadKeyWord();
    }
}

void LastButtonCell(int& col, int& row) {
    col = state.buttonCol;
    row = state.buttonRow;
}

void SetQueuedInput(bool on) {
    state.queuedInput = on;
}

}  // namespace tk
