// The PC speaker: tone on, tone off, delay, in real time.
#pragma once

#include <cstdint>
#include <vector>

namespace pc {

void SpeakerTone(uint32_t frequency);  // requests of 18 Hz or less change nothing
void SpeakerOff();
// A flush point; no real sleep on a headless machine. Delays of up to 20 ms in a row run up to
// 200 ms ahead of the time before they sleep (the speaker's changes keep their times); a longer
// one is slept through.
void DelayMs(uint32_t ms);
void SpeakerBeep();  // the BIOS beep for BEL: a short tone, then silence
// The speaker setting says silence: a program need not wait for a tone nobody hears.
bool SpeakerSilent();

// Starts the machine's sound server player now, when the speaker setting chooses the server (a
// test or a benchmark that wants it ready); the player is the file tavsound in programDirectory
// (null: beside this program). Without this call the first sound starts it.
void StartSpeakerServer(const char* programDirectory);
// Where the player is, for a program that does not live beside it (a benchmark), without
// starting it.
void SetSpeakerPlayerDirectory(const char* programDirectory);
void SpeakerIdle();    // called where a program waits for input: the player hears of every change
void SpeakerFinish();  // at a program's end: what it sounded ahead of the time has sounded

// The recorder used by tests: (time in virtual ms, frequency; 0 = off) in order.
struct ToneEvent {
    uint64_t atMs;
    uint32_t frequency;
};
const std::vector<ToneEvent>& SpeakerRecord();
void SpeakerClearRecord();

}  // namespace pc
