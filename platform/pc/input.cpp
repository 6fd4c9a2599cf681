// The BIOS takes what the input pump queued. The pump runs first and returns; only then are the
// keys moved into the keyboard buffer, the mouse reports given to the driver and the Shift bits
// set, so that nothing of the BIOS runs inside a call to the terminal side.
#include "input.h"

#include "pc/bios.h"
#include "pc/host_link.h"
#include "pc/machine_state.h"
#include "pc/mouse.h"
#include "pc/speaker.h"

namespace pc {
namespace {

InputQueue& Queue() {
    InputQueue& q = Machine().keyboard.input;
    q.Mend();
    return q;
}

void ApplyShift(const InputEvent& e) {
    uint8_t& flags = Machine().memory[kBiosData + kBdaKeyFlags];
    flags = uint8_t((flags & ~e.flags) | (e.word & e.flags));
}

void Apply(const InputEvent& e) {
    switch (e.kind) {
        case InputKind::Mouse:
            MouseReport(e.col, e.row, e.word, (e.flags & kInputPress) != 0, (e.flags & kInputMotion) != 0);
            break;
        case InputKind::Shift:
            ApplyShift(e);
            break;
        case InputKind::Key:
            break;
    }
}

}  // namespace

void TakeInput() {
    NoteBiosInput("take");
    InputQueue& q = Queue();
    if (q.dropped) {
        q.dropped = 0;
        SpeakerBeep();  // the PC's beep for a key that found nowhere to go
    }
    if (q.others == 0) {
        // Keys only: as many as fit move into the buffer, oldest first.
        while (q.length > 0 && BiosPushKey(q.At(0).word)) {
            q.head = uint16_t((q.head + 1) % kInputQueueSize);
            --q.length;
        }
        return;
    }
    // Mouse reports and Shift changes act now, past keys that still wait for room (as the mouse
    // and the Shift keys of a PC never wait behind a full keyboard buffer); the keys keep their
    // order.
    int kept = 0;
    for (int i = 0; i < q.length; ++i) {
        const InputEvent e = q.At(i);
        if (e.kind != InputKind::Key) {
            Apply(e);
        } else if (kept > 0 || !BiosPushKey(e.word)) {
            q.At(kept++) = e;
        }
    }
    q.length = uint16_t(kept);
    q.others = 0;
}

bool PumpAndTake(uint64_t waitUs) {
    bool arrived = HostPumpInput(waitUs);
    TakeInput();
    return arrived;
}

bool KeysQueued() {
    const InputQueue& q = Queue();
    return q.length > q.others;
}

void DropQueuedKeys() {
    InputQueue& q = Queue();
    q.head = q.length = q.others = 0;
}

void IdlePoll(bool somethingHappened) {
    if (!HostIdleDue(somethingHappened, BiosKeysWaiting())) return;
    SpeakerIdle();
    HostIdleWait();
}

}  // namespace pc
