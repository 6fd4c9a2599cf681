// The PC speaker over one of several back ends, chosen by the machine setting "speaker":
//   server  the host's sound server (or sound card) through the machine's player process, which
//           plays the changes every program of the machine writes; the default elsewhere. While
//           no server answers (none there, or gone mid-tone), it acts as "bell"
//   record  (time, frequency) events for tests; the default on a headless machine
//   wav     a mono 8-bit PCM square wave appended to the file named by the setting "wav"
//   bell    a sound of 100 ms or more rings the terminal bell once
//   off     silence
// The events are recorded whatever the back end, so a test can read them with any of them.
#include "pc/speaker.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>

#include "pc/host_link.h"
#include "pc/machine_state.h"
#include "pc/speaker_channel.h"

namespace pc {
namespace {

constexpr uint32_t kMinFrequency = 19;
constexpr uint64_t kBellAfterUs = 100000;
constexpr uint32_t kWavRate = 22050;
constexpr uint64_t kWavMaxSilenceUs = 1000000;  // idle time between sounds is kept this short
constexpr size_t kRecordMax = 1 << 20;
constexpr uint32_t kBeepFrequency = 896;
constexpr uint32_t kBeepMs = 100;
// The sound effects step the speaker every millisecond or so. A row of such short delays runs
// ahead of the time, the changes in it stamped with the times they are due, and sleeps only once
// it is kLeadUs ahead, until kKeptLeadUs are left: ten wake-ups a second instead of a
// thousand, for the same sound. A longer delay is slept through to its end.
constexpr uint32_t kShortDelayMs = 20;
constexpr uint64_t kLeadUs = 200000;
constexpr uint64_t kKeptLeadUs = 100000;

enum class Backend { Record, Wav, Bell, Off, Server };

struct ModuleState {
    std::vector<ToneEvent> record;
    uint64_t virtualUs = 0;     // the headless clock: only delays advance it
    uint64_t soundStartUs = 0;  // start of the current sound (frequency changes do not end it)
    bool rung = false;          // the bell has rung for the current sound
    uint64_t wavSamples = 0;    // samples in the file, for a square wave without phase jumps
    double wavCarry = 0;        // fraction of a sample not yet written
    bool unwoken = false;       // changes were posted that the player was not woken for
};
ModuleState state;

Backend CurrentBackend() {
    const Settings& s = Machine().settings;
    switch (s.speaker) {
        case Speaker::Record:
            return Backend::Record;
        case Speaker::Wav:
            return s.wavPath[0] ? Backend::Wav : Backend::Off;
        case Speaker::Bell:
            return Backend::Bell;
        case Speaker::Off:
            return Backend::Off;
        case Speaker::Server:
            return Backend::Server;
        case Speaker::Default:
            break;
    }
    if (s.wavPath[0]) return Backend::Wav;
    return s.headless ? Backend::Record : Backend::Server;
}

// The bell stands in for the sound server while none answers.
bool RingsBell(Backend backend) {
    return backend == Backend::Bell || (backend == Backend::Server && !PlayerAnswers());
}

// The speaker's time: the headless clock, or the time (`now`, when the caller has it), or ahead
// of it in a row of short delays.
uint64_t ClockUs(uint64_t now = 0) {
    const MachineState& m = Machine();
    if (m.settings.headless) return state.virtualUs;
    if (now == 0) now = NowUs();
    uint64_t clock = SpeakerClock(m.speaker);
    return clock > now ? clock : now;
}

// The player learns of the changes it was not woken for.
void WakePlayer() {
    if (!state.unwoken) return;
    state.unwoken = false;
    WakeSpeakerPlayer(Machine().speaker);
}

void Put32(uint8_t* p, uint32_t v) {
    for (int i = 0; i < 4; ++i) p[i] = uint8_t(v >> (8 * i));
}

void Put16(uint8_t* p, uint16_t v) {
    p[0] = uint8_t(v);
    p[1] = uint8_t(v >> 8);
}

void WavHeader(uint8_t* h, uint32_t dataBytes) {
    std::memcpy(h, "RIFF", 4);
    Put32(h + 4, 36 + dataBytes);
    std::memcpy(h + 8, "WAVEfmt ", 8);
    Put32(h + 16, 16);
    Put16(h + 20, 1);  // PCM
    Put16(h + 22, 1);  // mono
    Put32(h + 24, kWavRate);
    Put32(h + 28, kWavRate);  // bytes per second
    Put16(h + 32, 1);         // block align
    Put16(h + 34, 8);         // bits per sample
    std::memcpy(h + 36, "data", 4);
    Put32(h + 40, dataBytes);
}

// Appends `us` microseconds of `frequency` (0: silence) and fixes the header, so the file is
// complete after every change; the file is opened per segment because a child program of the
// same machine appends to it too.
void WavAppend(uint32_t frequency, uint64_t us) {
    const char* path = Machine().settings.wavPath;
    if (frequency == 0 && us > kWavMaxSilenceUs) us = kWavMaxSilenceUs;
    double exact = double(us) * kWavRate / 1e6 + state.wavCarry;
    uint64_t count = uint64_t(exact);
    state.wavCarry = exact - double(count);
    FILE* f = std::fopen(path, "r+b");
    if (!f) f = std::fopen(path, "w+b");
    if (!f) return;
    uint8_t header[44];
    std::fseek(f, 0, SEEK_END);
    long size = std::ftell(f);
    if (size < 44) {
        std::fseek(f, 0, SEEK_SET);
        WavHeader(header, 0);
        std::fwrite(header, 1, sizeof header, f);
        size = 44;
    }
    state.wavSamples = uint64_t(size - 44);
    uint8_t buffer[4096];
    while (count > 0) {
        size_t n = count < sizeof buffer ? size_t(count) : sizeof buffer;
        for (size_t i = 0; i < n; ++i) {
            uint8_t v = 128;
            if (frequency) {
                uint64_t halfPeriods = (state.wavSamples + i) * 2 * frequency / kWavRate;
                v = (halfPeriods & 1) ? 80 : 176;
            }
            buffer[i] = v;
        }
        std::fwrite(buffer, 1, n, f);
        state.wavSamples += n;
        count -= n;
    }
    std::fseek(f, 0, SEEK_SET);
    WavHeader(header, uint32_t(state.wavSamples));
    std::fwrite(header, 1, sizeof header, f);
    std::fclose(f);
}

void RingBell() {
    if (Machine().settings.headless) return;
    Host().bell();
}

// The bell back end: a sound that has lasted long enough rings once.
void CheckBell(uint64_t now) {
    SpeakerState& s = Machine().speaker;
    if (s.frequency == 0 || state.rung) return;
    if (now - state.soundStartUs >= kBellAfterUs) {
        state.rung = true;
        RingBell();
    }
}

// The speaker changes from its current frequency to `frequency` (0: off).
void Change(uint32_t frequency) {
    SpeakerState& s = Machine().speaker;
    if (s.frequency == frequency) return;
    uint64_t time = Machine().settings.headless ? 0 : NowUs();
    uint64_t now = ClockUs(time);
    Backend backend = CurrentBackend();
    if (backend == Backend::Wav && (s.frequency != 0 || s.toneStartUs != 0))
        WavAppend(s.frequency, now > s.toneStartUs ? now - s.toneStartUs : 0);
    if (backend == Backend::Server) {
        if (s.frequency == 0) KeepPlayer();
        // A change due now wakes the player; one ahead of the time is told when the program next
        // sleeps or waits, well before it is due.
        bool due = now <= time;
        PostSpeakerChange(s, now, frequency, due);
        state.unwoken = !due;
    }
    if (RingsBell(backend)) CheckBell(now);
    if (s.frequency == 0) {
        state.soundStartUs = now;
        state.rung = false;
    }
    s.frequency = frequency;
    s.toneStartUs = now;
    if (state.record.size() < kRecordMax) state.record.push_back({now / 1000, frequency});
}

void SleepUs(uint64_t us) {
    timespec ts{static_cast<time_t>(us / 1000000), static_cast<long>(us % 1000000) * 1000};
    while (nanosleep(&ts, &ts) != 0 && errno == EINTR) {
    }
}

}  // namespace

void SpeakerTone(uint32_t frequency) {
    if (frequency < kMinFrequency) return;
    Change(frequency);
}

void SpeakerOff() {
    Change(0);
}

void DelayMs(uint32_t ms) {
    PresentScreen();
    MachineState& m = Machine();
    if (m.settings.headless) {
        state.virtualUs += uint64_t(ms) * 1000;
    } else if (ms > 0) {
        uint64_t now = NowUs();
        uint64_t until = ClockUs(now) + uint64_t(ms) * 1000;
        SetSpeakerClock(m.speaker, until);
        if (ms > kShortDelayMs || until - now >= kLeadUs) {
            WakePlayer();
            uint64_t wake = ms > kShortDelayMs ? until : until - kKeptLeadUs;
            SleepUs(wake - now);
        }
    }
    if (RingsBell(CurrentBackend())) CheckBell(ClockUs());
}

void SpeakerBeep() {
    SpeakerTone(kBeepFrequency);
    DelayMs(kBeepMs);
    SpeakerOff();
}

bool SpeakerSilent() {
    return CurrentBackend() == Backend::Off;
}

void StartSpeakerServer(const char* programDirectory) {
    if (CurrentBackend() == Backend::Server) StartPlayer(programDirectory);
}

void SetSpeakerPlayerDirectory(const char* programDirectory) {
    SetPlayerDirectory(programDirectory);
}

void SpeakerIdle() {
    WakePlayer();
}

void SpeakerFinish() {
    WakePlayer();
    const MachineState& m = Machine();
    if (m.settings.headless) return;
    uint64_t now = NowUs(), clock = SpeakerClock(m.speaker);
    if (clock > now) SleepUs(clock - now);
}

const std::vector<ToneEvent>& SpeakerRecord() {
    return state.record;
}
void SpeakerClearRecord() {
    state.record.clear();
}

}  // namespace pc
