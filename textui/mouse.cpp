/*
 * Turns mouse button readings into key words, given at the press or at the release. ReadMouse
 * collects the buttons of each reading in a shared latch; PollMouseKey joins that latch with a
 * fresh reading and then empties it. TrackButtons takes the joined buttons and carries the press
 * from one poll to the next.
 */
#include "textui/mouse.h"

#include <bit>

namespace textui {
namespace {

struct ModuleState {
    ButtonTracker tracker;
    uint16_t latched = 0;  // buttons seen by reads since the last poll for keys
};
ModuleState state;

}  // namespace

MouseReading ReadMouse() {
    MouseReading r;
    pc::MouseDriverRead(r.buttons, r.x, r.y);
    state.latched |= r.buttons;
    return r;
}

uint16_t ButtonKeyWord(uint16_t buttons) {
    buttons &= pc::kMouseButtons;
    // A mask of 3 gives F0h - 3 = EDh, so the word ED00h.
    return buttons ? uint16_t((0xF0 - buttons) << 8) : 0;
}

bool TrackButtons(ButtonTracker& tracker, uint16_t buttons, bool twoButtons, uint16_t& word) {
    buttons &= pc::kMouseButtons;
    if (buttons != 0) {
        if (!tracker.down) {
            tracker.down = true;
            tracker.most = buttons;
            tracker.delivered = !twoButtons;
            if (!twoButtons) {
                word = ButtonKeyWord(buttons);
                return true;
            }
        } else if (std::popcount(buttons) > std::popcount(tracker.most)) {
            // Only a higher count replaces the combination: 1, then 3, then 2 ends as 3.
            tracker.most = buttons;
        }
        return false;
    }
    if (!tracker.down) return false;
    bool deliver = !tracker.delivered;
    word = ButtonKeyWord(tracker.most);
    tracker = ButtonTracker();
    return deliver;
}

bool PollMouseKey(bool twoButtons, uint16_t& word, int& col, int& row) {
    const uint16_t seen = state.latched;
    MouseReading r = ReadMouse();
    uint16_t buttons = uint16_t(r.buttons | seen);
    // Cleared after ReadMouse, which latches its own reading too; otherwise a button already
    // released would count again at the next poll.
    state.latched = 0;
    col = CellOf(r.x);
    row = CellOf(r.y);
    return TrackButtons(state.tracker, buttons, twoButtons, word);
}

bool MousePressPending() {
    return state.tracker.down && !state.tracker.delivered;
}

void ForgetMousePresses() {
    state.tracker = ButtonTracker();
    state.latched = 0;
}

}  // namespace textui
