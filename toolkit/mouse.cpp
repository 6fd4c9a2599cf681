// The toolkit's mouse services. The driver cannot tell a program its confinement or whether the
// pointer shows, so this module keeps what it set.
#include "toolkit/mouse.h"

#include "pc/mouse.h"
#include "textui/mouse.h"
#include "toolkit/screen.h"

namespace tk {
namespace {

struct ModuleState {
    bool present = false;
    bool visible = false;
    MouseBox box;
    uint16_t screenMask = pc::kDefaultScreenMask, pointerMask = pc::kDefaultPointerMask;
    bool textPointerSet = false;
    bool twoButtons = false;
};
ModuleState state;

void ApplyBox(const MouseBox& box) {
    pc::MouseDriverConfineX(textui::UnitsOf(box.left), textui::UnitsOf(box.right));
    pc::MouseDriverConfineY(textui::UnitsOf(box.top), textui::UnitsOf(box.bottom));
}

}  // namespace

bool InitMouse() {
    int16_t status = 0;
    uint16_t buttons = 0;
    pc::MouseDriverReset(status, buttons);
    // This also drops two-button detection and the text pointer masks, so callers set those after
    // InitMouse, not before.
    state = ModuleState();
    textui::ForgetMousePresses();
    state.present = status == -1;
    // Needs present to be set already, since ConfineMouse returns early without it.
    if (state.present) ConfineMouse(MouseBox{1, 1, ScreenWidth(), ScreenHeight()});
    return state.present;
}

bool MousePresent() {
    return state.present;
}

void ShowMouse() {
    // The driver counts hides against shows, so repeated calls must not reach it: after two hides,
    // one show would leave the pointer invisible.
    if (!state.present || state.visible) return;
    pc::MouseDriverShow();
    state.visible = true;
}

void HideMouse() {
    if (!state.present || !state.visible) return;
    pc::MouseDriverHide();
    state.visible = false;
}

bool MouseVisible() {
    return state.visible;
}

void MouseWhere(int& col, int& row) {
    // Without a driver the caller gets cell (1, 1).
    col = row = 1;
    if (!state.present) return;
    // Reading through ReadMouse latches the buttons, so a press seen here still reaches the next
    // PollMouseKey.
    const textui::MouseReading r = textui::ReadMouse();
    col = textui::CellOf(r.x);
    row = textui::CellOf(r.y);
}

void MoveMouse(int col, int row) {
    if (!state.present) return;
    pc::MouseDriverMoveTo(textui::UnitsOf(col), textui::UnitsOf(row));
}

void ConfineMouse(const MouseBox& box) {
    if (!state.present) return;
    state.box = box;
    ApplyBox(box);
}

MouseBox MouseConfinement() {
    return state.box;
}

void SetTextPointer(uint16_t screenMask, uint16_t pointerMask) {
    state.screenMask = screenMask;
    state.pointerMask = pointerMask;
    state.textPointerSet = true;
    if (state.present) pc::MouseDriverTextPointer(screenMask, pointerMask);
}

void SetTwoButtonDetection(bool on) {
    state.twoButtons = on;
}

bool TwoButtonDetection() {
    return state.twoButtons;
}

void RestoreMouseDriver() {
    if (!state.present) return;
    ApplyBox(state.box);
    // Masks that were never set are not sent, which leaves the driver's own text pointer in place.
    if (state.textPointerSet) pc::MouseDriverTextPointer(state.screenMask, state.pointerMask);
    // A driver reset leaves the pointer hidden, so only the visible state needs a call.
    if (state.visible) pc::MouseDriverShow();
    // A press begun before the interruption is dropped, so its release cannot deliver a stale key
    // word.
    textui::ForgetMousePresses();
}

bool PollMouseKey(uint16_t& word, int& col, int& row) {
    // With no driver, word, col and row stay as the caller had them.
    if (!state.present) return false;
    return textui::PollMouseKey(state.twoButtons, word, col, row);
}

bool MousePressPending() {
    return textui::MousePressPending();
}

}  // namespace tk
