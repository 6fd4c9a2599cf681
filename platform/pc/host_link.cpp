// The host entries before the terminal side connects (a machine without a terminal), and the
// input entries with the record of what runs inside them.
#include "pc/host_link.h"

#include <cstring>

namespace pc {
namespace {

void NoPresent(bool) {}
void NoMaybePresent() {}
bool NoPump(uint64_t) {
    return false;
}
bool NoIdleDue(bool, bool) {
    return false;
}
void NoIdleWait() {}
bool No() {
    return false;
}
void NoBell() {}

constexpr size_t kRecordSize = 512;

struct ModuleState {
    HostServices services{NoPresent, No, NoMaybePresent, NoPump, NoIdleDue, NoIdleWait, No, No, No, NoBell};
    int depth = 0;  // calls into the terminal side under way
    uint64_t reentries = 0;
    bool recording = false;
    char record[kRecordSize] = {};
    size_t recordLength = 0;
};
ModuleState state;

// Appends to the record, a blank before a name unless it opens the record or a bracket; what
// does not fit is left off.
void Record(const char* text, bool name) {
    if (!state.recording) return;
    const bool blank = name && state.recordLength > 0 && state.record[state.recordLength - 1] != '(';
    const size_t length = std::strlen(text);
    if (state.recordLength + length + (blank ? 1 : 0) >= kRecordSize) return;
    if (blank) state.record[state.recordLength++] = ' ';
    std::memcpy(state.record + state.recordLength, text, length);
    state.recordLength += length;
    state.record[state.recordLength] = 0;
}

// Brackets a call into the terminal side.
class InHost {
   public:
    explicit InHost(const char* entry) {
        Record(entry, true);
        Record("(", false);
        ++state.depth;
    }
    ~InHost() {
        --state.depth;
        Record(")", false);
    }
    InHost(const InHost&) = delete;
    InHost& operator=(const InHost&) = delete;
};

}  // namespace

const HostServices& Host() {
    return state.services;
}

void ConnectHost(const HostServices& services) {
    state.services = services;
}

void NoteBiosInput(const char* step) {
    if (state.depth > 0) ++state.reentries;
    Record(step, true);
}

uint64_t HostReentries() {
    return state.reentries;
}

void RecordInputCalls(bool on) {
    state.recording = on;
    if (!on) return;
    state.recordLength = 0;
    state.record[0] = 0;
}

const char* RecordedInputCalls() {
    return state.record;
}

bool HostPumpInput(uint64_t waitUs) {
    InHost in("pump");
    return state.services.pumpInput(waitUs);
}

bool HostIdleDue(bool somethingHappened, bool keysWaiting) {
    InHost in("idleDue");
    return state.services.idleDue(somethingHappened, keysWaiting);
}

void HostIdleWait() {
    InHost in("idleWait");
    state.services.idleWait();
}

}  // namespace pc
