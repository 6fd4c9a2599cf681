// The sounds of bench/speaker.sh, made as the menus make them: a program of ours run alone (its
// own machine; its first sound starts its player, which ends with it), linked as the programs are.
//   speaker_make PLAYER_DIR effect N | tone MS | quiet MS | tones ROUNDS
// tones: a tone, then ROUNDS times a tone after more than a second of silence and one 100-200 ms
// after it; each port write's time (the monotonic clock, in us) goes to standard output.
#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>

#include "console/console.h"
#include "pc/machine.h"
#include "pc/speaker.h"
#include "program/program.h"
#include "shell/shell.h"

namespace {

void Tone(const char* kind) {
    std::printf("%s %llu\n", kind, static_cast<unsigned long long>(pc::NowUs()));
    std::fflush(stdout);
    ::Tone(900);
    Delay(100);
    ToneOff();
    Delay(100);
}

}  // namespace

int main(int argc, char** argv) {
    pc::StartProgram(argc, argv, "SPEAKER", 64 * 1024);
    if (argc < 4) pc::ExitProgram(2);
    pc::SetSpeakerPlayerDirectory(argv[1]);  // the bench does not live beside the player
    std::string what = argv[2];
    int n = std::atoi(argv[3]);
    if (what == "effect") {
        SoundEffect(n);
    } else if (what == "tone") {
        ::Tone(900);
        Delay(uint32_t(n));
        ToneOff();
    } else if (what == "quiet") {
        Delay(uint32_t(n));
    } else if (what == "tones") {
        std::mt19937 random(12345);
        Tone("first");
        for (int i = 0; i < n; ++i) {
            Delay(1200 + random() % 400);
            Tone("silence");
            Delay(100 + random() % 100);
            Tone("open");
        }
    } else {
        pc::ExitProgram(2);
    }
    pc::ExitProgram(0);
}
