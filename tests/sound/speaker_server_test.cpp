// The speaker on a real sound server: the programs run in a terminal as a user runs them, a
// PulseAudio daemon of the test's own plays into a null sink, and its monitor is recorded and
// measured. Without a server (or with one that dies mid-tone) the programs must go on, ring the
// bell instead and print nothing of their own into the screen.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "tests/sound/sound_server.h"
#include "tests/support/pty_program.h"

namespace {

using Pty = ptytest::PtyProgram;
using soundtest::kRate;
using soundtest::SoundServer;

constexpr const char* kF1 = "\x1bOP";
constexpr const char* kEsc = "\x1b";
constexpr const char* kAltS = "\x1bs";
constexpr const char* kAltW = "\x1bw";

std::string Bin(const char* name) {
    return std::string(TAV_BIN_DIR) + "/" + name;
}
std::string Demo() {
    return std::string(TAV_BIN_DIR) + "/../test-programs/speakerdemo";
}

void Sleep(int ms) {
    std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

size_t Samples(double ms) {
    return size_t(ms * kRate / 1000.0);
}

int Bells(const std::string& output) {
    return int(std::count(output.begin(), output.end(), '\a'));
}

// A program of ours on a terminal of its own, with the machine settings given.
std::unique_ptr<Pty> StartOnTerminal(const std::vector<std::string>& argv, const std::string& settings) {
    ptytest::PtyOptions options;
    options.env = {{"TAVPC", settings}};
    auto child = std::make_unique<Pty>(argv, options);
    EXPECT_TRUE(child->started());
    return child;
}

class SpeakerServer : public ::testing::Test {
   protected:
    void SetUp() override {
        // A menu whose only item is a program: without tavrun, choosing it shows the message box.
        menus_ = server_.directory() + "/menus";
        mkdir(menus_.c_str(), 0700);
        std::ofstream(menus_ + "/TAVREN.TMU") << "Main menu\r\nNotes||NOTES|\r\n";
        settings_ = "C=" + menus_ + ";cd=C:\\;pace=off";
    }
    void TearDown() override { server_.Kill(); }

    // The server is there and its sink awake, recording; false when the test cannot go on (it
    // was skipped for want of the daemon, or failed).
    bool ServerReady() {
        std::string why;
        if (!soundtest::HaveSoundServer(why)) {
            [&] { GTEST_SKIP() << "sound server tests skipped: " << why; }();
            return false;
        }
        EXPECT_TRUE(server_.Start()) << "the PulseAudio daemon did not come up; its log:\n" << server_.log();
        EXPECT_TRUE(!HasFailure() && server_.StartRecording()) << "the sink's monitor cannot be recorded";
        return !HasFailure();
    }

    // The menus alone (no tavrun), on a terminal of their own.
    std::unique_ptr<Pty> StartShell(const std::string& extra = "") {
        auto child = StartOnTerminal({Bin("TAVREN")}, settings_ + extra);
        EXPECT_TRUE(child->WaitForScreen("eXit to Dos", 15000)) << "the menus did not come up:\n"
                                                                << child->ScreenText();
        return child;
    }

    void LeaveShell(Pty& shell, int timeoutMs = 10000) {
        shell.Send(kEsc);
        ASSERT_TRUE(shell.Wait(timeoutMs)) << "the menus did not end on Esc";
        EXPECT_TRUE(WIFEXITED(shell.status()) && WEXITSTATUS(shell.status()) == 0);
    }

    std::unique_ptr<Pty> StartDemo(const std::vector<std::string>& arguments, const std::string& settings) {
        std::vector<std::string> argv = {Demo()};
        argv.insert(argv.end(), arguments.begin(), arguments.end());
        return StartOnTerminal(argv, settings);
    }

    // A player of ours is among the server's clients.
    bool PlayerConnected() {
        std::string clients = server_.directory() + "/clients.txt";
        if (soundtest::Run({"pactl", "list", "short", "clients"}, 5000, clients) != 0) return false;
        return soundtest::ReadFile(clients).find("tavsound") != std::string::npos;
    }

    SoundServer server_;
    std::string menus_, settings_;
};

// Nothing louder than a whisper from `from` (a sample index) to the end, and at least `ms` of it.
void ExpectSilenceAfter(const std::vector<int16_t>& heard, size_t from, double ms) {
    ASSERT_GE(heard.size(), from + Samples(ms)) << "the recording ends too soon after the sound";
    EXPECT_LT(soundtest::Peak(heard, from, heard.size()), 200) << "sound after the tone was turned off";
}

// The one sound of a recording, from its first to its last loud sample. A machine busy with
// other work may make the player late once: a gap of a few milliseconds inside is allowed.
soundtest::Stretch OneSound(const std::vector<int16_t>& heard) {
    auto stretches = soundtest::SoundStretches(heard);
    EXPECT_FALSE(stretches.empty()) << "nothing was heard";
    if (stretches.empty()) return {};
    EXPECT_LE(stretches.size(), 2u) << "more than one sound";
    for (size_t k = 1; k < stretches.size(); ++k)
        EXPECT_LT(double(stretches[k].begin - stretches[k - 1].end) * 1000 / kRate, 30.0) << "a long gap";
    return {stretches.front().begin, stretches.back().end};
}

// Waits (generously: a busy machine may be slow) until the server has streams of ours, or none.
bool StreamsWithin(SoundServer& server, bool some, int timeoutMs) {
    for (int waited = 0; waited < timeoutMs; waited += 50) {
        if ((server.Streams() > 0) == some) return true;
        Sleep(50);
    }
    return (server.Streams() > 0) == some;
}

// The shell run alone starts no player until it first sounds; the message box's tone starts it
// and is heard whole (a player that comes late plays the tone late, never cut), then silence,
// and the stream goes.
TEST_F(SpeakerServer, MessageBoxToneIsHeardThenSilenceAndNoStream) {
    if (!ServerReady()) return;
    auto shell = StartShell();
    Sleep(300);
    EXPECT_FALSE(PlayerConnected()) << "a player was started before any sound";
    shell->Send(kF1);
    ASSERT_TRUE(shell->WaitForScreen("Press ESC.")) << "no message box";
    EXPECT_TRUE(StreamsWithin(server_, true, 10000)) << "no stream for the tone";
    EXPECT_TRUE(StreamsWithin(server_, false, 10000)) << "the stream is held open after the sound";
    shell->Send(kEsc);
    Sleep(300);
    LeaveShell(*shell);
    std::vector<int16_t> heard = server_.StopRecording();

    soundtest::Stretch tone = OneSound(heard);
    EXPECT_NEAR(soundtest::Frequency(heard, tone.begin, tone.end), 900.0, 9.0);
    EXPECT_NEAR(tone.Ms(), 250.0, 20.0);
    ExpectSilenceAfter(heard, tone.end + Samples(5), 500);
    EXPECT_EQ(Bells(shell->output), 0) << "the bell rang although the server played the tone";
}

// Sound effect 2 sweeps 500 -> 2000 -> 500 Hz four times in 1 Hz steps a millisecond apart: one
// wave whose frequency rises and falls, each period close to its neighbours (a wave started again
// at every step would have cut periods all over). A machine this busy with other tests may make
// the player late once or twice: a short gap is allowed, a broken-up sound is not.
TEST_F(SpeakerServer, SoundEffectTwoIsOneContinuousSweep) {
    if (!ServerReady()) return;
    auto shell = StartShell();
    shell->Send(kAltS);
    Sleep(200);
    LeaveShell(*shell, 30000);  // the Esc waits in the buffer until the effect is over
    std::vector<int16_t> heard = server_.StopRecording();

    auto stretches = soundtest::SoundStretches(heard);
    ASSERT_FALSE(stretches.empty()) << "nothing was heard";
    EXPECT_LE(stretches.size(), 3u) << "the sweep broke into pieces";
    double soundMs = 0;
    for (size_t k = 0; k < stretches.size(); ++k) {
        soundMs += stretches[k].Ms();
        if (k > 0) {
            EXPECT_LT(double(stretches[k].begin - stretches[k - 1].end) * 1000 / kRate, 100.0)
                << "a long gap";
        }
    }
    EXPECT_GT(soundMs, 11500.0) << "the sweep is cut short";

    // The frequency in 50 ms windows: four rises to near 2000 Hz and four falls to near 500 Hz.
    // Periods: each close to the mean of its neighbours.
    std::vector<double> track;
    size_t periods = 0, odd = 0;
    for (const auto& piece : stretches) {
        for (size_t at = piece.begin; at + Samples(50) <= piece.end; at += Samples(50))
            track.push_back(soundtest::Frequency(heard, at, at + Samples(50)));
        std::vector<double> edges = soundtest::RisingCrossings(heard, piece.begin, piece.end);
        for (size_t i = 2; i + 2 < edges.size(); ++i) {
            double period = edges[i + 1] - edges[i];
            double expected = (edges[i + 2] - edges[i - 1]) / 3;
            odd += std::abs(period - expected) > 0.15 * expected;
            ++periods;
        }
    }
    ASSERT_GT(track.size(), 200u);
    int peaks = 0, valleys = 0;
    bool rising = true;
    double extreme = track[0];
    for (double f : track) {
        if (rising && f < extreme - 200) {
            EXPECT_NEAR(extreme, 2000.0, 100.0) << "a rise ended away from 2000 Hz";
            ++peaks;
            rising = false;
            extreme = f;
        } else if (!rising && f > extreme + 200) {
            EXPECT_NEAR(extreme, 500.0, 60.0) << "a fall ended away from 500 Hz";
            ++valleys;
            rising = true;
            extreme = f;
        }
        extreme = rising ? std::max(extreme, f) : std::min(extreme, f);
    }
    EXPECT_EQ(peaks, 4);
    EXPECT_GE(valleys, 3);
    EXPECT_GT(periods, 10000u);
    EXPECT_LT(double(odd), 0.01 * double(periods)) << odd << " periods out of line: the wave restarts";
    ExpectSilenceAfter(heard, stretches.back().end + Samples(5), 300);
}

// A program started while a tone sounds starts at once, and its own tone comes out of the same
// speaker: the 900 Hz of the parent turns into the child's 1500 Hz, then silence.
TEST_F(SpeakerServer, ChildProgramSoundsOnTheSameSpeaker) {
    if (!ServerReady()) return;
    auto demo = StartDemo({"exec", TAV_BIN_DIR}, "pace=off");
    ASSERT_TRUE(demo->Wait(15000));
    EXPECT_TRUE(WIFEXITED(demo->status()) && WEXITSTATUS(demo->status()) == 0) << demo->output;
    EXPECT_NE(demo->output.find("player 2"), std::string::npos) << demo->output;
    EXPECT_NE(demo->output.find("done 0 0"), std::string::npos) << demo->output;
    size_t at = demo->output.find("child started after ");
    ASSERT_NE(at, std::string::npos) << demo->output;
    EXPECT_LT(std::stoul(demo->output.substr(at + 20)), 200000u) << "the child waited for the sound";
    std::vector<int16_t> heard = server_.StopRecording();

    soundtest::Stretch sound = OneSound(heard);  // the child's following the parent's
    EXPECT_NEAR(sound.Ms(), 400.0, 40.0);
    EXPECT_NEAR(soundtest::Frequency(heard, sound.begin, sound.begin + Samples(150)), 900.0, 9.0);
    EXPECT_NEAR(soundtest::Frequency(heard, sound.end - Samples(150), sound.end), 1500.0, 15.0);
    ExpectSilenceAfter(heard, sound.end + Samples(5), 200);
}

// The back end follows the machine setting; the default is the server while one answers.
TEST_F(SpeakerServer, SettingChoosesTheBackEnd) {
    if (!ServerReady()) return;
    struct Case {
        const char* setting;
        bool heard;
        int bells;
    };
    const Case cases[] = {
        {"", true, 0},
        {";speaker=server", true, 0},
        {";speaker=bell", false, 1},
        {";speaker=off", false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.setting);
        server_.StopRecording();
        ASSERT_TRUE(server_.StartRecording());
        auto demo = StartDemo({"tone", TAV_BIN_DIR, "300"}, std::string("pace=off") + c.setting);
        ASSERT_TRUE(demo->Wait(15000));
        EXPECT_NE(demo->output.find("done"), std::string::npos) << demo->output;
        std::vector<int16_t> heard = server_.StopRecording();
        if (c.heard) {
            EXPECT_NEAR(OneSound(heard).Ms(), 300.0, 20.0);
        } else {
            EXPECT_TRUE(soundtest::SoundStretches(heard).empty()) << "heard on the server";
        }
        EXPECT_EQ(Bells(demo->output), c.bells);
    }
}

// Under tavrun too, no player runs until the first sound; the shell's first sound starts it, and
// it ends with the run. Sound effect 1 is a rising staircase of 10 ms tones from 175 to 2750 Hz.
TEST_F(SpeakerServer, TavrunStartsNoPlayerUntilTheFirstSound) {
    if (!ServerReady()) return;
    auto run = StartOnTerminal({Bin("tavrun"), "--menus", menus_, "--pace=off"}, "pace=off");
    ASSERT_TRUE(run->WaitForScreen("eXit to Dos", 15000)) << "the menus did not come up";
    Sleep(300);
    EXPECT_FALSE(PlayerConnected()) << "a player was started before any sound";
    EXPECT_EQ(server_.Streams(), 0) << "a stream is open before any sound";
    run->Send(kAltW);
    Sleep(200);
    run->Send(kEsc);
    ASSERT_TRUE(run->Wait(15000)) << "tavrun did not end";
    EXPECT_TRUE(WIFEXITED(run->status()) && WEXITSTATUS(run->status()) == 0);
    std::vector<int16_t> heard = server_.StopRecording();

    auto stretches = soundtest::SoundStretches(heard, 1000, kRate / 100);
    ASSERT_FALSE(stretches.empty()) << "nothing was heard";
    size_t begin = stretches.front().begin, end = stretches.back().end;
    EXPECT_NEAR(double(end - begin) * 1000 / kRate, 1950.0, 150.0);
    EXPECT_LT(soundtest::Frequency(heard, begin, begin + Samples(80)), 450.0);
    EXPECT_GT(soundtest::Frequency(heard, end - Samples(60), end), 2400.0);
    bool gone = false;
    for (int waited = 0; waited < 10000 && !gone; waited += 100) {
        gone = !PlayerConnected();
        if (!gone) Sleep(100);
    }
    EXPECT_TRUE(gone) << "the player outlived tavrun";
}

// No server and no sound card: the programs go on at once with the bell, and say nothing.
TEST_F(SpeakerServer, NoServerRingsTheBell) {
    server_.UseEnvironment();  // a runtime directory with no server in it
    auto started = std::chrono::steady_clock::now();
    auto demo = StartDemo({"tone", TAV_BIN_DIR, "300"}, "pace=off");
    ASSERT_TRUE(demo->Wait(10000)) << "the program hung without a server";
    EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(5));
    EXPECT_TRUE(WIFEXITED(demo->status()) && WEXITSTATUS(demo->status()) == 0);
    EXPECT_NE(demo->output.find("player 3\r\n\adone\r\n"), std::string::npos)
        << "the bell, and nothing printed";
    EXPECT_EQ(Bells(demo->output), 1);

    auto shell = StartShell();
    shell->Send(kF1);
    ASSERT_TRUE(shell->WaitForScreen("Press ESC.")) << "no message box";
    ASSERT_TRUE(shell->WaitForOutput("\a", 0, 3000)) << "the message box tone did not ring the bell";
    shell->Send(kEsc);
    Sleep(300);
    LeaveShell(*shell);
    for (const char* noise : {"ALSA", "alsa", "pulse", "Pulse", "rror"})
        EXPECT_EQ(shell->output.find(noise), std::string::npos) << "printed into the screen: " << noise;
}

// The server dies in the middle of a long tone: the program goes on to its end, the bell rings
// once in place of the rest of the tone.
TEST_F(SpeakerServer, ServerGoneMidToneFallsBackToTheBell) {
    if (!ServerReady()) return;
    auto demo = StartDemo({"tone", TAV_BIN_DIR, "3000"}, "pace=off");
    ASSERT_TRUE(demo->WaitForOutput("player 2", 0, 5000)) << demo->output;
    Sleep(1000);
    size_t before = demo->output.size();
    server_.Kill();
    ASSERT_TRUE(demo->Wait(15000)) << "the program hung when the server went away";
    EXPECT_TRUE(WIFEXITED(demo->status()) && WEXITSTATUS(demo->status()) == 0);
    EXPECT_EQ(demo->output.substr(before), "\adone\r\n") << "only the bell, nothing printed";
}

// A sound card and no server: the player plays on ALSA's default device, here a file.
TEST_F(SpeakerServer, SoundCardWhenNoServer) {
    if (access(Bin("tavsound").c_str(), X_OK) != 0)
        GTEST_SKIP() << "no tavsound (built without libpulse and ALSA)";
    server_.UseEnvironment();
    std::string raw = server_.directory() + "/card.raw";
    std::string config = server_.directory() + "/card.conf";
    std::ofstream(config) << "pcm.!default {\n  type file\n  slave.pcm \"nothing\"\n  file \"" << raw
                          << "\"\n  format \"raw\"\n}\npcm.nothing {\n  type null\n}\n";
    setenv("ALSA_CONFIG_PATH", config.c_str(), 1);
    auto demo = StartDemo({"tone", TAV_BIN_DIR, "300"}, "pace=off");
    ASSERT_TRUE(demo->Wait(10000));
    EXPECT_NE(demo->output.find("player 2\r\ndone\r\n"), std::string::npos) << demo->output;
    std::string bytes = soundtest::ReadFile(raw);
    std::vector<int16_t> heard(bytes.size() / 2);
    for (size_t i = 0; i < heard.size(); ++i)
        heard[i] = int16_t(uint8_t(bytes[2 * i]) | uint16_t(uint8_t(bytes[2 * i + 1])) << 8);
    auto stretches = soundtest::SoundStretches(heard);
    ASSERT_EQ(stretches.size(), 1u);
    EXPECT_NEAR(soundtest::Frequency(heard, stretches[0].begin, stretches[0].end), 900.0, 9.0);
    EXPECT_NEAR(stretches[0].Ms(), 300.0, 20.0);
}

}  // namespace
