// The toolkit's mouse services over the machine's mouse driver: reset, pointer position, show and
// hide, confinement, the software text pointer, and mouse buttons delivered as key words.
//
// Positions are screen cells from 1 (the driver counts 8 units per cell). Every read of the
// driver goes through the text-screen core's reader, so a press that one read sees is never lost
// to the next.
#pragma once

#include <cstdint>

#include "textui/mouse.h"

namespace tk {

// Resets the driver. With a driver present the pointer is confined to the whole screen; false
// when there is none (everything here then does nothing).
bool InitMouse();
bool MousePresent();

void ShowMouse();
void HideMouse();
bool MouseVisible();

void MouseWhere(int& col, int& row);
void MoveMouse(int col, int row);

struct MouseBox {
    int left = 1, top = 1, right = 80, bottom = 25;
    bool Holds(int col, int row) const { return col >= left && col <= right && row >= top && row <= bottom; }
};
void ConfineMouse(const MouseBox& box);
MouseBox MouseConfinement();

// The software text pointer: the cell under it becomes (cell AND screenMask) XOR pointerMask,
// character in the low byte, attribute in the high byte.
void SetTextPointer(uint16_t screenMask, uint16_t pointerMask);

// Two-button detection (the release rule of textui::TrackButtons): while on, a press is delivered
// when every button is up again, as the combination with the most buttons held at one time
// during it; while off, at once as pressed.
void SetTwoButtonDetection(bool on);
bool TwoButtonDetection();

// Confinement, text pointer and visibility as this module set them, applied to the driver again
// (a child program may have reset it).
void RestoreMouseDriver();

// Key words of button combinations (the text-screen core's): left EF00h, right EE00h, both
// ED00h, middle EC00h.
using textui::kBothButtonsKey;
using textui::kLeftButtonKey;
using textui::kMiddleButtonKey;
using textui::kRightButtonKey;

// One look at the driver: true with the key word of a press to deliver now and the pointer cell
// at that moment.
bool PollMouseKey(uint16_t& word, int& col, int& row);
// A press is under way whose key comes at its release.
bool MousePressPending();

}  // namespace tk
