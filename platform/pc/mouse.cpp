// The mouse driver (interrupt 33h) over the terminal's mouse reports.
//
// The terminal reports the real pointer's cell; it cannot be moved from here. So the driver
// follows the cell until a program moves the pointer itself (function 4); from then on it moves
// the position it was given by the real pointer's movement, so that the program sees no jump to
// where the real pointer happens to be. A button is pressed or let go where the user sees the
// pointer: that report gives the real cell again, and the driver follows it from there (the
// file selector's click on an entry lands on that entry, wherever it moved the pointer to).
#include "pc/mouse.h"

#include <atomic>
#include <utility>

#include "input.h"
#include "pc/host_link.h"
#include "pc/machine_state.h"

namespace pc {
namespace {

constexpr int16_t kUnitsPerCell = kMouseUnitsPerCell;
constexpr int16_t kMaxX = (kColumns - 1) * kUnitsPerCell;
constexpr int16_t kMaxY = (kRows - 1) * kUnitsPerCell;

int16_t Clamp(int v, int lo, int hi) {
    return int16_t(v < lo ? lo : v > hi ? hi : v);
}

void Confine(MouseState& s) {
    s.x = Clamp(s.x, s.minX, s.maxX);
    s.y = Clamp(s.y, s.minY, s.maxY);
}

// The terminal's button numbers (0 left, 1 middle, 2 right) as the driver's bits.
uint16_t ButtonBit(uint16_t button) {
    switch (button) {
        case kReportLeft:
            return kMouseLeft;
        case kReportMiddle:
            return kMouseMiddle;
        case kReportRight:
            return kMouseRight;
        default:
            return 0;
    }
}

// What this program was last given by a read: a read that gives something else is no idle poll.
struct ModuleState {
    uint16_t buttons = 0;
    int16_t x = -1, y = -1;
};
ModuleState state;

MouseState& Mouse() {
    MachineState& m = Machine();
    // The terminal's owner enabled mouse reporting when it opened the terminal; its children
    // inherit the flag with the machine.
    if (!m.mouse.available && !m.settings.headless && Host().reportsMouse()) m.mouse.available = true;
    return m.mouse;
}

}  // namespace

void MouseDriverReset(int16_t& status, uint16_t& buttons) {
    MouseState& s = Mouse();
    if (!s.available) {
        status = 0;
        buttons = 0;
        return;
    }
    status = -1;
    buttons = 2;
    s.minX = 0, s.maxX = kMaxX, s.minY = 0, s.maxY = kMaxY;
    s.visible = -1;
    s.screenMask = kDefaultScreenMask, s.cursorMask = kDefaultPointerMask;
    s.relative = false;
    s.pressed = 0;
    // Centre of the screen, unless the real pointer's cell is known: then there, so that the
    // first report after the reset is no jump.
    if (s.hostCol >= 0 && s.hostRow >= 0) {
        s.x = int16_t(s.hostCol * kUnitsPerCell);
        s.y = int16_t(s.hostRow * kUnitsPerCell);
    } else {
        s.x = kColumns / 2 * kUnitsPerCell;
        s.y = kRows / 2 * kUnitsPerCell;
    }
    Confine(s);
}

void MouseDriverShow() {
    MouseState& s = Mouse();
    if (s.visible < 0) ++s.visible;
}

void MouseDriverHide() {
    MouseState& s = Mouse();
    if (s.visible > -32767) --s.visible;
}

void MouseDriverRead(uint16_t& buttons, int16_t& x, int16_t& y) {
    bool arrived = PumpAndTake(0);
    MouseState& s = Mouse();
    if (!s.available) {
        IdlePoll(arrived);
        buttons = 0, x = 0, y = 0;
        return;
    }
    // A click whose press and release came in one read is still seen once.
    buttons = uint16_t(s.buttons | s.pressed);
    s.pressed = 0;
    // The buttons before the position, in that order: a report that presses and moves at once,
    // written by another process of the machine while this one reads, is then never seen as a
    // press without its movement.
    std::atomic_signal_fence(std::memory_order_seq_cst);
    x = s.x;
    y = s.y;
    // A movement another read of this poll took in (the Shift read's, say) is news to the program
    // all the same: the poll that hands it over must not be the one that goes to sleep on it.
    bool news = buttons != state.buttons || x != state.x || y != state.y;
    state.buttons = buttons, state.x = x, state.y = y;
    IdlePoll(arrived || news);
}

void MouseDriverMoveTo(int16_t x, int16_t y) {
    MouseState& s = Mouse();
    s.x = x;
    s.y = y;
    Confine(s);
    s.relative = true;
}

void MouseDriverConfineX(int16_t minX, int16_t maxX) {
    MouseState& s = Mouse();
    if (minX > maxX) std::swap(minX, maxX);
    s.minX = minX;
    s.maxX = maxX;
    Confine(s);
}

void MouseDriverConfineY(int16_t minY, int16_t maxY) {
    MouseState& s = Mouse();
    if (minY > maxY) std::swap(minY, maxY);
    s.minY = minY;
    s.maxY = maxY;
    Confine(s);
}

void MouseDriverTextPointer(uint16_t screenMask, uint16_t cursorMask) {
    MouseState& s = Mouse();
    s.screenMask = screenMask;
    s.cursorMask = cursorMask;
}

void MouseReport(int16_t col, int16_t row, uint16_t button, bool press, bool motion) {
    NoteBiosInput("mouse");
    MouseState& s = Machine().mouse;
    ++s.reports;
    if (!motion) s.relative = false;
    if (!s.relative) {
        s.x = Clamp(col * kUnitsPerCell, -32768, 32767);
        s.y = Clamp(row * kUnitsPerCell, -32768, 32767);
    } else if (s.hostCol >= 0 && s.hostRow >= 0) {
        s.x = Clamp(s.x + (col - s.hostCol) * kUnitsPerCell, -32768, 32767);
        s.y = Clamp(s.y + (row - s.hostRow) * kUnitsPerCell, -32768, 32767);
    }
    Confine(s);
    s.hostCol = col;
    s.hostRow = row;
    uint16_t bit = ButtonBit(button);
    if (motion) {
        // Motion reports say which button is held; none also mends a lost release.
        if (button == kReportNone) {
            s.buttons = 0;
        } else {
            s.buttons |= bit;
        }
    } else if (press) {
        s.buttons |= bit;
        s.pressed |= bit;
    } else {
        s.buttons = button == kReportNone ? 0 : uint16_t(s.buttons & ~bit);
    }
}

void MouseAttachHeadless() {
    Machine().mouse.available = true;
}

bool MousePointerCell(int& col, int& row, uint16_t& screenMask, uint16_t& cursorMask) {
    const MouseState& s = Machine().mouse;
    if (!s.available || s.visible < 0) return false;
    col = Clamp(s.x / kUnitsPerCell, 0, kColumns - 1);
    row = Clamp(s.y / kUnitsPerCell, 0, kRows - 1);
    screenMask = s.screenMask;
    cursorMask = s.cursorMask;
    return true;
}

}  // namespace pc
