// What the BIOS and the devices need of the host terminal.
//
// The terminal side (the presenter, the input pump) stands on the PC, not the other way round, so
// the PC reaches it only through these entries. The terminal side fills them in when a program
// starts (ConnectTerminal); until then they behave as a machine without a terminal: nothing is
// shown, no key ever arrives.
#pragma once

#include <cstdint>

namespace pc {

struct HostServices {
    void (*present)(bool force);               // show video memory now (a flush point)
    bool (*screenChanged)();                   // a flush would show something new
    void (*maybePresent)();                    // at most 60 times a second, for writers that never wait
    bool (*pumpInput)(uint64_t waitUs);        // take in what the terminal sent; true when anything came
    void (*idlePoll)(bool somethingHappened);  // an empty poll gives up the processor after a few
    bool (*inputEnded)();                      // the terminal hung up: no key can ever come again
    bool (*hasInput)();                        // a terminal sends keys at all
    bool (*reportsMouse)();                    // the terminal reports the mouse
    void (*bell)();                            // ring the terminal bell once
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

}  // namespace pc
