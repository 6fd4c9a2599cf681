// Playing on the sound server well ahead of the time: the speaker as it is now is written a fifth
// of a second ahead (and as far as the programs' clock tells that nothing changes, up to 0.4 s:
// a tone held for a quarter of a second, a row of the effects' millisecond steps run ahead), so
// that the player wakes a few times a second instead of every few milliseconds. When the speaker
// changes, what was written from the change on is written again (the server takes data over what
// it holds and has not played), so that a tone still starts within the server's own latency.
#include "ahead.h"

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <deque>

#include "output.h"
#include "pc/machine_state.h"
#include "pc/speaker_channel.h"
#include "pc/speaker_wave.h"

namespace player {
namespace {

// Written ahead of the time while nothing more is known; the player wakes when less than
// kLowUs of it is left. Sound the programs' clock tells is written as far as kKnownAheadUs.
constexpr uint64_t kProvisionalUs = 200000;
constexpr uint64_t kLowUs = 100000;
constexpr uint64_t kKnownAheadUs = 400000;
constexpr uint64_t kMarkSamples = 480;  // the track is kept every this many samples, to write again from

struct ModuleState {
    pc::SpeakerState* speaker = nullptr;
    pc::SpeakerTrack track;              // rendered (and written) up to its end
    std::deque<pc::SpeakerTrack> marks;  // the track as it stood at sample multiples of kMarkSamples
    uint64_t startUs = 0;                // the time the stream's first sample stood for at first
    int16_t chunk[kChunk];
};
ModuleState state;

// How far the track's clock was moved back for sounds that came late: the track's times are the
// programs' times, heard this much later.
uint64_t LagUs() {
    return state.startUs > state.track.startUs ? state.startUs - state.track.startUs : 0;
}

// The programs' time now, on the track's clock.
uint64_t TrackNowUs() {
    uint64_t now = pc::NowUs(), lag = LagUs();
    return now > lag ? now - lag : 0;
}

// Renders the track on to sample `to`, writing it to the stream when `write` (a few large writes:
// each costs a message to the server), keeping a mark at every multiple of kMarkSamples; changes
// from sequence number `until` on are left unread.
bool Render(uint64_t to, bool write, uint32_t until) {
    pc::SpeakerTrack& track = state.track;
    while (track.samples < to) {
        uint64_t at = track.samples;
        size_t filled = 0;
        while (track.samples < to && filled < kChunk) {
            if (track.samples % kMarkSamples == 0) state.marks.push_back(track);
            uint64_t nextMark = (track.samples / kMarkSamples + 1) * kMarkSamples;
            size_t n =
                size_t(std::min<uint64_t>({to - track.samples, nextMark - track.samples, kChunk - filled}));
            pc::RenderTrack(*state.speaker, track, state.chunk + filled, n, until);
            filled += n;
        }
        if (write && !ServerWriteAt(state.chunk, filled, at)) return false;
    }
    return true;
}

// The track back as it stood at sample `at` before the changes from `until` on came: from the
// last mark at or before it, rendered on without being written.
void Restore(uint64_t at, uint32_t until) {
    while (state.marks.size() > 1 && state.marks.back().samples > at) state.marks.pop_back();
    if (!state.marks.empty() && state.marks.back().samples <= at) {
        state.track = state.marks.back();
        state.marks.pop_back();
    }
    Render(at, false, until);
}

// Marks no rewrite can reach any more: those before the one at or before `now` (a sample).
void DropMarksBefore(uint64_t now) {
    while (state.marks.size() > 1 && state.marks[1].samples <= now) state.marks.pop_front();
}

// The earliest time among the changes from sequence number `from` on (there is one).
uint64_t EarliestChange(uint32_t from, uint32_t to) {
    if (to - from > pc::kSpeakerEvents - 1) return 0;  // overrun: everything from now on again
    uint64_t earliest = ~uint64_t(0);
    for (uint32_t k = from; k != to; ++k)
        earliest = std::min(earliest, state.speaker->events[k % pc::kSpeakerEvents].atUs);
    return earliest;
}

bool WriterAlive() {
    pid_t pid = state.speaker->writerPid;
    return pid <= 0 || kill(pid, 0) == 0 || errno == EPERM;
}

}  // namespace

bool PlayAhead(pc::SpeakerState& speaker, pc::SpeakerReader& reader) {
    uint32_t rate = 0;
    if (!ServerOpen(rate)) return false;
    state.speaker = &speaker;
    state.marks.clear();
    // The first change is heard from the stream's first sample: a change the player learns of
    // late (it was just started) is heard late, whole.
    uint64_t now = pc::NowUs();
    uint64_t start = now;
    pc::SpeakerEvent first;
    pc::SpeakerReader peek = reader;
    if (pc::PeekSpeakerChange(speaker, peek, first) && first.atUs < now) start = first.atUs;
    pc::StartTrack(state.track, rate, start, 0, peek);
    state.startUs = now;
    uint32_t seen = peek.next;  // the changes before this one are in what was written
    uint64_t lastCheckUs = now;
    bool ok = true;
    for (;;) {
        if (!ServerService()) {
            ok = false;
            break;
        }
        now = pc::NowUs();
        pc::SpeakerTrack& track = state.track;
        uint64_t trackNow = TrackNowUs();
        uint64_t nowSample = pc::TrackSampleAt(track, trackNow);
        uint32_t posted = pc::SpeakerSequence(speaker);
        uint64_t end = track.samples;
        uint64_t from = end;  // written from here on again, if it is before the end
        if (posted != seen) {
            uint64_t earliest = EarliestChange(seen, posted);
            // A change in what was written: again from it (or from now, for one that came late).
            if (earliest < pc::TrackTimeUs(track, end))
                from = std::min(std::max(pc::TrackSampleAt(track, earliest), nowSample), end);
        }
        bool silence = false;
        if (now - lastCheckUs >= kWriterCheckUs) {
            lastCheckUs = now;
            // A program that died mid-tone leaves the speaker silent from now on.
            if (track.frequency != 0 && !WriterAlive()) {
                silence = true;
                from = std::min(from, std::min(nowSample, end));
            }
        }
        if (from < end) Restore(from, seen);
        if (silence) pc::SilenceTrack(state.track);
        uint64_t known = std::min(pc::SpeakerClock(speaker), trackNow + kKnownAheadUs);
        uint64_t target = pc::TrackSampleAt(state.track, std::max(trackNow + kProvisionalUs, known));
        uint64_t to = std::max(target, end);
        if (to > state.track.samples && !Render(to, true, pc::kAllChanges)) {
            ok = false;
            break;
        }
        seen = posted;
        DropMarksBefore(nowSample);

        pc::SpeakerTrack& t = state.track;
        bool silent = t.frequency == 0 && t.lastSoundUs <= trackNow;
        // A lag behind the time is caught up in the silence after the sound.
        if (silent && LagUs() > 0) {
            uint64_t lag = LagUs();
            t.startUs += lag;
            for (pc::SpeakerTrack& m : state.marks) m.startUs += lag;
            trackNow = TrackNowUs();
        }
        if (silent && trackNow - t.lastSoundUs >= kCloseAfterUs && pc::SpeakerSequence(speaker) == seen)
            break;
        if (!ServerFlush()) {
            ok = false;
            break;
        }
        // Asleep until a program wakes us with a change, or the stream runs low.
        uint64_t written = pc::TrackEndUs(t);
        uint64_t leftUs = written > trackNow ? written - trackNow : 0;
        uint64_t sleepUs = std::clamp<uint64_t>(leftUs > kLowUs ? leftUs - kLowUs : 0, 1000, kWriterCheckUs);
        pc::WaitSpeakerChange(speaker, pc::SpeakerReader{seen}, sleepUs);
    }
    reader = pc::SpeakerReader{seen};  // nothing already heard is played again
    ServerClose();
    return ok;
}

}  // namespace player
