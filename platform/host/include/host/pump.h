// The input pump: what the terminal sends, into the machine's input queue (keys, mouse reports,
// Shift changes), for the BIOS to take.
#pragma once

#include <cstdint>

namespace pc {

// Reads what the terminal has sent (without blocking when waitUs is 0, else up to waitUs), decodes
// it and appends it to the machine's input queue, no more than the queue has room for. Returns
// true when anything arrived. Headless machines read nothing. Calls nothing of the BIOS.
bool PumpInput(uint64_t waitUs);

// The idle wait of the key test, Shift read and mouse read, in two steps: IdleDue counts empty
// polls in a row (a poll that found something, drew something, or found keys waiting to be read
// is not empty) and says when this one is to wait; IdleWait shows the frame and blocks on the
// terminal until a byte, a signal or a resize (or a short time for what cannot wake us).
bool IdleDue(bool somethingHappened, bool keysWaiting);
void IdleWait();

// The terminal hung up (end of input): no key will ever come again. The keyboard then reads Esc,
// so that every program's loops wind down instead of polling a dead terminal for ever.
bool TerminalInputEnded();

}  // namespace pc
