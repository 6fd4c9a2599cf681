// The BIOS's side of input (private to the PC): what the pump queued, taken into the keyboard
// buffer, the mouse driver and the Shift bits. The pump and the idle wait are called through the
// link and return before anything of this runs.
#pragma once

#include <cstdint>

namespace pc {

// Takes the input queue: mouse reports and Shift changes at once, key words into the keyboard
// buffer while it has room (the rest stay queued, in order).
void TakeInput();
// The pump (nothing when waitUs is 0, else up to waitUs), then TakeInput. True when anything came.
bool PumpAndTake(uint64_t waitUs);
// Keys wait in the queue behind the keyboard buffer.
bool KeysQueued();
// Forgets the keys queued behind the keyboard buffer (what else was queued has been taken).
void DropQueuedKeys();
// A poll that found nothing (somethingHappened false) counts towards giving up the processor:
// after a few in a row it waits until the terminal sends something.
void IdlePoll(bool somethingHappened);

}  // namespace pc
