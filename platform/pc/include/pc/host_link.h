// What the BIOS and the devices need of the host terminal.
//
// The terminal side (the presenter, the input pump) stands on the PC, not the other way round, so
// the PC reaches it only through these entries. The terminal side fills them in when a program
// starts (ConnectTerminal); until then they behave as a machine without a terminal: nothing is
// shown, no key ever arrives.
//
// Input goes one way: the pump takes in what the terminal sent and appends it to the machine's
// input queue (machine_state.h), and the BIOS takes it from there once the pump has returned. No
// entry calls back into the BIOS while it runs (HostReentries counts any that does).
#pragma once

#include <cstdint>

namespace pc {

struct HostServices {
    void (*present)(bool force);         // show video memory now (a flush point)
    bool (*screenChanged)();             // a flush would show something new
    void (*maybePresent)();              // at most 60 times a second, for writers that never wait
    bool (*pumpInput)(uint64_t waitUs);  // take in what the terminal sent; true when anything came
    // An empty poll counts towards giving up the processor: true when this one is to wait (after
    // a few in a row, and not while keys wait to be read).
    bool (*idleDue)(bool somethingHappened, bool keysWaiting);
    void (*idleWait)();      // the wait: the frame shown, then until a byte, a signal or a resize
    bool (*inputEnded)();    // the terminal hung up: no key can ever come again
    bool (*hasInput)();      // a terminal sends keys at all
    bool (*reportsMouse)();  // the terminal reports the mouse
    void (*bell)();          // ring the terminal bell once
};

const HostServices& Host();
void ConnectHost(const HostServices& services);

// The flush points as programs see them: on every wait for input, sleep, child start and program
// end, and at most 60 times a second while a program writes without waiting.
inline void PresentScreen(bool force = false) {
    Host().present(force);
}
inline void MaybePresent() {
    Host().maybePresent();
}

// Every step of the BIOS's input (taking the queue, a key into or out of the buffer, the keys
// waiting, a mouse report) notes itself here by name. One that runs inside an entry of the
// terminal side is a call back down: HostReentries counts those.
void NoteBiosInput(const char* step);
uint64_t HostReentries();

// A trace of what input does across the link, for tests: while on, each entry of the terminal side
// is noted as its name and, in brackets, what ran inside it; each BIOS step by its name. One key
// read from the terminal is "pump() take push pop take".
void RecordInputCalls(bool on);  // on: from an empty record; off keeps what was recorded
const char* RecordedInputCalls();

// The input entries of the terminal side, kept apart from the BIOS by the link.
bool HostPumpInput(uint64_t waitUs);
bool HostIdleDue(bool somethingHappened, bool keysWaiting);
void HostIdleWait();

}  // namespace pc
