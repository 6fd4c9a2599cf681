#include "pc/ports.h"

#include <ctime>

#include "pc/host_link.h"
#include "pc/machine_state.h"

namespace pc {
namespace {

constexpr uint8_t kHorizontalRetrace = 0x01;
constexpr uint8_t kVerticalRetrace = 0x08;
constexpr uint64_t kScanLineUs = 64;
constexpr uint64_t kFrameUs = 1000000 / 60;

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

// One scan line has passed on the virtual clock. The clock never lags real time (idle time gives
// no credit), and when it runs a frame ahead the frame is shown and the program waits for it.
void AdvanceScanLine(MachineState& m) {
    if (!m.settings.pace || m.settings.headless) return;
    PortState& p = m.ports;
    uint64_t real = NowUs() - p.realStartUs;
    if (p.virtualClockUs < real) p.virtualClockUs = real;
    p.virtualClockUs += kScanLineUs;
    if (p.virtualClockUs - real >= kFrameUs) {
        PresentScreen();
        uint64_t after = NowUs() - p.realStartUs;
        if (p.virtualClockUs > after) SleepUs(p.virtualClockUs - after);
    }
}

uint8_t ReadStatus() {
    MachineState& m = Machine();
    PortState& p = m.ports;
    p.status = uint8_t((p.status + 1) % kStatusPeriod);
    ++p.statusReads;
    uint8_t value = kStatusCycle[p.status];
    if (value & kHorizontalRetrace) AdvanceScanLine(m);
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
