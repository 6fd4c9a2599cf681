// The two hand-off buffers belong to the launcher. The addresses come from our command line, so
// they are checked against the buffers the launcher recorded in the machine before anything is
// written: a stray or forged address must never become a write into someone else's memory.
#include <algorithm>
#include <cstring>

#include "pc/machine.h"
#include "shell/launch.h"
#include "shell/shell.h"

namespace shell {

namespace {

uint32_t LinearOf(uint32_t farAddress) {
    return pc::Linear(uint16_t(farAddress >> 16), uint16_t(farAddress & 0xFFFF));
}

}  // namespace

bool HandoffAddressesValid() {
    const ShellState& shell = Shell();
    if (!shell.launcherMode) return false;
    for (int k = 0; k < 2; ++k) {
        if (pc::HandoffBuffer(k) == 0 || shell.handoff[k] == 0) return false;
        // Each buffer is 256 bytes; a string of up to 255 characters fills it from its start.
        if (pc::HandoffBuffer(k) + 256 > pc::kMemorySize) return false;
        if (LinearOf(shell.handoff[k]) != pc::HandoffBuffer(k)) return false;
    }
    return pc::HandoffBuffer(0) != pc::HandoffBuffer(1);
}

// Writes the program name and the command tail; callers have checked the addresses.
void WriteHandoff(std::string_view program, std::string_view tail) {
    if (!HandoffAddressesValid()) return;
    const std::string_view text[2] = {program, tail};
    for (int k = 0; k < 2; ++k) {
        uint8_t* buffer = pc::MemoryAt(pc::HandoffBuffer(k));
        size_t n = std::min<size_t>(text[k].size(), 255);
        buffer[0] = uint8_t(n);
        std::memcpy(buffer + 1, text[k].data(), n);
    }
}

}  // namespace shell
