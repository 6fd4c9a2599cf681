// The PC speaker: tone on, tone off, delay, in real time.
#pragma once

#include <cstdint>
#include <vector>

namespace pc {

void SpeakerTone(uint32_t frequency);  // requests of 18 Hz or less change nothing
void SpeakerOff();
void DelayMs(uint32_t ms);  // a flush point; no real sleep on a headless machine
void SpeakerBeep();         // the BIOS beep for BEL: a short tone, then silence
// The speaker setting says silence: a program need not wait for a tone nobody hears.
bool SpeakerSilent();

// Starts the machine's sound server player now (tavrun, when it makes the machine), when the
// speaker setting chooses the server; the player is the file tavsound in programDirectory (null:
// beside this program). Without this call a program starts it at its first sound.
void StartSpeakerServer(const char* programDirectory);
// The same for a program run alone, once it first waits for input: starting the player costs a
// process start, which would otherwise come before the first screen.
void StartSpeakerServerWhenIdle();
void SpeakerIdle();  // called where a program waits for input

// The recorder used by tests: (time in virtual ms, frequency; 0 = off) in order.
struct ToneEvent {
    uint64_t atMs;
    uint32_t frequency;
};
const std::vector<ToneEvent>& SpeakerRecord();
void SpeakerClearRecord();

}  // namespace pc
