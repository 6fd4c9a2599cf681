// A real sound server for the speaker tests: a PulseAudio daemon of the test's own, in a private
// runtime directory with no system or user configuration, playing into a null sink whose monitor
// the test records. Every wait here has a time limit: a daemon that does not come up fails the
// test, it never hangs it.
#pragma once

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

extern char** environ;

namespace soundtest {

constexpr uint32_t kRate = 48000;  // the null sink's and the recording's rate
constexpr const char* kSink = "tavtest";

inline bool OnPath(const char* program) {
    std::string path = std::getenv("PATH") ? std::getenv("PATH") : "/usr/bin:/bin";
    size_t at = 0;
    while (at <= path.size()) {
        size_t end = path.find(':', at);
        if (end == std::string::npos) end = path.size();
        std::string candidate = path.substr(at, end - at) + "/" + program;
        if (access(candidate.c_str(), X_OK) == 0) return true;
        at = end + 1;
    }
    return false;
}

// Starts argv with standard output into `out` and standard error into `errors`; -1 when it
// cannot be started.
inline pid_t Spawn(const std::vector<std::string>& argv, const std::string& out = "/dev/null",
                   const std::string& errors = "") {
    std::vector<char*> args;
    for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                     0600);
    if (errors.empty()) {
        posix_spawn_file_actions_adddup2(&actions, STDOUT_FILENO, STDERR_FILENO);
    } else {
        posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, errors.c_str(),
                                         O_WRONLY | O_CREAT | O_TRUNC, 0600);
    }
    pid_t pid = -1;
    if (posix_spawnp(&pid, args[0], &actions, nullptr, args.data(), environ) != 0) pid = -1;
    posix_spawn_file_actions_destroy(&actions);
    return pid;
}

// Waits for pid at most timeoutMs; kills it past that. The exit status, or -1 after a kill.
inline int WaitFor(pid_t pid, int timeoutMs) {
    auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    for (;;) {
        int status = 0;
        pid_t r = waitpid(pid, &status, WNOHANG);
        if (r == pid) return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        if (r < 0) return -1;
        if (std::chrono::steady_clock::now() > until) {
            kill(pid, SIGKILL);
            waitpid(pid, &status, 0);
            return -1;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
}

inline int Run(const std::vector<std::string>& argv, int timeoutMs, const std::string& log = "/dev/null") {
    pid_t pid = Spawn(argv, log);
    return pid < 0 ? -1 : WaitFor(pid, timeoutMs);
}

inline std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The daemon and its tools (Debian's pulseaudio and pulseaudio-utils): installed here when the
// test runs as root and they are missing (one test at a time installs); otherwise `why` says
// what is missing.
inline bool HaveSoundServer(std::string& why) {
    auto present = [] { return OnPath("pulseaudio") && OnPath("parec") && OnPath("pactl"); };
    if (present()) return true;
    if (geteuid() != 0) {
        why =
            "no PulseAudio daemon here (install the Debian packages pulseaudio and pulseaudio-utils, "
            "or run as root to have them installed)";
        return false;
    }
    int lock = open("/tmp/tavren-sound-test-install.lock", O_CREAT | O_RDWR, 0600);
    if (lock >= 0) flock(lock, LOCK_EX);
    if (!present()) {
        Run({"apt-get", "-o", "DPkg::Lock::Timeout=120", "install", "-y", "-qq", "pulseaudio",
             "pulseaudio-utils"},
            600000);
    }
    if (lock >= 0) close(lock);
    if (present()) return true;
    why = "apt-get could not install pulseaudio and pulseaudio-utils";
    return false;
}

class SoundServer {
   public:
    SoundServer() {
        char pattern[] = "/tmp/tavsound-XXXXXX";
        if (mkdtemp(pattern)) dir_ = pattern;
        runtime_ = dir_ + "/run";
        socket_ = runtime_ + "/pulse/native";
        mkdir(runtime_.c_str(), 0700);
        mkdir((dir_ + "/home").c_str(), 0700);
    }
    ~SoundServer() {
        StopRecording();
        Kill();
        if (!dir_.empty()) Run({"rm", "-rf", dir_}, 10000);
    }
    SoundServer(const SoundServer&) = delete;
    SoundServer& operator=(const SoundServer&) = delete;

    // Points this process and the programs it starts at the server, and at nothing else: no
    // user configuration, no other server, no sound card.
    void UseEnvironment() const {
        setenv("XDG_RUNTIME_DIR", runtime_.c_str(), 1);
        setenv("HOME", (dir_ + "/home").c_str(), 1);
        setenv("PULSE_SERVER", ("unix:" + socket_).c_str(), 1);
        setenv("ALSA_CONFIG_PATH", NoCardConfig().c_str(), 1);
        unsetenv("PULSE_SINK");
    }
    // A configuration in which ALSA has no device at all.
    std::string NoCardConfig() const {
        std::string path = dir_ + "/no-card.conf";
        std::ofstream(path) << "# no devices\n";
        return path;
    }
    const std::string& directory() const { return dir_; }
    std::string log() const { return ReadFile(dir_ + "/daemon.log"); }

    // The daemon with a null sink; false when it does not answer within 10 seconds.
    bool Start() {
        UseEnvironment();
        daemon_ = Spawn(
            {"pulseaudio", "-n", "--daemonize=no", "--use-pid-file=no", "--exit-idle-time=-1",
             "--log-target=stderr", "-L", "module-native-protocol-unix auth-anonymous=1 socket=" + socket_,
             "-L", std::string("module-null-sink sink_name=") + kSink + " rate=48000 channels=1"},
            dir_ + "/daemon.log");
        if (daemon_ < 0) return false;
        for (int i = 0; i < 100; ++i) {
            if (access(socket_.c_str(), F_OK) == 0 && Run({"pactl", "info"}, 3000) == 0) return true;
            int status;
            if (waitpid(daemon_, &status, WNOHANG) == daemon_) {
                daemon_ = -1;
                return false;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
        return false;
    }
    // The server goes away at once, as when it crashes.
    void Kill() {
        if (daemon_ <= 0) return;
        kill(daemon_, SIGKILL);
        WaitFor(daemon_, 5000);
        daemon_ = -1;
    }

    // Records the sink's monitor (what a listener would hear) as 16-bit mono samples. It returns
    // once the sink runs with the recording's short latency: a null sink that was idle with a
    // long buffer would otherwise hold the first sounds back by up to two seconds.
    bool StartRecording() {
        recording_ = dir_ + "/monitor.raw";
        recorder_ = Spawn({"parec", "-d", std::string(kSink) + ".monitor", "--raw", "--format=s16le",
                           "--rate=48000", "--channels=1", "--latency-msec=10"},
                          recording_, "/dev/null");
        if (recorder_ < 0) return false;
        for (int i = 0; i < 100; ++i) {
            struct stat st {};
            // 100 ms of the sink's silence has come through: it is awake.
            if (stat(recording_.c_str(), &st) == 0 && st.st_size >= off_t(kRate / 10 * 2)) {
                skip_ = size_t(st.st_size) / 2;
                return true;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        return false;
    }
    // What was heard since StartRecording returned.
    std::vector<int16_t> StopRecording() {
        if (recorder_ <= 0) return {};
        // What was played last is still on its way through the buffers.
        std::this_thread::sleep_for(std::chrono::milliseconds(400));
        kill(recorder_, SIGTERM);
        WaitFor(recorder_, 5000);
        recorder_ = -1;
        std::string bytes = ReadFile(recording_);
        std::vector<int16_t> samples(bytes.size() / 2);
        for (size_t i = 0; i < samples.size(); ++i)
            samples[i] = int16_t(uint8_t(bytes[2 * i]) | uint16_t(uint8_t(bytes[2 * i + 1])) << 8);
        if (skip_ < samples.size()) samples.erase(samples.begin(), samples.begin() + long(skip_));
        return samples;
    }

    // Playback streams the server has now.
    int Streams() const {
        std::string out = dir_ + "/sink-inputs.txt";
        if (Run({"pactl", "list", "short", "sink-inputs"}, 5000, out) != 0) return -1;
        std::string text = ReadFile(out);
        int lines = 0;
        for (char c : text) lines += c == '\n';
        return lines;
    }

   private:
    std::string dir_, runtime_, socket_, recording_;
    pid_t daemon_ = -1, recorder_ = -1;
    size_t skip_ = 0;
};

// Stretches of sound: samples louder than `threshold`, with gaps shorter than `gap` samples
// (a square wave's zero crossings) inside a stretch.
struct Stretch {
    size_t begin = 0, end = 0;  // samples [begin, end)
    double Ms() const { return double(end - begin) * 1000.0 / kRate; }
};
inline std::vector<Stretch> SoundStretches(const std::vector<int16_t>& s, int threshold = 1000,
                                           size_t gap = kRate / 200) {
    std::vector<Stretch> out;
    bool in = false;
    size_t last = 0;
    for (size_t i = 0; i < s.size(); ++i) {
        if (std::abs(int(s[i])) <= threshold) continue;
        if (in && i - last > gap) {
            out.back().end = last + 1;
            in = false;
        }
        if (!in) {
            out.push_back({i, i + 1});
            in = true;
        }
        last = i;
    }
    if (in) out.back().end = last + 1;
    return out;
}

// Times (in samples) where the wave rises through zero, interpolated between samples.
inline std::vector<double> RisingCrossings(const std::vector<int16_t>& s, size_t begin, size_t end) {
    std::vector<double> at;
    for (size_t i = begin + 1; i < end && i < s.size(); ++i) {
        if (s[i - 1] < 0 && s[i] >= 0)
            at.push_back(double(i - 1) + double(-s[i - 1]) / double(s[i] - s[i - 1]));
    }
    return at;
}

// The frequency over [begin, end): the mean period between rising edges, leaving out the periods
// that span a gap (more than a quarter off the median).
inline double Frequency(const std::vector<int16_t>& s, size_t begin, size_t end) {
    std::vector<double> at = RisingCrossings(s, begin, end);
    if (at.size() < 3) return 0;
    std::vector<double> periods;
    for (size_t i = 1; i < at.size(); ++i) periods.push_back(at[i] - at[i - 1]);
    std::vector<double> sorted = periods;
    std::nth_element(sorted.begin(), sorted.begin() + long(sorted.size() / 2), sorted.end());
    double median = sorted[sorted.size() / 2];
    double sum = 0;
    size_t count = 0;
    for (double p : periods) {
        if (std::abs(p - median) > median / 4) continue;
        sum += p;
        ++count;
    }
    return count ? kRate * double(count) / sum : 0;
}

// The loudest sample in [begin, end).
inline int Peak(const std::vector<int16_t>& s, size_t begin, size_t end) {
    int peak = 0;
    for (size_t i = begin; i < end && i < s.size(); ++i) peak = std::max(peak, std::abs(int(s[i])));
    return peak;
}

}  // namespace soundtest
