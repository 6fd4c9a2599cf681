// The speaker's recorder and WAV writer, on a headless machine whose delays take no real time.
#include "pc/speaker.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "pc/machine_state.h"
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
    std::snprintf(s.speaker, sizeof s.speaker, "wav");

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
