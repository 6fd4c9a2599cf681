// Interrupt 16h: the keyboard buffer in the BIOS data area, as on the PC.
//
// The buffer is a ring of 16 words at 0040:001Eh with head and tail offsets at 001Ah and 001Ch;
// one slot stays free, so it holds 15 keys. It is the machine's, so keys typed while one program
// runs are read by the next. A terminal can send keys far faster than a PC's keyboard could, so
// what does not fit waits in the machine's input queue behind the buffer instead of being dropped
// (input.cpp moves it in as the buffer frees room).
#include "input.h"
#include "pc/bios.h"
#include "pc/host_link.h"
#include "pc/keycodes.h"
#include "pc/machine_state.h"
#include "pc/speaker.h"

namespace pc {
namespace {

constexpr uint16_t kBdaSegment = 0x40;

uint16_t NextSlot(uint16_t offset) {
    offset = uint16_t(offset + 2);
    return offset >= kBdaKeyBufferEnd ? kBdaKeyBuffer : offset;
}

bool ValidSlot(uint16_t offset) {
    return offset >= kBdaKeyBuffer && offset < kBdaKeyBufferEnd && (offset - kBdaKeyBuffer) % 2 == 0;
}

// Portable code may poke the BIOS data area; pointers that left the ring empty the buffer
// instead of reading or writing outside it.
void Pointers(uint16_t& head, uint16_t& tail) {
    head = PeekWord(kBdaSegment, kBdaKeyHead);
    tail = PeekWord(kBdaSegment, kBdaKeyTail);
    if (!ValidSlot(head) || !ValidSlot(tail)) {
        head = tail = kBdaKeyBuffer;
        PokeWord(kBdaSegment, kBdaKeyHead, head);
        PokeWord(kBdaSegment, kBdaKeyTail, tail);
    }
}

bool BufferEmpty() {
    uint16_t head, tail;
    Pointers(head, tail);
    return head == tail;
}

uint16_t PopKey() {
    uint16_t head, tail;
    Pointers(head, tail);
    uint16_t word = PeekWord(kBdaSegment, head);
    PokeWord(kBdaSegment, kBdaKeyHead, NextSlot(head));
    NoteBiosInput("pop");
    TakeInput();  // a queued key moves up into the room
    return word;
}

// A machine without a terminal can never get another key.
bool NoInput() {
    return Machine().settings.headless || !Host().hasInput() || Host().inputEnded();
}

}  // namespace

bool BiosPushKey(uint16_t word) {
    NoteBiosInput("push");
    uint16_t head, tail;
    Pointers(head, tail);
    uint16_t next = NextSlot(tail);
    if (next == head) return false;
    PokeWord(kBdaSegment, tail, word);
    PokeWord(kBdaSegment, kBdaKeyTail, next);
    return true;
}

void BiosFlushKeys() {
    PumpAndTake(0);
    DropQueuedKeys();
    PokeWord(kBdaSegment, kBdaKeyHead, kBdaKeyBuffer);
    PokeWord(kBdaSegment, kBdaKeyTail, kBdaKeyBuffer);
}

bool BiosKeyAvailable() {
    bool arrived = PumpAndTake(0);
    bool waiting = !BufferEmpty() || Host().inputEnded();
    IdlePoll(arrived || waiting);
    return waiting;
}

bool BiosKeysWaiting() {
    NoteBiosInput("waiting");
    return !BufferEmpty() || KeysQueued();
}

bool BiosKeyAvailableBusy() {
    PumpAndTake(0);
    return !BufferEmpty() || Host().inputEnded();
}

uint16_t BiosReadKey() {
    PresentScreen();
    for (;;) {
        PumpAndTake(0);
        if (!BufferEmpty()) return PopKey();
        // Without a terminal (or after it hung up) nothing can arrive; a test that typed too few
        // keys gets Esc, which backs out of every loop, instead of hanging.
        if (NoInput()) return kKeyEsc;
        SpeakerIdle();
        PumpAndTake(~uint64_t(0));  // sleeps until a byte, a signal, or the Esc timeout
        PresentScreen();            // the mouse pointer may have moved
    }
}

uint8_t BiosShiftFlags() {
    bool arrived = PumpAndTake(0);
    IdlePoll(arrived);
    return PeekByte(kBdaSegment, kBdaKeyFlags);
}

}  // namespace pc
