// The host entries before the terminal side connects: a machine without a terminal.
#include "pc/host_link.h"

namespace pc {
namespace {

void NoPresent(bool) {}
void NoMaybePresent() {}
bool NoPump(uint64_t) {
    return false;
}
void NoIdle(bool) {}
bool No() {
    return false;
}
void NoBell() {}

struct ModuleState {
    HostServices services{NoPresent, No, NoMaybePresent, NoPump, NoIdle, No, No, No, NoBell};
};
ModuleState state;

}  // namespace

const HostServices& Host() {
    return state.services;
}

void ConnectHost(const HostServices& services) {
    state.services = services;
}

}  // namespace pc
