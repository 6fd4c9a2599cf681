// Sounds for the speaker's sound server tests, through the console's tone operations as the
// programs make them:
//   speakerdemo exec PLAYER_DIR   900 Hz for 200 ms, then a child program of the same machine
//                                 (this one again) sounds 1500 Hz for 200 ms and turns it off;
//                                 the parent waits 300 ms in silence. Prints how long the child
//                                 took to start while the tone was on.
//   speakerdemo tone PLAYER_DIR MS  900 Hz for MS milliseconds, then silence for a second.
// PLAYER_DIR holds tavsound; the player is started first and waited for, as tavrun does.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "console/console.h"
#include "dos/dos.h"
#include "pc/machine_state.h"
#include "pc/speaker.h"
#include "pc/speaker_channel.h"
#include "program/program.h"

using namespace console;

namespace {

void WaitForPlayer() {
    uint64_t until = pc::NowUs() + 3000000;
    while (pc::LoadPlayerStatus(pc::Machine().speaker) == pc::kPlayerStarting && pc::NowUs() < until)
        Delay(10);
    std::printf("player %u\n", pc::LoadPlayerStatus(pc::Machine().speaker));
}

void Child(const char* startedUs) {
    uint64_t started = std::strtoull(startedUs, nullptr, 10);
    std::printf("child started after %llu us\n", static_cast<unsigned long long>(pc::NowUs() - started));
    std::fflush(stdout);
    Tone(1500);
    Delay(200);
    ToneOff();
}

}  // namespace

int main(int argc, char** argv) {
    pc::StartProgram(argc, argv, "SPEAKER", 64 * 1024);
    if (argc >= 3 && std::strcmp(argv[1], "child") == 0) {
        Child(argv[2]);
        pc::ExitProgram(0);
    }
    if (argc < 3) pc::ExitProgram(2);
    pc::StartSpeakerServer(argv[2]);
    WaitForPlayer();
    if (std::strcmp(argv[1], "exec") == 0) {
        Tone(900);
        Delay(200);
        std::string tail = "child " + std::to_string(pc::NowUs());
        int code = 0;
        int error = pc::Exec(pc::ParamStr(0).c_str(), tail.c_str(), code);
        Delay(300);
        std::printf("done %d %d\n", error, code);
    } else if (std::strcmp(argv[1], "tone") == 0 && argc >= 4) {
        Tone(900);
        Delay(uint32_t(std::atoi(argv[3])));
        ToneOff();
        Delay(1000);
        std::printf("done\n");
    }
    pc::ExitProgram(0);
}
