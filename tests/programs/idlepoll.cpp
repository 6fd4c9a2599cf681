// Polls the Shift state, the mouse and the keyboard in a busy loop, as the shell's main loop does,
// and shows each key it reads on the first row. With a file argument it also appends one line per
// key: the wall-clock time in microseconds when the key was seen and the key word in hex. "q" ends.
#include <cstdio>
#include <ctime>

#include "host/display.h"
#include "host/terminal.h"
#include "pc/bios.h"
#include "pc/host_link.h"
#include "pc/machine_state.h"
#include "pc/mouse.h"
#include "program/program.h"

namespace {

void Show(const char* text) {
    uint8_t* video = pc::MemoryAt(pc::VideoBase());
    for (int i = 0; i < pc::kColumns; ++i) {
        video[2 * i] = *text ? uint8_t(*text++) : ' ';
        video[2 * i + 1] = 0x1F;
    }
    pc::PresentScreen();
}

uint64_t WallUs() {
    timespec ts;
    clock_gettime(CLOCK_REALTIME, &ts);
    return uint64_t(ts.tv_sec) * 1000000u + uint64_t(ts.tv_nsec) / 1000u;
}

}  // namespace

int main(int argc, char** argv) {
    pc::StartMachine();
    if (!pc::OpenTerminal()) {
        std::fprintf(stderr, "idlepoll: standard input and output must be a terminal\n");
        return 1;
    }
    std::FILE* log = argc > 1 ? std::fopen(argv[1], "a") : nullptr;
    int16_t status;
    uint16_t buttons;
    pc::MouseDriverReset(status, buttons);
    Show("idlepoll: waiting for keys (q ends)");
    unsigned count = 0;
    for (;;) {
        pc::BiosShiftFlags();
        if (status == -1) {
            uint16_t b;
            int16_t x, y;
            pc::MouseDriverRead(b, x, y);
        }
        if (!pc::BiosKeyAvailable()) continue;
        uint16_t key = pc::BiosReadKey();
        uint64_t seen = WallUs();
        if (log) {
            std::fprintf(log, "%llu %04X\n", static_cast<unsigned long long>(seen), key);
            std::fflush(log);
        }
        char text[64];
        std::snprintf(text, sizeof text, "idlepoll: key %u = %04X", ++count, key);
        Show(text);
        if ((key & 0xFF) == 'q') break;
    }
    if (log) std::fclose(log);
    pc::RestoreTerminal();
    return 0;
}
