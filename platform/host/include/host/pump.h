// The input pump: what the terminal sends, into the machine's keyboard buffer, mouse and Shift state.
#pragma once

#include <cstdint>

namespace pc {

// Reads what the terminal has sent (without blocking when waitUs is 0, else up to waitUs), decodes
// it and feeds the machine: key words into the BIOS buffer, mouse reports to the mouse driver,
// Shift bits into 0040:0017h. Returns true when anything arrived. Headless machines read nothing.
bool PumpInput(uint64_t waitUs);

// Polling helper for the key test, Shift read and mouse read: counts empty polls in a row and,
// after a few, blocks on the terminal until a byte, a signal or a resize (or a short time for what
// cannot wake us). Call with whether this poll found something.
void IdlePoll(bool somethingHappened);

// The terminal hung up (end of input): no key will ever come again. The keyboard then reads Esc,
// so that every program's loops wind down instead of polling a dead terminal for ever.
bool TerminalInputEnded();

}  // namespace pc
