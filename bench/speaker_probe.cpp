// The speaker on the sound server, measured in one run (bench/speaker.sh starts the server):
//   speaker_probe PLAYER_DIR MONITOR_SOURCE WORK_DIR TRIALS [ROUNDS]
// Every sound is made by a program of its own, run alone as a user runs one (its own machine, its
// player started by its first sound and ended with it), and every figure counts that whole run:
// this probe takes in the orphans and waits for them all, so the processor time is that of the
// program and its player together. The peer, paplay, plays what the monitor heard of the same
// sound, counted the same way.
//  - the delay from a tone's port write to the first sound the server hands to its monitor (a
//    recorder on the monitor stamps every millisecond it receives, on the same clock as the
//    write): the first tone of a run (the player starts for it), one after a second of silence
//    (the stream is opened again) and one while the stream is open;
//  - the processor time of sound effect 2 and of a 10 s tone, ours beside paplay's, ROUNDS times
//    (3 unless given) each, taking turns, with no recorder on the monitor (a recorder holds the
//    sink at its shortest latency, which makes every client wake more often); and of a run that
//    makes no sound (no player may start).
// The sounds are made by speaker_make, beside the probe.
#include <fcntl.h>
#include <pulse/error.h>
#include <pulse/simple.h>
#include <spawn.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "pc/machine_state.h"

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

size_t RecordedSamples(Recorder& r) {
    std::lock_guard<std::mutex> hold(r.lock);
    return r.samples.size();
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

// What the monitor heard from sample `from` on, first to last loud sample.
std::vector<int16_t> HeardSince(Recorder& r, size_t from) {
    std::lock_guard<std::mutex> hold(r.lock);
    auto begin = r.samples.begin() + long(std::min(from, r.samples.size()));
    auto loud = [](int16_t v) { return std::abs(int(v)) > kLoud; };
    auto first = std::find_if(begin, r.samples.end(), loud);
    auto last = std::find_if(r.samples.rbegin(), std::make_reverse_iterator(first), loud).base();
    return std::vector<int16_t>(first, std::max(first, last));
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

double Ms(const timeval& t) {
    return double(t.tv_sec) * 1000.0 + double(t.tv_usec) / 1000.0;
}

// One whole run: the processor time of the process and of every process that ended under it
// (this probe is their subreaper), how many there were, and its standard output.
struct Run {
    bool ok = false;
    double cpuMs = 0;
    int processes = 0;
    std::string output;
};

Run RunWhole(const std::vector<std::string>& argv, const std::string& outputFile) {
    Run run;
    std::vector<char*> args;
    for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, outputFile.c_str(),
                                     O_WRONLY | O_CREAT | O_TRUNC, 0600);
    rusage before{};
    getrusage(RUSAGE_CHILDREN, &before);
    pid_t pid = -1;
    int error = posix_spawnp(&pid, args[0], &actions, nullptr, args.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (error != 0) return run;
    run.ok = true;
    int status = 0;
    for (pid_t ended; (ended = wait(&status)) > 0;) {
        ++run.processes;
        if (ended == pid) run.ok = WIFEXITED(status) && WEXITSTATUS(status) == 0;
    }
    rusage after{};
    getrusage(RUSAGE_CHILDREN, &after);
    run.cpuMs = Ms(after.ru_utime) + Ms(after.ru_stime) - Ms(before.ru_utime) - Ms(before.ru_stime);
    std::ifstream in(outputFile);
    run.output.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return run;
}

double Median(std::vector<double> v) {
    if (v.empty()) return 0;
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

std::string Ratio(double ours, double peer) {
    if (peer <= 0) return "n/a";
    char text[32];
    std::snprintf(text, sizeof text, "%.2f", ours / peer);
    return text;
}

void Sleep(int ms) {
    std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 5) {
        std::fprintf(stderr, "usage: speaker_probe PLAYER_DIR MONITOR_SOURCE WORK_DIR TRIALS [ROUNDS]\n");
        return 2;
    }
    char selfPath[4096];
    ssize_t length = readlink("/proc/self/exe", selfPath, sizeof selfPath - 1);
    if (length <= 0) return 1;
    std::string self(selfPath, size_t(length));
    std::string maker = self.substr(0, self.rfind('/')) + "/speaker_make";
    std::string playerDir = argv[1];
    std::string work = argv[3];
    int trials = std::max(1, std::atoi(argv[4]));
    int rounds = argc > 5 ? std::max(1, std::atoi(argv[5])) : 3;
    prctl(PR_SET_CHILD_SUBREAPER, 1);
    Recorder recorder;
    if (!StartRecorder(recorder, argv[2])) return 1;
    Sleep(1000);  // the sink wakes with the recorder's short latency
    std::string out = work + "/out.txt";
    auto make = [&](const std::vector<std::string>& what) {
        std::vector<std::string> argv = {maker, playerDir};
        argv.insert(argv.end(), what.begin(), what.end());
        return RunWhole(argv, out);
    };

    // 1. Sound after the port write.
    Run tones = make({"tones", std::to_string(trials)});
    if (!tones.ok) {
        std::printf("speaker: the sounding program failed\n");
        return 1;
    }
    std::vector<double> first, silence, open;
    size_t at = 0;
    while (at < tones.output.size()) {
        size_t end = tones.output.find('\n', at);
        if (end == std::string::npos) break;
        std::string line = tones.output.substr(at, end - at);
        at = end + 1;
        size_t blank = line.find(' ');
        if (blank == std::string::npos) continue;
        uint64_t written = std::strtoull(line.c_str() + blank + 1, nullptr, 10);
        uint64_t heard = FirstSoundAfter(recorder, written);
        if (!heard) continue;
        double ms = double(int64_t(heard) - int64_t(written)) / 1000.0;
        std::string kind = line.substr(0, blank);
        (kind == "first" ? first : kind == "silence" ? silence : open).push_back(ms);
    }
    for (auto* delays : {&first, &silence, &open}) {
        const char* what = delays == &first     ? "first of a run (the player starts)"
                           : delays == &silence ? "after a second of silence      "
                                                : "while a stream is open         ";
        std::sort(delays->begin(), delays->end());
        if (delays->empty()) {
            std::printf("first sound %s: none heard on the monitor\n", what);
        } else {
            std::printf("first sound %s, ms after the port write (%zu): median %.1f, min %.1f, max %.1f\n",
                        what, delays->size(), (*delays)[delays->size() / 2], delays->front(), delays->back());
        }
    }

    // 2. A run without sound.
    Run quiet = make({"quiet", "3000"});
    std::printf("a run that makes no sound (3 s): %d process(es), %.2f ms of processor\n", quiet.processes,
                quiet.cpuMs);

    // 3. Sound effect 2 and a 10 s tone: what the monitor hears of ours, for paplay to play the
    // same; then, with no recorder holding the sink at its shortest latency (it makes every
    // client wake more often), ours and paplay's in turn.
    struct Case {
        const char* name;
        std::vector<std::string> what;
        std::string wav;
        double seconds = 0;
        int processes = 0;
        std::vector<double> ours, peer;
    };
    Case cases[] = {{"sound effect 2", {"effect", "2"}, work + "/effect2.wav", 0, 0, {}, {}},
                    {"a 10 s tone", {"tone", "10000"}, work + "/tone.wav", 0, 0, {}, {}}};
    for (Case& c : cases) {
        size_t from = RecordedSamples(recorder);
        Run ours = make(c.what);
        Sleep(600);  // the end of it through the monitor
        std::vector<int16_t> heard = HeardSince(recorder, from);
        if (ours.ok && !heard.empty()) {
            WriteWav(c.wav, heard);
            c.seconds = double(heard.size()) / kRate;
        } else {
            std::printf("speaker: %s was not heard\n", c.name);
        }
    }
    StopRecorder(recorder);
    for (int round = 0; round < rounds; ++round) {
        for (Case& c : cases) {
            if (c.seconds == 0) continue;
            Run ours = make(c.what);
            Run peer = RunWhole({"paplay", c.wav}, out);
            if (!ours.ok || !peer.ok) {
                std::printf("speaker: %s failed\n", ours.ok ? "paplay" : c.name);
                continue;
            }
            c.ours.push_back(ours.cpuMs);
            c.peer.push_back(peer.cpuMs);
            c.processes = ours.processes;
        }
    }
    for (const Case& c : cases) {
        if (c.ours.empty()) continue;
        double ours = Median(c.ours), peer = Median(c.peer);
        std::printf(
            "processor ms of %s (%.1f s, medians of %zu): ours %.1f (%d processes: the program and its "
            "player), paplay of the same %.1f; ratio %s\n",
            c.name, c.seconds, c.ours.size(), ours, c.processes, peer, Ratio(ours, peer).c_str());
    }
    std::printf(
        "goals: first sound within 20 ms; a run without sound starts no player; sound effect 2 at no more "
        "than "
        "5 x paplay's processor time\n");
    return 0;
}
