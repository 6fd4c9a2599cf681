// The channel between the programs of a machine and the player that sounds their speaker on the
// host's sound server. The player is a process of its own (tavsound, linked against the sound
// server's client library, which the statically linked programs cannot load); it follows the
// speaker state in the machine's shared memory, as the PC's speaker follows its port.
//
// Writers: the program that runs (one at a time) appends each change to a ring in the machine and
// wakes the player only when it sleeps, so a tone costs a program a few stores; a change stamped
// ahead of the time (a row of short delays runs ahead) wakes it when the program next sleeps or
// waits. Reader: the player takes the changes in order and renders each at the sample of its
// time stamp; the speaker's clock tells it how far ahead it knows the sound for certain.
#pragma once

#include <cstdint>

#include "pc/machine_state.h"

namespace pc {

enum PlayerStatus : uint32_t {
    kPlayerAbsent = 0,    // none started for this machine
    kPlayerStarting = 1,  // started, still looking for a sound server
    kPlayerReady = 2,     // a sound server (or the sound card) takes our sound
    kPlayerDown = 3,      // none answers, or it went away: the programs ring the bell instead
};

enum PlayerOutput : uint32_t { kOutputNone = 0, kOutputServer = 1, kOutputAlsa = 2 };

uint32_t LoadPlayerStatus(const SpeakerState& s);
void StorePlayerStatus(SpeakerState& s, uint32_t status, uint32_t output);
// Absent to Starting, for whoever starts the player; false when another one did.
bool ClaimPlayer(SpeakerState& s);

// Writer: the speaker changes to `frequency` (0: off) at `atUs`; `wake`: the player, if it sleeps,
// is woken now (otherwise by WakeSpeakerPlayer later).
void PostSpeakerChange(SpeakerState& s, uint64_t atUs, uint32_t frequency, bool wake = true);
void WakeSpeakerPlayer(SpeakerState& s);
// The speaker's clock (SpeakerState::clockUs): nothing changes before it that is not posted.
uint64_t SpeakerClock(const SpeakerState& s);
void SetSpeakerClock(SpeakerState& s, uint64_t us);

// Reader: the sequence number of the next change to read.
struct SpeakerReader {
    uint32_t next = 0;
};
uint32_t SpeakerSequence(const SpeakerState& s);
// The next change not read yet, without taking it; false when there is none. When the reader has
// fallen so far behind that the ring was overwritten, it skips to the newest change (the speaker's
// state now), which it then returns.
bool PeekSpeakerChange(const SpeakerState& s, SpeakerReader& reader, SpeakerEvent& change);
inline void TakeSpeakerChange(SpeakerReader& reader) {
    ++reader.next;
}
// The newest change written (frequency 0 at time 0 when there was none).
SpeakerEvent NewestSpeakerChange(const SpeakerState& s);
// Sleeps without using the processor until a change the reader has not read arrives, a writer
// wakes it, a signal comes, or `timeoutUs` (0: no limit) has passed.
void WaitSpeakerChange(SpeakerState& s, const SpeakerReader& reader, uint64_t timeoutUs = 0);

// The player's process, from the programs' side. The player is started once per machine, by the
// program that first sounds (a run that makes no sound starts none). It runs beside the programs
// (the file tavsound in the directory given, or beside the running program), in a session of its
// own with no terminal, and ends with the process that made the machine (tavrun, or the program
// run alone).
void StartPlayer(const char* programDirectory);
void SetPlayerDirectory(const char* programDirectory);  // null or empty: beside the program
// Starts the player again when it is gone (a sound is about to begin); cheap when it runs.
void KeepPlayer();
// The player has a sound server, or is still looking for one: the programs leave the bell alone.
bool PlayerAnswers();

}  // namespace pc
