// The sound server through its asynchronous client API, on a main loop of our own, so that no call
// waits longer than we say: a server that hangs or goes away ends in a failure, never in a hang.
#include "output.h"

#if TAV_HAVE_PULSE

#include <pulse/pulseaudio.h>

#include <algorithm>

#include "pc/machine_state.h"

namespace player {
namespace {

constexpr uint64_t kStreamTimeoutUs = 500000;
constexpr uint32_t kMaxLatencyUs = 40000;

struct ModuleState {
    pa_mainloop* loop = nullptr;
    pa_context* context = nullptr;
    pa_stream* stream = nullptr;
    uint32_t rate = 48000;
    bool infoDone = false;
    // The latency grows after an underrun (a busy machine kept the player from its turn), up to
    // kMaxLatencyUs, and stays for the player's life.
    uint32_t latencyUs = kLatencyUs;
    uint32_t addedUs = 0;  // grown since the last ServerTakeAddedLatency
    bool underflow = false;
    uint64_t written = 0;  // samples: where the stream's write index stands
};
ModuleState state;

// One pass of the main loop: waits at most timeoutUs for the server, then handles what came.
bool Iterate(uint64_t timeoutUs) {
    if (pa_mainloop_prepare(state.loop, int(timeoutUs)) < 0) return false;
    if (pa_mainloop_poll(state.loop) < 0) return false;
    return pa_mainloop_dispatch(state.loop) >= 0;
}

uint64_t Remaining(uint64_t deadline) {
    uint64_t now = pc::NowUs();
    return now < deadline ? deadline - now : 0;
}

void OnServerInfo(pa_context*, const pa_server_info* info, void*) {
    // The server's own rate, so that it need not convert ours.
    if (info && info->sample_spec.rate >= 8000 && info->sample_spec.rate <= 192000)
        state.rate = info->sample_spec.rate;
    state.infoDone = true;
}

bool ContextReady() {
    return state.context && pa_context_get_state(state.context) == PA_CONTEXT_READY;
}

bool StreamBroken() {
    if (!ContextReady() || !state.stream) return true;
    pa_stream_state_t s = pa_stream_get_state(state.stream);
    return s == PA_STREAM_FAILED || s == PA_STREAM_TERMINATED;
}

uint32_t Bytes(uint32_t us) {
    return uint32_t(uint64_t(state.rate) * us / 1000000) * sizeof(int16_t);
}

// The whole latency, the server's own buffer included (PA_STREAM_ADJUST_LATENCY), asked for in
// requests a third of it. Each request costs the player a wake-up and a round of messages with
// the server (some 40 us of processor); smaller ones cost more for no audible gain.
pa_buffer_attr Attributes() {
    pa_buffer_attr attr;
    attr.maxlength = uint32_t(-1);
    attr.tlength = Bytes(state.latencyUs);
    attr.prebuf = uint32_t(-1);
    attr.minreq = Bytes(state.latencyUs / 3);
    attr.fragsize = uint32_t(-1);
    return attr;
}

void OnUnderflow(pa_stream*, void*) {
    state.underflow = true;
}

void GrowLatency() {
    state.underflow = false;
    if (state.latencyUs >= kMaxLatencyUs) return;
    uint32_t grown = std::min(state.latencyUs * 2, kMaxLatencyUs);
    state.addedUs += grown - state.latencyUs;
    state.latencyUs = grown;
    pa_buffer_attr attr = Attributes();
    if (pa_operation* op = pa_stream_set_buffer_attr(state.stream, &attr, nullptr, nullptr))
        pa_operation_unref(op);
}

}  // namespace

bool ServerConnect(uint64_t timeoutUs) {
    ServerDisconnect();
    uint64_t deadline = pc::NowUs() + timeoutUs;
    state.loop = pa_mainloop_new();
    if (!state.loop) return false;
    pa_proplist* props = pa_proplist_new();
    pa_proplist_sets(props, PA_PROP_APPLICATION_NAME, "Tavren Menus");
    pa_proplist_sets(props, PA_PROP_APPLICATION_ID, "tavren");
    pa_proplist_sets(props, PA_PROP_MEDIA_ROLE, "event");
    state.context = pa_context_new_with_proplist(pa_mainloop_get_api(state.loop), "Tavren Menus", props);
    pa_proplist_free(props);
    // No autospawn: a server that is not running is not ours to start.
    if (!state.context || pa_context_connect(state.context, nullptr, PA_CONTEXT_NOAUTOSPAWN, nullptr) < 0) {
        ServerDisconnect();
        return false;
    }
    for (;;) {
        pa_context_state_t s = pa_context_get_state(state.context);
        if (s == PA_CONTEXT_READY) break;
        if (!PA_CONTEXT_IS_GOOD(s) || Remaining(deadline) == 0 || !Iterate(Remaining(deadline))) {
            ServerDisconnect();
            return false;
        }
    }
    state.infoDone = false;
    if (pa_operation* op = pa_context_get_server_info(state.context, OnServerInfo, nullptr)) {
        while (!state.infoDone && ContextReady() && Remaining(deadline) > 0 && Iterate(Remaining(deadline))) {
        }
        pa_operation_unref(op);
    }
    if (!ContextReady()) {
        ServerDisconnect();
        return false;
    }
    return true;
}

bool ServerPresent() {
    if (!ContextReady()) return false;
    Iterate(0);
    return ContextReady();
}

void ServerDisconnect() {
    ServerClose();
    if (state.context) {
        pa_context_disconnect(state.context);
        pa_context_unref(state.context);
        state.context = nullptr;
    }
    if (state.loop) {
        pa_mainloop_free(state.loop);
        state.loop = nullptr;
    }
}

bool ServerOpen(uint32_t& rate) {
    ServerClose();
    if (!ContextReady()) return false;
    pa_sample_spec spec{PA_SAMPLE_S16LE, state.rate, 1};
    pa_channel_map map;
    pa_channel_map_init_mono(&map);
    state.stream = pa_stream_new(state.context, "PC speaker", &spec, &map);
    if (!state.stream) return false;
    pa_stream_set_underflow_callback(state.stream, OnUnderflow, nullptr);
    state.underflow = false;
    state.addedUs = 0;
    state.written = 0;
    pa_buffer_attr attr = Attributes();
    if (pa_stream_connect_playback(state.stream, nullptr, &attr, PA_STREAM_ADJUST_LATENCY, nullptr, nullptr) <
        0) {
        ServerClose();
        return false;
    }
    uint64_t deadline = pc::NowUs() + kStreamTimeoutUs;
    while (pa_stream_get_state(state.stream) != PA_STREAM_READY) {
        if (StreamBroken() || Remaining(deadline) == 0 || !Iterate(Remaining(deadline))) {
            ServerClose();
            return false;
        }
    }
    rate = state.rate;
    return true;
}

long ServerWait(int timeoutMs) {
    uint64_t deadline = pc::NowUs() + uint64_t(timeoutMs) * 1000;
    for (;;) {
        if (StreamBroken()) return -1;
        if (state.underflow) GrowLatency();
        size_t writable = pa_stream_writable_size(state.stream);
        if (writable == size_t(-1)) return -1;
        if (writable >= sizeof(int16_t)) return long(writable / sizeof(int16_t));
        if (Remaining(deadline) == 0) return 0;
        if (!Iterate(Remaining(deadline))) return -1;
    }
}

uint32_t ServerTakeAddedLatency() {
    uint32_t added = state.addedUs;
    state.addedUs = 0;
    return added;
}

bool ServerWrite(const int16_t* samples, size_t n) {
    if (StreamBroken()) return false;
    return pa_stream_write(state.stream, samples, n * sizeof(int16_t), nullptr, 0, PA_SEEK_RELATIVE) == 0;
}

bool ServerWriteAt(const int16_t* samples, size_t n, uint64_t at) {
    if (StreamBroken()) return false;
    // Relative to the write index (where the last write ended), which is ours to know.
    int64_t offset = (int64_t(at) - int64_t(state.written)) * int64_t(sizeof(int16_t));
    if (pa_stream_write(state.stream, samples, n * sizeof(int16_t), nullptr, offset, PA_SEEK_RELATIVE) != 0)
        return false;
    state.written = at + n;
    return true;
}

bool ServerFlush() {
    // Written data waits in the library until its main loop runs: a player that sleeps next must
    // see it sent first.
    for (int i = 0; i < 64 && ContextReady() && pa_context_is_pending(state.context) > 0; ++i) {
        if (!Iterate(0)) return false;
    }
    return !StreamBroken();
}

bool ServerService() {
    if (StreamBroken() || !Iterate(0)) return false;
    // Written well ahead, the stream runs dry only when the player was kept from its turn for a
    // long while: the latency stays.
    state.underflow = false;
    return !StreamBroken();
}

void ServerClose() {
    if (!state.stream) return;
    if (ContextReady()) pa_stream_disconnect(state.stream);
    pa_stream_unref(state.stream);
    state.stream = nullptr;
    if (state.loop) Iterate(0);
}

}  // namespace player

#else  // no sound server library

namespace player {
bool ServerConnect(uint64_t) {
    return false;
}
bool ServerPresent() {
    return false;
}
void ServerDisconnect() {}
bool ServerOpen(uint32_t&) {
    return false;
}
long ServerWait(int) {
    return -1;
}
uint32_t ServerTakeAddedLatency() {
    return 0;
}
bool ServerWrite(const int16_t*, size_t) {
    return false;
}
bool ServerWriteAt(const int16_t*, size_t, uint64_t) {
    return false;
}
bool ServerFlush() {
    // Written data waits in the library until its main loop runs: a player that sleeps next must
    // see it sent first.
    for (int i = 0; i < 64 && ContextReady() && pa_context_is_pending(state.context) > 0; ++i) {
        if (!Iterate(0)) return false;
    }
    return !StreamBroken();
}

bool ServerService() {
    return false;
}
bool ServerFlush() {
    return false;
}
void ServerClose() {}
}  // namespace player

#endif
