// The speaker's recorder and WAV writer, on a headless machine whose delays take no real time;
// the settings; the square wave, the channel to the player and the player's track.
#include "pc/speaker.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "pc/machine_state.h"
#include "pc/speaker_channel.h"
#include "pc/speaker_wave.h"
#include "program/program.h"

namespace {

class SpeakerTest : public ::testing::Test {
   protected:
    void SetUp() override {
        pc::StartHeadlessMachine();
        pc::SpeakerClearRecord();
    }
};

uint32_t Le32(const std::vector<uint8_t>& b, size_t at) {
    return uint32_t(b[at]) | uint32_t(b[at + 1]) << 8 | uint32_t(b[at + 2]) << 16 | uint32_t(b[at + 3]) << 24;
}

TEST_F(SpeakerTest, RecordsChangesWithVirtualTimes) {
    uint64_t t0 = 0;
    pc::SpeakerTone(800);
    t0 = pc::SpeakerRecord().back().atMs;
    pc::DelayMs(50);
    pc::SpeakerTone(18);   // too low: the speaker stays as it was
    pc::SpeakerTone(800);  // no change
    pc::DelayMs(25);
    pc::SpeakerTone(900);
    pc::DelayMs(10);
    pc::SpeakerOff();
    pc::SpeakerOff();
    const auto& r = pc::SpeakerRecord();
    ASSERT_EQ(r.size(), 3u);
    EXPECT_EQ(r[0].frequency, 800u);
    EXPECT_EQ(r[1].frequency, 900u);
    EXPECT_EQ(r[1].atMs - t0, 75u);
    EXPECT_EQ(r[2].frequency, 0u);
    EXPECT_EQ(r[2].atMs - t0, 85u);
}

TEST_F(SpeakerTest, HeadlessDelaysTakeNoRealTime) {
    uint64_t start = pc::NowUs();
    for (int i = 0; i < 100; ++i) pc::DelayMs(100);  // ten seconds on a real machine
    EXPECT_LT(pc::NowUs() - start, 1000000u);
}

TEST_F(SpeakerTest, BeepIsAShortToneThenSilence) {
    pc::SpeakerBeep();
    const auto& r = pc::SpeakerRecord();
    ASSERT_EQ(r.size(), 2u);
    EXPECT_GT(r[0].frequency, 0u);
    EXPECT_EQ(r[1].frequency, 0u);
    EXPECT_GE(r[1].atMs - r[0].atMs, 50u);
}

TEST_F(SpeakerTest, WavFileHoldsTheSquareWaveWithAValidHeader) {
    std::string path = ::testing::TempDir() + "/speaker_test.wav";
    std::remove(path.c_str());
    pc::Settings& s = pc::Machine().settings;
    std::snprintf(s.wavPath, sizeof s.wavPath, "%s", path.c_str());
    s.speaker = pc::Speaker::Wav;

    pc::SpeakerTone(1000);
    pc::DelayMs(100);
    pc::SpeakerOff();
    pc::DelayMs(20);
    pc::SpeakerTone(500);
    pc::DelayMs(100);
    pc::SpeakerOff();

    std::ifstream in(path, std::ios::binary);
    std::vector<uint8_t> b((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    ASSERT_GE(b.size(), 44u);
    EXPECT_EQ(std::string(b.begin(), b.begin() + 4), "RIFF");
    EXPECT_EQ(std::string(b.begin() + 8, b.begin() + 16), "WAVEfmt ");
    EXPECT_EQ(Le32(b, 4), b.size() - 8);
    EXPECT_EQ(Le32(b, 40), b.size() - 44);
    uint32_t rate = Le32(b, 24);
    // 220 ms of sound and silence.
    EXPECT_NEAR(double(b.size() - 44), rate * 0.220, 2.0);
    // Level changes: 2 per period of each tone (100 + 50 periods), then silence in between.
    int changes = 0;
    for (size_t i = 45; i < b.size(); ++i) changes += b[i] != b[i - 1];
    EXPECT_NEAR(changes, 2 * 100 + 2 * 50 + 2, 6);
    size_t silenceAt = 44 + size_t(rate * 0.105);
    EXPECT_EQ(b[silenceAt], 128);
    std::remove(path.c_str());
}

}  // namespace

// The settings name the back end; a name that is none of them is refused with a reason.
TEST(SpeakerSettings, UnknownBackEndIsRefused) {
    struct Case {
        const char* item;
        bool ok;
        pc::Speaker speaker;
    };
    const Case cases[] = {
        {"speaker=server", true, pc::Speaker::Server},
        {"speaker=bell", true, pc::Speaker::Bell},
        {"speaker=off", true, pc::Speaker::Off},
        {"speaker=wav", true, pc::Speaker::Wav},
        {"speaker=record", true, pc::Speaker::Record},
        {"speaker=loud", false, {}},
        {"speaker=", false, {}},
        {"speaker=Server", false, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.item);
        pc::PcSettings settings;
        std::string error;
        EXPECT_EQ(pc::ParseSettings(c.item, settings, error), c.ok);
        if (c.ok) {
            EXPECT_EQ(settings.speaker, c.speaker);
        } else {
            EXPECT_EQ(error.rfind(std::string(c.item) + ": unknown speaker back end", 0), 0u) << error;
        }
    }
}

constexpr uint32_t kRate = 48000;

std::vector<int16_t> Wave(uint32_t frequency, size_t n) {
    pc::SquareWave wave;
    std::vector<int16_t> out(n);
    pc::RenderSquareWave(wave, frequency, kRate, out.data(), n);
    return out;
}

size_t RisingEdges(const std::vector<int16_t>& s) {
    size_t edges = 0;
    for (size_t i = 1; i < s.size(); ++i) edges += s[i - 1] < 0 && s[i] >= 0;
    return edges;
}

TEST(SpeakerWave, SquareWaveHasTheFrequencyAndStaysInRange) {
    for (uint32_t f : {19u, 100u, 440u, 900u, 2000u, 5000u, 12000u}) {
        SCOPED_TRACE(f);
        std::vector<int16_t> s = Wave(f, kRate);  // one second
        EXPECT_NEAR(double(RisingEdges(s)), double(f), 1.0);
        int peak = 0;
        for (int16_t v : s) peak = std::max(peak, std::abs(int(v)));
        EXPECT_LE(peak, pc::kSpeakerAmplitude);
        EXPECT_GT(peak, pc::kSpeakerAmplitude * 9 / 10);
    }
    for (uint32_t f : {0u, kRate / 2, kRate}) {
        SCOPED_TRACE(f);
        std::vector<int16_t> s = Wave(f, 1000);
        EXPECT_EQ(std::count(s.begin(), s.end(), 0), 1000) << "silence";
    }
}

TEST(SpeakerWave, PiecesContinueThePhase) {
    std::vector<int16_t> whole = Wave(937, 5000);
    pc::SquareWave wave;
    std::vector<int16_t> pieces(5000);
    size_t at = 0;
    for (size_t n : {1u, 7u, 100u, 333u, 1u, 2000u}) {
        pc::RenderSquareWave(wave, 937, kRate, pieces.data() + at, n);
        at += n;
    }
    pc::RenderSquareWave(wave, 937, kRate, pieces.data() + at, 5000 - at);
    EXPECT_EQ(pieces, whole);
}

// The effects change the frequency every millisecond. At 500 Hz a period is 2 ms: a wave that
// started again at each change would never get to its low half.
TEST(SpeakerWave, FrequencyStepsKeepThePhase) {
    pc::SquareWave wave;
    std::vector<int16_t> s;
    for (uint32_t f = 500; f < 600; ++f) {
        int16_t ms[kRate / 1000];
        pc::RenderSquareWave(wave, f, kRate, ms, kRate / 1000);
        s.insert(s.end(), ms, ms + kRate / 1000);
    }
    size_t low = size_t(std::count_if(s.begin(), s.end(), [](int16_t v) { return v < 0; }));
    EXPECT_NEAR(double(low) / double(s.size()), 0.5, 0.02);
    EXPECT_NEAR(double(RisingEdges(s)), 55.0, 2.0);  // 100 ms at 500 to 600 Hz
}

class SpeakerChannelTest : public ::testing::Test {
   protected:
    void SetUp() override { pc::StartHeadlessMachine(); }
    pc::SpeakerState& Speaker() { return pc::Machine().speaker; }
};

TEST_F(SpeakerChannelTest, ChangesAreReadInOrderOnce) {
    pc::SpeakerReader reader{pc::SpeakerSequence(Speaker())};
    pc::SpeakerEvent e;
    EXPECT_FALSE(pc::PeekSpeakerChange(Speaker(), reader, e));
    pc::PostSpeakerChange(Speaker(), 1000, 900);
    pc::PostSpeakerChange(Speaker(), 2000, 0);
    ASSERT_TRUE(pc::PeekSpeakerChange(Speaker(), reader, e));
    EXPECT_EQ(e.atUs, 1000u);
    EXPECT_EQ(e.frequency, 900u);
    ASSERT_TRUE(pc::PeekSpeakerChange(Speaker(), reader, e)) << "a peek does not take it";
    EXPECT_EQ(e.atUs, 1000u);
    pc::TakeSpeakerChange(reader);
    ASSERT_TRUE(pc::PeekSpeakerChange(Speaker(), reader, e));
    EXPECT_EQ(e.frequency, 0u);
    pc::TakeSpeakerChange(reader);
    EXPECT_FALSE(pc::PeekSpeakerChange(Speaker(), reader, e));
    EXPECT_EQ(pc::NewestSpeakerChange(Speaker()).atUs, 2000u);
    EXPECT_EQ(Speaker().writerPid, getpid());
}

// A reader that fell behind by more than the ring holds goes on with the speaker as it is now.
TEST_F(SpeakerChannelTest, OverrunSkipsToTheNewest) {
    pc::SpeakerReader reader{pc::SpeakerSequence(Speaker())};
    for (uint32_t i = 0; i < pc::kSpeakerEvents + 10; ++i)
        pc::PostSpeakerChange(Speaker(), 100 + i, 1000 + i);
    pc::SpeakerEvent e;
    ASSERT_TRUE(pc::PeekSpeakerChange(Speaker(), reader, e));
    EXPECT_EQ(e.frequency, 1000 + pc::kSpeakerEvents + 9);
    pc::TakeSpeakerChange(reader);
    EXPECT_FALSE(pc::PeekSpeakerChange(Speaker(), reader, e));
}

// Each change sounds at the sample of its time; one that comes after its time sounds at once.
TEST_F(SpeakerChannelTest, TrackPlacesChangesAtTheirSamples) {
    const uint64_t t0 = 10000000;
    pc::SpeakerTrack track;
    pc::StartTrack(track, kRate, t0, 0, pc::SpeakerReader{pc::SpeakerSequence(Speaker())});
    pc::PostSpeakerChange(Speaker(), t0 + 5000, 900);  // 5 ms in: sample 240
    pc::PostSpeakerChange(Speaker(), t0 + 8000, 0);    // 8 ms in: sample 384
    std::vector<int16_t> s(480);
    pc::RenderTrack(Speaker(), track, s.data(), s.size());
    // Silent before and after; the tone's first sample is the middle of its band-limited step.
    EXPECT_EQ(std::count(s.begin(), s.begin() + 240, 0), 240);
    EXPECT_EQ(std::count(s.begin() + 384, s.end(), 0), 480 - 384);
    for (size_t i = 241; i < 250; ++i) EXPECT_GT(s[i], pc::kSpeakerAmplitude / 2) << i;
    EXPECT_NE(s[383], 0);
    EXPECT_EQ(track.lastSoundUs, t0 + 8000);
    EXPECT_EQ(pc::TrackEndUs(track), t0 + 10000);

    pc::PostSpeakerChange(Speaker(), t0 + 2000, 1200);  // late: the track is past it
    pc::RenderTrack(Speaker(), track, s.data(), 48);
    EXPECT_NE(s[0], 0);
    EXPECT_EQ(track.frequency, 1200u);
    pc::SilenceTrack(track);
    pc::RenderTrack(Speaker(), track, s.data(), 48);
    EXPECT_EQ(std::count(s.begin(), s.begin() + 48, 0), 48) << "silent until the next change";
}

// A sound the player learns of late (it was just started, or the machine kept it from its turn)
// is heard late and whole: the track's clock goes back to the sound's start instead of cutting
// it. A change within a sound that comes late takes effect at once.
TEST_F(SpeakerChannelTest, ALateSoundIsHeardWholeNotCut) {
    const uint64_t t0 = 10000000;
    pc::SpeakerTrack track;
    pc::StartTrack(track, kRate, t0, 0, pc::SpeakerReader{pc::SpeakerSequence(Speaker())});
    pc::PostSpeakerChange(Speaker(), t0 - 50000, 900);  // 50 ms before the track begins
    pc::PostSpeakerChange(Speaker(), t0 + 200000, 0);   // a 250 ms tone
    std::vector<int16_t> s(kRate / 2);
    pc::RenderTrack(Speaker(), track, s.data(), s.size());
    size_t last = s.size();
    while (last > 0 && s[last - 1] == 0) --last;
    EXPECT_NEAR(double(last) * 1000 / kRate, 250.0, 1.5) << "the tone's length, from the first sample";
    EXPECT_GT(s[2], pc::kSpeakerAmplitude / 2) << "the tone from the track's start";

    uint64_t end = pc::TrackEndUs(track);
    pc::PostSpeakerChange(Speaker(), end, 700);  // on time
    std::vector<int16_t> more(480);
    pc::RenderTrack(Speaker(), track, more.data(), more.size());
    uint64_t clock = track.startUs;
    pc::PostSpeakerChange(Speaker(), end + 2000, 1100);  // 8 ms late, within the sound
    pc::RenderTrack(Speaker(), track, more.data(), 48);
    EXPECT_EQ(track.frequency, 1100u);
    EXPECT_EQ(track.startUs, clock) << "a change within a sound moves no clock";
}

// The track keeps its own clock within the tolerance and is moved to the time beyond it.
TEST_F(SpeakerChannelTest, TrackFollowsTheOutputClock) {
    pc::SpeakerTrack track;
    pc::StartTrack(track, kRate, 1000000, 480, pc::SpeakerReader{pc::SpeakerSequence(Speaker())});
    std::vector<int16_t> s(480);
    pc::RenderTrack(Speaker(), track, s.data(), 480);
    ASSERT_EQ(pc::TrackEndUs(track), 1000000u);
    struct Case {
        uint64_t askedAtUs;  // 480 samples (10 ms) asked for, to end then
        uint64_t startsAtUs;
    };
    const Case cases[] = {
        {1000000 + 10000 + 3000, 1000000},           // 3 ms late: the sound card's clock
        {1000000 + 10000 - 15000, 1000000},          // 15 ms early: still within
        {1000000 + 10000 + 50000, 1000000 + 50000},  // after a gap: moved to the time
        {1000000 + 10000 - 30000, 1000000 - 30000},  // drifted ahead: moved back
    };
    for (const Case& c : cases) {
        pc::SpeakerTrack t = track;
        pc::AlignTrack(t, c.askedAtUs, 480, 20000);
        EXPECT_EQ(pc::TrackEndUs(t), c.startsAtUs) << c.askedAtUs;
    }
    // While it sounds, a track that has fallen behind stays behind: the sound keeps its length.
    pc::SpeakerTrack sounding = track;
    sounding.frequency = 900;
    pc::AlignTrack(sounding, 1000000 + 10000 + 50000, 480, 20000);
    EXPECT_EQ(pc::TrackEndUs(sounding), 1000000u);
    pc::AlignTrack(sounding, 1000000 + 10000 - 30000, 480, 20000);
    EXPECT_EQ(pc::TrackEndUs(sounding), 1000000u - 30000) << "moved back at any time";
}
