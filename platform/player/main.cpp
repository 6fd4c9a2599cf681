// tavsound MACHINE_FD OWNER_PID: plays the speaker of the machine behind MACHINE_FD on the host's
// sound server, or on the sound card when no server answers, until the process OWNER_PID (the one
// that made the machine) ends. The programs start it at their first sound
// (platform/pc/speaker_player.cpp); it is not run by hand.
//
// It sleeps while the speaker is silent (no processor time, no stream), opens a stream when a
// sound begins, renders every change of the speaker at the sample of its time, and closes the
// stream when the speaker has been silent for most of a second. When no server or card answers,
// or the one it had goes away, it says so in the machine and the programs ring the bell.
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <ctime>
#include <thread>

#include "ahead.h"
#include "output.h"
#include "pc/machine_state.h"
#include "pc/speaker_channel.h"
#include "pc/speaker_wave.h"

namespace {

constexpr uint64_t kConnectTimeoutUs = 1000000;
constexpr uint64_t kRetryUs = 1000000;    // a sound looks for a server again this long after a failure
constexpr uint64_t kFreshUs = 200000;     // a change this recent is still to be heard
constexpr uint64_t kToleranceUs = 20000;  // the track follows the output's clock within this
constexpr uint64_t kAheadUs = 5000;       // the track runs ahead of the time by at most this
// An output that takes nothing this long is stuck. Generous: a sound server's virtual sink that
// slept with a long buffer before our stream came may take two seconds to wake.
constexpr uint64_t kStallUs = 3000000;
constexpr int kWaitMs = 20;
using player::kChunk;
using player::kCloseAfterUs;
using player::kWriterCheckUs;

struct ModuleState {
    pc::SpeakerState* speaker = nullptr;
    uint32_t output = pc::kOutputNone;
    int16_t chunk[kChunk];
};
ModuleState state;

// On the way out the machine learns that the player is gone, so the next sound starts another.
void Leave(int) {
    if (state.speaker) pc::StorePlayerStatus(*state.speaker, pc::kPlayerAbsent, pc::kOutputNone);
    _exit(0);
}

// The player ends with the machine's owner, which need not be the program that started it (a shell
// under tavrun ends whenever it runs a program; the player stays for the run). A thread sleeps on
// the owner's process descriptor; without one (an old kernel) the player ends with its parent.
bool FollowOwner(pid_t owner) {
    int fd = int(syscall(SYS_pidfd_open, owner, 0));
    if (fd < 0) {
        if (errno == ESRCH) return false;  // gone already
        prctl(PR_SET_PDEATHSIG, SIGTERM);
        return getppid() != 1;
    }
    std::thread([fd] {
        pollfd p{fd, POLLIN, 0};
        while (poll(&p, 1, -1) < 0 && errno == EINTR) {
        }
        Leave(0);
    }).detach();
    return true;
}

void HandleSignals() {
    struct sigaction action {};
    action.sa_handler = Leave;
    sigemptyset(&action.sa_mask);
    for (int sig : {SIGTERM, SIGHUP, SIGINT, SIGQUIT, SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT})
        sigaction(sig, &action, nullptr);
    signal(SIGPIPE, SIG_IGN);
}

void SleepUs(uint64_t us) {
    timespec ts{time_t(us / 1000000), long(us % 1000000) * 1000};
    nanosleep(&ts, nullptr);
}

bool FindOutput() {
    if (player::ServerConnect(kConnectTimeoutUs)) {
        state.output = pc::kOutputServer;
    } else if (player::AlsaAvailable()) {
        state.output = pc::kOutputAlsa;
    } else {
        state.output = pc::kOutputNone;
    }
    pc::StorePlayerStatus(*state.speaker,
                          state.output == pc::kOutputNone ? pc::kPlayerDown : pc::kPlayerReady, state.output);
    return state.output != pc::kOutputNone;
}

void LoseOutput() {
    player::ServerDisconnect();
    player::AlsaClose();
    state.output = pc::kOutputNone;
    pc::StorePlayerStatus(*state.speaker, pc::kPlayerDown, pc::kOutputNone);
}

bool OutputPresent() {
    if (state.output == pc::kOutputServer) return player::ServerPresent();
    return state.output == pc::kOutputAlsa;
}

bool Open(uint32_t& rate) {
    return state.output == pc::kOutputServer ? player::ServerOpen(rate) : player::AlsaOpen(rate);
}
long Wait(int timeoutMs) {
    return state.output == pc::kOutputServer ? player::ServerWait(timeoutMs) : player::AlsaWait(timeoutMs);
}
bool Write(const int16_t* samples, size_t n) {
    return state.output == pc::kOutputServer ? player::ServerWrite(samples, n)
                                             : player::AlsaWrite(samples, n);
}
void Close() {
    if (state.output == pc::kOutputServer) {
        player::ServerClose();
    } else {
        player::AlsaClose();
    }
}

// The program that turned the tone on still runs (one that died mid-tone leaves it silent).
bool WriterAlive() {
    pid_t pid = state.speaker->writerPid;
    return pid <= 0 || kill(pid, 0) == 0 || errno == EPERM;
}

// The samples the output takes now, held to the time: a device that takes them faster than
// they play gets no more than the time allows (a lead well within the tolerance, so that the
// track's clock is not moved for it).
size_t Allowed(const pc::SpeakerTrack& track, size_t wanted, uint64_t now) {
    uint64_t end = pc::TrackEndUs(track);
    uint64_t limit = now + kAheadUs;
    if (end >= limit) return 0;
    return size_t(std::min<uint64_t>(wanted, (limit - end) * track.rate / 1000000));
}

bool RenderAndWrite(pc::SpeakerTrack& track, size_t n) {
    for (size_t done = 0; done < n;) {
        size_t k = std::min(kChunk, n - done);
        pc::RenderTrack(*state.speaker, track, state.chunk, k);
        if (!Write(state.chunk, k)) return false;
        done += k;
    }
    return true;
}

bool Finished(const pc::SpeakerTrack& track) {
    pc::SpeakerEvent next;
    pc::SpeakerReader reader = track.reader;
    return track.frequency == 0 && !pc::PeekSpeakerChange(*state.speaker, reader, next) &&
           pc::TrackEndUs(track) - track.lastSoundUs >= kCloseAfterUs;
}

// Plays the speaker on the sound card from the reader's next change on, as the device asks for
// samples, until it has been silent long enough; false when the output failed. (The sound server
// is written ahead instead: ahead.cpp.)
bool Play(pc::SpeakerReader& reader) {
    uint32_t rate = 0;
    if (!Open(rate)) return false;
    pc::SpeakerTrack track;
    bool started = false;
    uint64_t lastTakenUs = pc::NowUs();
    uint64_t lastCheckUs = lastTakenUs;
    bool ok = true;
    for (;;) {
        long wanted = Wait(kWaitMs);
        if (wanted < 0) {
            ok = false;
            break;
        }
        uint64_t now = pc::NowUs();
        if (wanted == 0) {
            if (now - lastTakenUs > kStallUs) {
                ok = false;
                break;
            }
        } else if (!started) {
            // The first request fills the output's buffer: it ends now, so the change that woke
            // us sounds one buffer from now. A change older than that (the player was just
            // started, or the stream was slow to come) starts the track, as far back as the
            // track may lag, so that nothing of the sound is lost.
            uint64_t end = now;
            pc::SpeakerEvent first;
            pc::SpeakerReader peek = reader;
            if (pc::PeekSpeakerChange(*state.speaker, peek, first)) {
                uint64_t firstEnd = first.atUs + uint64_t(wanted) * 1000000 / rate;
                end = std::clamp(firstEnd, now - kToleranceUs, now);
            }
            pc::StartTrack(track, rate, end, size_t(wanted), peek);
            started = true;
            lastTakenUs = now;
            if (!RenderAndWrite(track, size_t(wanted))) {
                ok = false;
                break;
            }
        } else {
            lastTakenUs = now;
            // A grown buffer is filled from a little way back, with the speaker as it is now.
            if (state.output == pc::kOutputServer) track.startUs -= player::ServerTakeAddedLatency();
            size_t n = Allowed(track, size_t(wanted), now);
            if (n == 0) {
                SleepUs(1000);
                continue;
            }
            pc::AlignTrack(track, now, n, kToleranceUs);
            if (!RenderAndWrite(track, n)) {
                ok = false;
                break;
            }
        }
        if (!started) continue;
        if (now - lastCheckUs >= kWriterCheckUs) {
            lastCheckUs = now;
            if (track.frequency != 0 && !WriterAlive()) pc::SilenceTrack(track);
        }
        if (Finished(track)) break;
    }
    if (started) reader = track.reader;
    Close();
    return ok;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) return 2;
    int fd = std::atoi(argv[1]);
    pid_t owner = pid_t(std::atol(argv[2]));
    HandleSignals();
    if (owner <= 0 || !FollowOwner(owner)) return 0;
    pc::MachineState* machine = pc::MapMachine(fd);
    if (!machine) return 1;
    close(fd);
    state.speaker = &machine->speaker;
    pc::SpeakerState& speaker = *state.speaker;

    // The changes from the one that had the player started on are still to be heard.
    uint32_t posted = pc::SpeakerSequence(speaker);
    pc::SpeakerReader reader{posted - speaker.playerFrom <= pc::kSpeakerEvents - 1 ? speaker.playerFrom
                                                                                   : posted};
    uint64_t lastAttemptUs = pc::NowUs();
    FindOutput();
    for (;;) {
        pc::SpeakerEvent change;
        while (!pc::PeekSpeakerChange(speaker, reader, change)) pc::WaitSpeakerChange(speaker, reader);
        uint64_t now = pc::NowUs();
        pc::SpeakerEvent newest = pc::NewestSpeakerChange(speaker);
        bool sound = newest.frequency != 0 || now - newest.atUs < kFreshUs;
        if (!sound) {
            reader.next = pc::SpeakerSequence(speaker);
            continue;
        }
        bool ready = state.output != pc::kOutputNone && OutputPresent();
        if (!ready && state.output == pc::kOutputNone && now - lastAttemptUs < kRetryUs) {
            // The bell stands in meanwhile; the changes are not followed one by one.
            SleepUs(lastAttemptUs + kRetryUs - now);
            continue;
        }
        if (!ready) {
            lastAttemptUs = now;
            ready = FindOutput();
        }
        if (!ready) {
            reader.next = pc::SpeakerSequence(speaker);
            continue;
        }
        bool played = state.output == pc::kOutputServer ? player::PlayAhead(speaker, reader) : Play(reader);
        if (!played) {
            LoseOutput();
            lastAttemptUs = pc::NowUs();
            reader.next = pc::SpeakerSequence(speaker);
        }
    }
}
