// The sound card's default device, for a machine with no sound server. Opened without blocking
// (a device that another program holds fails at once) and only while there is sound.
#include "output.h"

#if TAV_HAVE_ALSA

#include <alsa/asoundlib.h>
#include <poll.h>

#include <cerrno>

#include "pc/machine_state.h"

namespace player {
namespace {

constexpr uint32_t kRate = 48000;

struct ModuleState {
    snd_pcm_t* pcm = nullptr;
    snd_pcm_uframes_t period = 0;
};
ModuleState state;

// The library reports errors on standard error; ours say what they need through return values.
void Quiet(const char*, int, const char*, int, const char*, ...) {}

int OpenDefault(snd_pcm_t** pcm) {
    snd_lib_error_set_handler(Quiet);
    return snd_pcm_open(pcm, "default", SND_PCM_STREAM_PLAYBACK, SND_PCM_NONBLOCK);
}

}  // namespace

bool AlsaAvailable() {
    snd_pcm_t* pcm = nullptr;
    if (OpenDefault(&pcm) < 0) return false;
    snd_pcm_close(pcm);
    return true;
}

bool AlsaOpen(uint32_t& rate) {
    AlsaClose();
    if (OpenDefault(&state.pcm) < 0) {
        state.pcm = nullptr;
        return false;
    }
    snd_pcm_uframes_t buffer = 0;
    if (snd_pcm_set_params(state.pcm, SND_PCM_FORMAT_S16_LE, SND_PCM_ACCESS_RW_INTERLEAVED, 1, kRate, 1,
                           kLatencyUs) < 0 ||
        snd_pcm_get_params(state.pcm, &buffer, &state.period) < 0) {
        AlsaClose();
        return false;
    }
    if (state.period == 0) state.period = 1;
    rate = kRate;
    return true;
}

long AlsaWait(int timeoutMs) {
    uint64_t deadline = pc::NowUs() + uint64_t(timeoutMs) * 1000;
    for (;;) {
        snd_pcm_sframes_t avail = snd_pcm_avail_update(state.pcm);
        if (avail < 0) {
            // An underrun (the player was late) starts the device again; anything else ends it.
            if (snd_pcm_recover(state.pcm, int(avail), 1) < 0) return -1;
            continue;
        }
        if (snd_pcm_uframes_t(avail) >= state.period) return long(avail);
        uint64_t now = pc::NowUs();
        if (now >= deadline) return 0;
        pollfd fds[8];
        int count = snd_pcm_poll_descriptors(state.pcm, fds, 8);
        if (count <= 0) return -1;
        int ms = int((deadline - now + 999) / 1000);
        if (poll(fds, nfds_t(count), ms) < 0 && errno != EINTR) return -1;
    }
}

bool AlsaWrite(const int16_t* samples, size_t n) {
    while (n > 0) {
        snd_pcm_sframes_t written = snd_pcm_writei(state.pcm, samples, n);
        if (written == -EAGAIN) {
            if (AlsaWait(20) <= 0) return false;  // a device that takes nothing more is stuck
            continue;
        }
        if (written < 0) {
            if (snd_pcm_recover(state.pcm, int(written), 1) < 0) return false;
            continue;
        }
        samples += written;
        n -= size_t(written);
    }
    return true;
}

void AlsaClose() {
    if (!state.pcm) return;
    snd_pcm_drop(state.pcm);
    snd_pcm_close(state.pcm);
    state.pcm = nullptr;
}

}  // namespace player

#else  // no ALSA library

namespace player {
bool AlsaAvailable() {
    return false;
}
bool AlsaOpen(uint32_t&) {
    return false;
}
long AlsaWait(int) {
    return -1;
}
bool AlsaWrite(const int16_t*, size_t) {
    return false;
}
void AlsaClose() {}
}  // namespace player

#endif
