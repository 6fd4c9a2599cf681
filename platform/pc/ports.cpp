#include "pc/ports.h"

#include <ctime>

#include "pc/host_link.h"
#include "pc/machine_state.h"
#include "pc/trace.h"

namespace pc {
namespace {

constexpr uint8_t kHorizontalRetrace = 0x01;
constexpr uint8_t kVerticalRetrace = 0x08;
constexpr uint64_t kScanLineUs = 64;

// The status sequence the ports hand out, one value per read. Each kind of wait loop ("while the
// bit is set read; until it is set read") ends within a period. Vertical pulses come often and
// horizontal ones rarely, so that a run of vertical waits (block moves) seldom passes a horizontal
// pulse and stays close to free, while every horizontal wait passes exactly one.
constexpr uint8_t kStatusCycle[] = {0, kVerticalRetrace, 0, kVerticalRetrace,
                                    0, kVerticalRetrace, 0, kHorizontalRetrace};
static_assert(sizeof kStatusCycle == kStatusCyclePeriod);
constexpr uint8_t kStatusPeriod = sizeof kStatusCycle;

struct ModuleState {
    uint64_t interruptsDisabled = 0;
    uint64_t interruptsEnabled = 0;
};
ModuleState state;

void SleepUs(uint64_t us) {
    timespec ts{static_cast<time_t>(us / 1000000), static_cast<long>(us % 1000000) * 1000};
    while (nanosleep(&ts, &ts) != 0) {
    }
}

uint8_t ReadStatus() {
    MachineState& m = Machine();
    PortState& p = m.ports;
    ++p.statusReads;
    // Without pacing no scan line is counted: every read flips both bits, so that each wait loop
    // ends at its second read and costs next to nothing.
    if (!m.settings.pace) {
        p.status = p.status == 0 ? 1 : 0;
        return p.status ? uint8_t(kHorizontalRetrace | kVerticalRetrace) : 0;
    }
    p.status = uint8_t((p.status + 1) % kStatusPeriod);
    uint8_t value = kStatusCycle[p.status];
    if (value & kHorizontalRetrace) ++p.scanLines;
    return value;
}

}  // namespace

uint8_t ReadPort(uint16_t port) {
    switch (port) {
        case kPortColourStatus:
        case kPortMonoStatus:
            return ReadStatus();
        case kPortBorder:
            return Machine().display.border;
        default:
            return 0xFF;
    }
}

void AnimationFrame(bool first) {
    MachineState& m = Machine();
    PortState& p = m.ports;
    uint64_t lines = p.scanLines;
    p.scanLines = 0;
    if (!m.settings.pace || m.settings.headless) return;
    if (!Host().screenChanged()) return;
    // Frames keep to a schedule from the first: the time it takes to show one is not added to
    // the next one's wait.
    uint64_t now = NowUs();
    uint64_t due = first ? now : p.lastFrameUs + lines * kScanLineUs;
    uint64_t waited = 0;
    if (due > now) {
        waited = due - now;
        SleepUs(waited);
    } else {
        due = now;  // behind the schedule: it starts again from here
    }
    PresentScreen();
    p.lastFrameUs = due;
    p.pacedUs += waited;
    if (TraceOn())
        TraceLine("pace: frame after %llu scan lines, waited %llu us", static_cast<unsigned long long>(lines),
                  static_cast<unsigned long long>(waited));
}

void WritePort(uint16_t port, uint8_t value) {
    if (port == kPortBorder) Machine().display.border = value;
}

void DisableInterrupts() {
    ++state.interruptsDisabled;
}
void EnableInterrupts() {
    ++state.interruptsEnabled;
}

uint64_t InterruptDisableCount() {
    return state.interruptsDisabled;
}
uint64_t InterruptEnableCount() {
    return state.interruptsEnabled;
}

}  // namespace pc
