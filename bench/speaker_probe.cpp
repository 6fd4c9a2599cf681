// The speaker on the sound server, measured from inside one run (bench/speaker.sh starts the
// server): speaker_probe PLAYER_DIR MONITOR_SOURCE WORK_DIR TRIALS
//  - the delay from a tone's port write to the first sound the server hands to its monitor: a
//    recorder on the monitor stamps every millisecond it receives, on the same clock as the write;
//  - the processor time of 10 s of silence and of sound effect 2, ours (the player, and the program
//    that makes the sound) beside paplay playing a WAV of the same length, in the same run.
#include <pulse/error.h>
#include <pulse/simple.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <mutex>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "console/console.h"
#include "pc/machine_state.h"
#include "pc/speaker.h"
#include "pc/speaker_channel.h"
#include "program/program.h"
#include "shell/shell.h"

extern char** environ;

namespace {

constexpr uint32_t kRate = 48000;
constexpr size_t kBlock = kRate / 1000;  // the recorder takes a millisecond at a time
constexpr int kLoud = 1000;

// The monitor, as received: each block with the time it arrived.
struct Recorder {
    pa_simple* stream = nullptr;
    std::thread thread;
    std::atomic<bool> stop{false};
    std::mutex lock;
    std::vector<int16_t> samples;
    std::vector<uint64_t> arrivedUs;  // per block
};

bool StartRecorder(Recorder& r, const char* source) {
    pa_sample_spec spec{PA_SAMPLE_S16LE, kRate, 1};
    pa_buffer_attr attr{uint32_t(-1), uint32_t(-1), uint32_t(-1), uint32_t(-1), uint32_t(kBlock * 2)};
    int error = 0;
    r.stream = pa_simple_new(nullptr, "speaker bench", PA_STREAM_RECORD, source, "monitor", &spec, nullptr,
                             &attr, &error);
    if (!r.stream) {
        std::fprintf(stderr, "speaker: cannot record %s: %s\n", source, pa_strerror(error));
        return false;
    }
    r.thread = std::thread([&r] {
        int16_t block[kBlock];
        int error = 0;
        while (!r.stop && pa_simple_read(r.stream, block, sizeof block, &error) == 0) {
            uint64_t now = pc::NowUs();
            std::lock_guard<std::mutex> hold(r.lock);
            r.samples.insert(r.samples.end(), block, block + kBlock);
            r.arrivedUs.push_back(now);
        }
    });
    return true;
}

void StopRecorder(Recorder& r) {
    r.stop = true;
    if (r.thread.joinable()) r.thread.join();
    if (r.stream) pa_simple_free(r.stream);
    r.stream = nullptr;
}

// When the first loud sample after `sinceUs` arrived; 0 when none did.
uint64_t FirstSoundAfter(Recorder& r, uint64_t sinceUs) {
    std::lock_guard<std::mutex> hold(r.lock);
    for (size_t b = 0; b < r.arrivedUs.size(); ++b) {
        if (r.arrivedUs[b] < sinceUs) continue;
        for (size_t i = 0; i < kBlock; ++i) {
            if (std::abs(int(r.samples[b * kBlock + i])) > kLoud) {
                // The block's last sample arrived then; this one was due (kBlock - i) samples before.
                return r.arrivedUs[b] - uint64_t(kBlock - i) * 1000000 / kRate;
            }
        }
    }
    return 0;
}

uint64_t ThreadCpuNs() {
    timespec ts;
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return uint64_t(ts.tv_sec) * 1000000000u + uint64_t(ts.tv_nsec);
}

uint64_t ProcessCpuNs(pid_t pid) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/schedstat");
    uint64_t ns = 0;
    in >> ns;
    return ns;
}

void Put(std::ofstream& out, uint32_t v, int bytes) {
    for (int i = 0; i < bytes; ++i) out.put(char(v >> (8 * i)));
}

void WriteWav(const std::string& path, const std::vector<int16_t>& samples) {
    std::ofstream out(path, std::ios::binary);
    uint32_t data = uint32_t(samples.size() * 2);
    out.write("RIFF", 4);
    Put(out, 36 + data, 4);
    out.write("WAVEfmt ", 8);
    Put(out, 16, 4);
    Put(out, 1, 2);
    Put(out, 1, 2);
    Put(out, kRate, 4);
    Put(out, kRate * 2, 4);
    Put(out, 2, 2);
    Put(out, 16, 2);
    out.write("data", 4);
    Put(out, data, 4);
    out.write(reinterpret_cast<const char*>(samples.data()), std::streamsize(data));
}

// paplay's processor time for the file, in ns, and how long it ran; -1 when it failed.
double Paplay(const std::string& wav, double& seconds) {
    char* argv[] = {const_cast<char*>("paplay"), const_cast<char*>(wav.c_str()), nullptr};
    uint64_t start = pc::NowUs();
    pid_t pid = -1;
    if (posix_spawnp(&pid, "paplay", nullptr, nullptr, argv, environ) != 0) return -1;
    int status = 0;
    rusage usage{};
    if (wait4(pid, &status, 0, &usage) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0) return -1;
    seconds = double(pc::NowUs() - start) / 1e6;
    return (double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) * 1e6 + double(usage.ru_utime.tv_usec) +
            double(usage.ru_stime.tv_usec)) *
           1000.0;
}

double Ms(double ns) {
    return ns / 1e6;
}

std::string Ratio(double ours, double peer) {
    if (peer <= 0) return "n/a";
    char text[32];
    std::snprintf(text, sizeof text, "%.2f", ours / peer);
    return text;
}

}  // namespace

int main(int argc, char** argv) {
    pc::StartProgram(argc, argv, "SPEAKER", 64 * 1024);
    if (argc < 5) {
        std::fprintf(stderr, "usage: speaker_probe PLAYER_DIR MONITOR_SOURCE WORK_DIR TRIALS\n");
        pc::ExitProgram(2);
    }
    std::string work = argv[3];
    int trials = std::max(1, std::atoi(argv[4]));
    pc::StartSpeakerServer(argv[1]);
    pc::SpeakerState& speaker = pc::Machine().speaker;
    uint64_t until = pc::NowUs() + 3000000;
    while (pc::LoadPlayerStatus(speaker) == pc::kPlayerStarting && pc::NowUs() < until) Delay(10);
    if (pc::LoadPlayerStatus(speaker) != pc::kPlayerReady || speaker.playerOutput != pc::kOutputServer) {
        std::printf("speaker: the player found no sound server; skipped\n");
        pc::ExitProgram(0);
    }
    pid_t player = speaker.playerPid;
    Recorder recorder;
    if (!StartRecorder(recorder, argv[2])) pc::ExitProgram(1);
    Delay(1000);  // the sink wakes with the recorder's short latency

    // 1. Sound after the port write: a tone after a second of silence (the player opens its stream
    // for it), and one 300 ms after another (the stream is still open).
    std::mt19937 random(12345);
    std::vector<double> cold, warm;
    auto measure = [&](std::vector<double>& delays) {
        uint64_t written = pc::NowUs();
        Tone(900);
        Delay(100);
        ToneOff();
        Delay(100);
        uint64_t heard = FirstSoundAfter(recorder, written);
        if (heard) delays.push_back(double(int64_t(heard) - int64_t(written)) / 1000.0);
    };
    for (int i = 0; i < trials; ++i) {
        Delay(1200 + random() % 400);
        measure(cold);
        Delay(100 + random() % 100);
        measure(warm);
    }
    for (auto* delays : {&cold, &warm}) {
        std::sort(delays->begin(), delays->end());
        const char* what = delays == &cold ? "after silence (stream opened)" : "while a stream is open  ";
        if (delays->empty()) {
            std::printf("first sound %s: none heard on the monitor\n", what);
        } else {
            std::printf(
                "first sound %s, ms after the port write (%zu tones): median %.1f, min %.1f, max %.1f\n",
                what, delays->size(), (*delays)[delays->size() / 2], delays->front(), delays->back());
        }
    }

    // 2. Ten seconds of silence.
    Delay(1500);
    uint64_t player0 = ProcessCpuNs(player), self0 = ThreadCpuNs();
    Delay(10000);
    double silencePlayer = double(ProcessCpuNs(player) - player0),
           silenceSelf = double(ThreadCpuNs() - self0);

    // 3. Sound effect 2, recorded as it is heard for paplay to play the same.
    size_t from = 0;
    {
        std::lock_guard<std::mutex> hold(recorder.lock);
        from = recorder.samples.size();
    }
    uint64_t start = pc::NowUs();
    player0 = ProcessCpuNs(player);
    self0 = ThreadCpuNs();
    SoundEffect(2);
    double effectSeconds = double(pc::NowUs() - start) / 1e6;
    Delay(1500);  // the player's stream closes
    double effectPlayer = double(ProcessCpuNs(player) - player0), effectSelf = double(ThreadCpuNs() - self0);
    StopRecorder(recorder);
    std::vector<int16_t> effect(recorder.samples.begin() + long(from), recorder.samples.end());
    auto loud = [](int16_t v) { return std::abs(int(v)) > kLoud; };
    auto first = std::find_if(effect.begin(), effect.end(), loud);
    auto last = std::find_if(effect.rbegin(), effect.rend(), loud).base();
    std::vector<int16_t> heard(first, std::max(first, last));
    if (heard.empty()) heard.assign(size_t(effectSeconds * kRate), 0);

    std::string silenceWav = work + "/silence.wav", effectWav = work + "/effect2.wav";
    WriteWav(silenceWav, std::vector<int16_t>(10 * kRate, 0));
    WriteWav(effectWav, heard);
    double silenceSeconds = 0, paplaySeconds = 0;
    double silencePeer = Paplay(silenceWav, silenceSeconds);
    double effectPeer = Paplay(effectWav, paplaySeconds);

    std::printf(
        "CPU over 10 s of silence (ms): ours %.3f (player %.3f, program %.3f), paplay of a 10 s silent WAV "
        "%.3f (ran %.1f s), ratio %s\n",
        Ms(silencePlayer + silenceSelf), Ms(silencePlayer), Ms(silenceSelf), Ms(silencePeer), silenceSeconds,
        Ratio(silencePlayer + silenceSelf, silencePeer).c_str());
    std::printf(
        "CPU of sound effect 2 (%.1f s, ms): player %.1f, program %.1f; paplay of the same %.1f s as a WAV "
        "%.1f (ran %.1f s); ratio player/paplay %s, player+program/paplay %s\n",
        effectSeconds, Ms(effectPlayer), Ms(effectSelf), double(heard.size()) / kRate, Ms(effectPeer),
        paplaySeconds, Ratio(effectPlayer, effectPeer).c_str(),
        Ratio(effectPlayer + effectSelf, effectPeer).c_str());
    std::printf(
        "goals: first sound within 20 ms, silence at 0 CPU, the effect at no more CPU than paplay's\n");
    pc::ExitProgram(0);
}
