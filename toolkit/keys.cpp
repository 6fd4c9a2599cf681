// The toolkit's keyboard: the text-screen core's key reader with the toolkit's break-key check,
// and the mouse's presses as key words beside the keys once a mouse is there.
#include "toolkit/keys.h"

#include "textui/keys.h"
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
    return textui::KeyWaiting();
}

uint16_t ReadKeyWord() {
    return textui::ReadKeyWord(BreakCheck());
}

uint16_t ReadKeyOrButton() {
    textui::KeyOrButton from;
    from.breakCheck = BreakCheck();
    from.mouse = MousePresent();
    from.twoButtons = TwoButtonDetection();
    from.queued = state.queuedInput;
    return textui::ReadKeyOrButton(from, state.buttonCol, state.buttonRow);
}

void LastButtonCell(int& col, int& row) {
    col = state.buttonCol;
    row = state.buttonRow;
}

void SetQueuedInput(bool on) {
    state.queuedInput = on;
}

}  // namespace tk
