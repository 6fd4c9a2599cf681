// Interrupt 16h: the keyboard buffer in the BIOS data area, as on the PC.
//
// The buffer is a ring of 16 words at 0040:001Eh with head and tail offsets at 001Ah and 001Ch;
// one slot stays free, so it holds 15 keys. It is the machine's, so keys typed while one program
// runs are read by the next. A terminal can send keys far faster than a PC's keyboard could, so
// what does not fit waits in a queue of the machine behind the buffer instead of being dropped.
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

int BufferRoom() {
    uint16_t head, tail;
    Pointers(head, tail);
    int used = (tail - head + (kBdaKeyBufferEnd - kBdaKeyBuffer)) % (kBdaKeyBufferEnd - kBdaKeyBuffer) / 2;
    return (kBdaKeyBufferEnd - kBdaKeyBuffer) / 2 - 1 - used;
}

// Moves queued keys into the buffer while it has room, oldest first.
void Refill() {
    KeyboardState& k = Machine().keyboard;
    if (k.queueLength > kKeyQueueSize || k.queueHead >= kKeyQueueSize) k.queueLength = k.queueHead = 0;
    while (k.queueLength > 0 && BiosPushKey(k.queue[k.queueHead])) {
        k.queueHead = uint16_t((k.queueHead + 1) % kKeyQueueSize);
        --k.queueLength;
    }
}

uint16_t PopKey() {
    uint16_t head, tail;
    Pointers(head, tail);
    uint16_t word = PeekWord(kBdaSegment, head);
    PokeWord(kBdaSegment, kBdaKeyHead, NextSlot(head));
    Refill();
    return word;
}

// A machine without a terminal can never get another key.
bool NoInput() {
    return Machine().settings.headless || !Host().hasInput() || Host().inputEnded();
}

}  // namespace

bool BiosPushKey(uint16_t word) {
    uint16_t head, tail;
    Pointers(head, tail);
    uint16_t next = NextSlot(tail);
    if (next == head) return false;
    PokeWord(kBdaSegment, tail, word);
    PokeWord(kBdaSegment, kBdaKeyTail, next);
    return true;
}

bool BiosTypeKey(uint16_t word) {
    KeyboardState& k = Machine().keyboard;
    Refill();
    if (k.queueLength == 0 && BiosPushKey(word)) return true;
    if (k.queueLength >= kKeyQueueSize) return false;
    k.queue[(k.queueHead + k.queueLength) % kKeyQueueSize] = word;
    ++k.queueLength;
    return true;
}

int KeysRoom() {
    Refill();
    const KeyboardState& k = Machine().keyboard;
    return BufferRoom() + (kKeyQueueSize - k.queueLength);
}

void BiosFlushKeys() {
    Host().pumpInput(0);
    KeyboardState& k = Machine().keyboard;
    k.queueHead = k.queueLength = 0;
    PokeWord(kBdaSegment, kBdaKeyHead, kBdaKeyBuffer);
    PokeWord(kBdaSegment, kBdaKeyTail, kBdaKeyBuffer);
}

bool BiosKeyAvailable() {
    bool arrived = Host().pumpInput(0);
    Refill();
    bool waiting = !BufferEmpty() || Host().inputEnded();
    Host().idlePoll(arrived || waiting);
    return waiting;
}

bool BiosKeysWaiting() {
    return !BufferEmpty() || Machine().keyboard.queueLength > 0;
}

bool BiosKeyAvailableBusy() {
    Host().pumpInput(0);
    Refill();
    return !BufferEmpty() || Host().inputEnded();
}

uint16_t BiosReadKey() {
    PresentScreen();
    for (;;) {
        Host().pumpInput(0);
        Refill();
        if (!BufferEmpty()) return PopKey();
        // Without a terminal (or after it hung up) nothing can arrive; a test that typed too few
        // keys gets Esc, which backs out of every loop, instead of hanging.
        if (NoInput()) return kKeyEsc;
        SpeakerIdle();
        Host().pumpInput(~uint64_t(0));  // sleeps until a byte, a signal, or the Esc timeout
        PresentScreen();                 // the mouse pointer may have moved
    }
}

uint8_t BiosShiftFlags() {
    bool arrived = Host().pumpInput(0);
    Host().idlePoll(arrived);
    return PeekByte(kBdaSegment, kBdaKeyFlags);
}

}  // namespace pc
