// The one reader of the mouse driver, with its two deliveries: the driver's state as it is now
// (buttons and position, for the programs that poll it), and presses of the buttons as key words
// (for the file selector's keys), by the release rule of the two-button detection.
//
// Every read of the driver goes through ReadMouse, so a press that one read sees is kept for the
// key delivery and never lost to the next read.
#pragma once

#include <cstdint>

#include "pc/mouse.h"

namespace textui {

struct MouseReading {
    uint16_t buttons = 0;  // pc::kMouseLeft, kMouseRight, kMouseMiddle
    int16_t x = 0, y = 0;  // driver units
};
// The driver's state now (function 3).
MouseReading ReadMouse();

// Driver units and screen cells from 1.
constexpr int CellOf(int16_t units) {
    return units / pc::kMouseUnitsPerCell + 1;
}
constexpr int16_t UnitsOf(int cell) {
    return int16_t((cell - 1) * pc::kMouseUnitsPerCell);
}

// Key words of button combinations: left EF00h, right EE00h, both ED00h, middle EC00h, and EB00h
// down to E900h for the combinations with the middle button.
constexpr uint16_t kLeftButtonKey = 0xEF00;
constexpr uint16_t kRightButtonKey = 0xEE00;
constexpr uint16_t kBothButtonsKey = 0xED00;
constexpr uint16_t kMiddleButtonKey = 0xEC00;
uint16_t ButtonKeyWord(uint16_t buttons);

// The release rule as a state machine fed with each reading of the buttons. With two-button
// detection a press is delivered when every button is up again, as the combination with the
// most buttons held at one time during it; without, at once as pressed.
struct ButtonTracker {
    bool down = false;       // a press is under way
    bool delivered = false;  // ... and its key was given at the press already
    uint16_t most = 0;       // the combination with the most buttons held so far
};
// True with the key word when the reading completes a press that is to be delivered now.
bool TrackButtons(ButtonTracker& tracker, uint16_t buttons, bool twoButtons, uint16_t& word);

// One look at the driver for the key delivery: true with the key word of a press to deliver now
// and the pointer's cell at that moment. The buttons other reads saw since count too.
bool PollMouseKey(bool twoButtons, uint16_t& word, int& col, int& row);
// A press is under way whose key comes at its release.
bool MousePressPending();
// Forgets a press under way and the buttons seen (the driver was reset under the program).
void ForgetMousePresses();

}  // namespace textui
