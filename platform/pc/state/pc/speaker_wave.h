// The speaker's sound as samples: a square wave that follows the changes of the speaker channel,
// each at the sample of its time, with its phase carried across frequency changes (the effects'
// 1 ms steps are a sweep, not a string of restarts).
#pragma once

#include <cstddef>
#include <cstdint>

#include "pc/speaker_channel.h"

namespace pc {

constexpr int16_t kSpeakerAmplitude = 8192;  // a quarter of full scale: the PC's speaker is loud

// A band-limited square wave: n samples at `frequency` (0, or at or above half the rate:
// silence), going on from the phase where the previous call left it.
struct SquareWave {
    double phase = 0;  // 0 <= phase < 1; the wave is high in the first half of a period
};
void RenderSquareWave(SquareWave& wave, uint32_t frequency, uint32_t rate, int16_t* out, size_t n);

// What the player has rendered of the speaker so far: sample k stands for the time
// startUs + k / rate seconds.
struct SpeakerTrack {
    uint32_t rate = 48000;
    uint64_t startUs = 0;
    uint64_t samples = 0;
    uint32_t frequency = 0;    // in force at the end of what is rendered
    uint64_t lastSoundUs = 0;  // end of the last sample that was not silent
    SquareWave wave;
    SpeakerReader reader;
};

uint64_t TrackEndUs(const SpeakerTrack& track);
// The time sample `sample` stands for, and the first sample at or after `us`.
uint64_t TrackTimeUs(const SpeakerTrack& track, uint64_t sample);
uint64_t TrackSampleAt(const SpeakerTrack& track, uint64_t us);
// Starts the track so that its first `samples` end at `endUs`, silent, reading on from `reader`.
void StartTrack(SpeakerTrack& track, uint32_t rate, uint64_t endUs, size_t samples,
                const SpeakerReader& reader);
// The next `samples` are to end at `endUs` (the time they are asked for). The track keeps its own
// steady clock (the sound card's) while it stays within `toleranceUs` of that; beyond, after a
// gap in the sound or a drift, it is moved there: back at any time, but forward only while it is
// silent, so that a sound keeps its length (a late track catches up in the silence after it).
void AlignTrack(SpeakerTrack& track, uint64_t endUs, size_t samples, uint64_t toleranceUs);
// Renders the next n samples: each change read from the channel takes effect at the sample of its
// time. One that comes late (older than the track's end) takes effect at once; when it starts a
// sound, the track's clock is moved back to it, so that the sound keeps its length and is heard
// late as a whole rather than cut at its start. Changes from sequence number `until` on are left
// unread (the track as it stood before they came).
constexpr uint32_t kAllChanges = 0xFFFFFFFFu;
void RenderTrack(const SpeakerState& s, SpeakerTrack& track, int16_t* out, size_t n,
                 uint32_t until = kAllChanges);
// The speaker is silent from the track's end until the next change (its writer is gone).
void SilenceTrack(SpeakerTrack& track);

}  // namespace pc
