// The toolkit's mouse services. The driver cannot tell a program its confinement or whether the
// pointer shows, so this module keeps what it set.
#include "toolkit/mouse.h"

#include <bit>

#include "pc/mouse.h"
#include "toolkit/screen.h"

namespace tk {
namespace {

constexpr int kUnits = 8;  // driver units per cell

struct ModuleState {
    bool present = false;
    bool visible = false;
    MouseBox box;
    uint16_t screenMask = 0x77FF, pointerMask = 0x7700;
    bool textPointerSet = false;
    bool twoButtons = false;
    ButtonTracker tracker;
    uint16_t latched = 0;  // buttons seen by reads that were not polls for keys
};
ModuleState state;

// Integer division puts units 0 to 7 in cell 1 and 632 in cell 80.
int CellOf(int16_t units) {
    return units / kUnits + 1;
}

// One driver reading; the buttons a position read sees are kept for the next poll.
void Read(uint16_t& buttons, int& col, int& row) {
    int16_t x = 0, y = 0;
    pc::MouseDriverRead(buttons, x, y);
    col = CellOf(x);
    row = CellOf(y);
}

// Both limits are the first unit of their cell, so a right edge of 80 confines the pointer to unit
// 632, which still reads back as cell 80.
void ApplyBox(const MouseBox& box) {
    pc::MouseDriverConfineX(int16_t((box.left - 1) * kUnits), int16_t((box.right - 1) * kUnits));
    pc::MouseDriverConfineY(int16_t((box.top - 1) * kUnits), int16_t((box.bottom - 1) * kUnits));
}

}  // namespace

// Clears all module state, the text pointer and two-button detection included, so those are set
// after this call. `present` has to be stored before ConfineMouse, which returns at once without
// it.
bool InitMouse() {
    int16_t status = 0;
    uint16_t buttons = 0;
    pc::MouseDriverReset(status, buttons);
    state = ModuleState();
    state.present = status == -1;
    if (state.present) ConfineMouse(MouseBox{1, 1, ScreenWidth(), ScreenHeight()});
    return state.present;
}

bool MousePresent() {
    return state.present;
}

void ShowMouse() {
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

// Gives cell 1,1 without a driver. Buttons seen here are added to `latched`, so a click that ends
// before the next PollMouseKey still reaches it.
void MouseWhere(int& col, int& row) {
    col = row = 1;
    if (!state.present) return;
    uint16_t buttons = 0;
    Read(buttons, col, row);
    state.latched |= buttons;
}

void MoveMouse(int col, int row) {
    if (!state.present) return;
    pc::MouseDriverMoveTo(int16_t((col - 1) * kUnits), int16_t((row - 1) * kUnits));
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
    if (state.textPointerSet) pc::MouseDriverTextPointer(state.screenMask, state.pointerMask);
    // Calls the driver directly, because ShowMouse would return early with `visible` already true.
    if (state.visible) pc::MouseDriverShow();
    state.tracker = ButtonTracker();
    state.latched = 0;
}

uint16_t ButtonKeyWord(uint16_t buttons) {
    buttons &= 7;
    // Left and middle together are 5, giving EB00h; no button gives 0.
    return buttons ? uint16_t((0xF0 - buttons) << 8) : 0;
}

// With detection on, readings 1, 3, 2, 0 deliver ED00h at the 0; with it off, EF00h comes at the 1
// and the rest return false. `delivered` fixes the mode for the whole press, even if the setting
// changes meanwhile. A release writes `word` even when it returns false, so callers go by the
// result.
bool TrackButtons(ButtonTracker& tracker, uint16_t buttons, bool twoButtons, uint16_t& word) {
    buttons &= 7;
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

bool PollMouseKey(uint16_t& word, int& col, int& row) {
    if (!state.present) return false;
    uint16_t buttons = 0;
    Read(buttons, col, row);
    buttons |= state.latched;
    // Cleared after one use; otherwise the tracker would never see the release.
    state.latched = 0;
    return TrackButtons(state.tracker, buttons, state.twoButtons, word);
}

bool MousePressPending() {
    // While this holds, ReadKeyOrButton keeps polling and leaves keys in the buffer.
    return state.tracker.down && !state.tracker.delivered;
}

}  // namespace tk
