/*
 * Turns the queued speaker changes into 16-bit samples of a square wave. A track ties sample
 * numbers to microseconds through its start time, so shifting that start moves all its samples in
 * time without touching the count. StartTrack must come first, since it sets the rate that the
 * other track functions divide by; RenderTrack then takes changes from the shared queue as they
 * fall due, and AlignTrack corrects drift between buffers.
 */
#include "pc/speaker_wave.h"

#include <algorithm>
#include <cmath>

namespace pc {
namespace {

constexpr uint64_t kUsPerSecond = 1000000;

// The correction that takes the aliasing out of a step of the naive wave at phase 0 (polynomial
// band-limited step): t is the distance to the step in periods, dt one sample in periods.
double StepCorrection(double t, double dt) {
    // Just after the step, blends the level in over one sample: with dt 0.1, phase 0.05 gives t
    // 0.5 and a correction of -0.25, so the high level 1.0 becomes 0.75.
    if (t < dt) {
        t /= dt;
        return t + t - t * t - 1.0;
    }
    if (t > 1.0 - dt) {
        t = (t - 1.0) / dt;
        return t * t + t + t + 1.0;
    }
    return 0.0;
}

uint64_t SampleTimeUs(const SpeakerTrack& track, uint64_t sample) {
    return track.startUs + sample * kUsPerSecond / track.rate;
}

// The first sample whose time is at or after `us`.
uint64_t SampleAtUs(const SpeakerTrack& track, uint64_t us) {
    if (us <= track.startUs) return 0;
    // Rounds up, to match the rounding down in SampleTimeUs: at 44100 Hz, 100 us gives sample 5
    // (113 us), not 4 (90 us).
    return ((us - track.startUs) * track.rate + kUsPerSecond - 1) / kUsPerSecond;
}

}  // namespace

void RenderSquareWave(SquareWave& wave, uint32_t frequency, uint32_t rate, int16_t* out, size_t n) {
    // From half the sample rate up a tone cannot be represented and becomes silence. This also
    // keeps dt below 0.5, so one subtraction is enough to wrap the phase.
    if (frequency == 0 || uint64_t(frequency) * 2 >= rate) {
        std::fill(out, out + n, int16_t(0));
        return;
    }
    const double dt = double(frequency) / rate;
    const int16_t high = kSpeakerAmplitude, low = int16_t(-kSpeakerAmplitude);
    double phase = wave.phase;
    for (size_t i = 0; i < n; ++i) {
        // Only the samples next to a step need its correction; the rest are the plain levels.
        double fromFall = phase - 0.5;
        if (phase >= dt && phase <= 1.0 - dt && (fromFall < -dt || fromFall > dt)) {
            out[i] = phase < 0.5 ? high : low;
        } else {
            double falling = phase + 0.5;
            if (falling >= 1.0) falling -= 1.0;
            double v = (phase < 0.5 ? 1.0 : -1.0) + StepCorrection(phase, dt) - StepCorrection(falling, dt);
            v = std::clamp(v, -1.0, 1.0) * kSpeakerAmplitude;
            out[i] = int16_t(v < 0 ? v - 0.5 : v + 0.5);
        }
        phase += dt;
        if (phase >= 1.0) phase -= 1.0;
    }
    wave.phase = phase;
}

uint64_t TrackEndUs(const SpeakerTrack& track) {
    return SampleTimeUs(track, track.samples);
}

uint64_t TrackTimeUs(const SpeakerTrack& track, uint64_t sample) {
    return SampleTimeUs(track, sample);
}

uint64_t TrackSampleAt(const SpeakerTrack& track, uint64_t us) {
    return SampleAtUs(track, us);
}

void StartTrack(SpeakerTrack& track, uint32_t rate, uint64_t endUs, size_t samples,
                const SpeakerReader& reader) {
    track.rate = rate;
    track.samples = 0;
    // endUs must be no less than the length of the samples, or the unsigned subtraction wraps.
    track.startUs = endUs - uint64_t(samples) * kUsPerSecond / rate;
    track.frequency = 0;
    track.lastSoundUs = track.startUs;
    track.wave = SquareWave{};
    track.reader = reader;
}

void AlignTrack(SpeakerTrack& track, uint64_t endUs, size_t samples, uint64_t toleranceUs) {
    uint64_t wanted = endUs - uint64_t(samples) * kUsPerSecond / track.rate;
    uint64_t end = TrackEndUs(track);
    uint64_t off = end > wanted ? end - wanted : wanted - end;
    if (off <= toleranceUs) return;
    if (end > wanted) {
        track.startUs -= off;
    } else if (track.frequency == 0) {
        track.startUs += off;
    }
}

void RenderTrack(const SpeakerState& s, SpeakerTrack& track, int16_t* out, size_t n, uint32_t until) {
    size_t done = 0;
    while (done < n) {
        uint64_t atUs = SampleTimeUs(track, track.samples + done);
        size_t stop = n;
        SpeakerEvent change;
        while (track.reader.next != until && PeekSpeakerChange(s, track.reader, change)) {
            if (change.atUs <= atUs) {
                // Late: a sound that starts now is moved back whole, a change within one is taken.
                if (change.atUs < atUs && track.frequency == 0 && change.frequency != 0) {
                    // A sound due at 1000 us but reached at 1400 moves the start back 400, so its
                    // end at 3000 still comes 2000 us later.
                    track.startUs -= atUs - change.atUs;
                    atUs = change.atUs;
                }
                track.frequency = change.frequency;
                TakeSpeakerChange(track.reader);
                continue;
            }
            // The change lies after atUs, so this is at least done + 1 and the loop advances. One
            // beyond the buffer stays unread for the next call.
            uint64_t at = SampleAtUs(track, change.atUs) - track.samples;
            stop = size_t(std::min<uint64_t>(n, at));
            break;
        }
        RenderSquareWave(track.wave, track.frequency, track.rate, out + done, stop - done);
        if (track.frequency != 0) track.lastSoundUs = SampleTimeUs(track, track.samples + stop);
        done = stop;
    }
    track.samples += n;
}

void SilenceTrack(SpeakerTrack& track) {
    track.frequency = 0;
}

}  // namespace pc
