// Driven by the terminal and display tests through a pseudo-terminal.
//   terminal_child wait     opens the terminal, says so, and waits for a signal
//   terminal_child keys     opens the terminal; q ends normally, s crashes, other bytes are echoed
//                           back as "key XX" in the window title
//   terminal_child present  opens the terminal; each command byte changes video memory, then the
//                           screen is presented and the title says "ack N"
//   terminal_child readkey  waits for one key through the console's key read; the title says
//                           "key XXXX" (the character, then the scan code of an extended key)
//   terminal_child readline reads a line as the parameter prompt does; the title says "line TEXT"
//   terminal_child takeN    reads N keys through the BIOS, then the title says "keys N HASH" (FNV-1a
//                           of the characters in the order read)
#include <sys/mman.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "console/console.h"
#include "host/display.h"
#include "host/terminal.h"
#include "pc/bios.h"
#include "pc/host_link.h"
#include "pc/machine_state.h"
#include "pc/mouse.h"
#include "program/program.h"

using namespace common;
using namespace console;

namespace {

void Title(const std::string& text) {
    std::string osc = "\x1b]2;" + text + "\x07";
    pc::WriteTerminal(osc.data(), osc.size());
}

// The pattern the display tests expect: every glyph and every attribute somewhere.
uint16_t PatternCell(int i) {
    return uint16_t(((i * 37) % 256) << 8 | (i % 256));
}

void Poke(int index, uint16_t cell) {
    uint8_t* video = pc::MemoryAt(pc::Machine().settings.mono ? pc::kMonoVideo : pc::kColourVideo);
    video[2 * index] = uint8_t(cell);
    video[2 * index + 1] = uint8_t(cell >> 8);
}

void SetCursor(int col, int row, uint16_t shape) {
    pc::PokeByte(0x40, pc::kBdaCursorPos, uint8_t(col));
    pc::PokeByte(0x40, pc::kBdaCursorPos + 1, uint8_t(row));
    pc::PokeWord(0x40, pc::kBdaCursorShape, shape);
}

int Present() {
    int acks = 0;
    for (;;) {
        char c;
        ssize_t n = read(STDIN_FILENO, &c, 1);
        if (n <= 0) return 1;
        switch (c) {
            case 'a':  // the pattern, cursor hidden
                for (int i = 0; i < pc::kRows * pc::kColumns; ++i) Poke(i, PatternCell(i));
                SetCursor(0, 0, pc::kCursorOff);
                break;
            case 'b':  // one cell
                Poke(12 * 80 + 40, 0x4E2A);
                break;
            case 'c':  // cursor shown at column 10, row 5 (0-based)
                SetCursor(10, 5, pc::kCursorShapeColour);
                break;
            case 'h':  // cursor hidden by its shape
                SetCursor(10, 5, pc::kCursorOff);
                break;
            case 'p':  // nothing changes; just present
                break;
            case 'm': {  // the mouse pointer at column 20, row 3, default masks
                int16_t status;
                uint16_t buttons;
                pc::MouseDriverReset(status, buttons);
                pc::MouseDriverShow();
                pc::MouseDriverMoveTo(20 * 8, 3 * 8);
                break;
            }
            case 'n':  // pointer hidden
                pc::MouseDriverHide();
                break;
            case 'z':  // terminal handed to a host program
                pc::SuspendTerminal();
                Title("suspended");
                continue;
            case 'r':  // and taken back
                pc::ResumeTerminal();
                break;
            case 'q':
                std::exit(0);
            default:
                continue;
        }
        pc::PresentScreen();
        Title("ack " + std::to_string(++acks));
    }
}

int ReadKeys(int count) {
    uint32_t hash = 2166136261u;
    for (int i = 0; i < count; ++i) {
        hash ^= uint8_t(pc::BiosReadKey());
        hash *= 16777619u;
    }
    char text[64];
    std::snprintf(text, sizeof text, "keys %d %08X", count, hash);
    Title(text);
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    const char* mode = argc > 1 ? argv[1] : "wait";
    pc::StartMachine();
    if (!pc::OpenTerminal()) {
        std::fprintf(stderr, "terminal_child: no terminal\n");
        return 2;
    }
    Title("ready");
    if (std::strcmp(mode, "wait") == 0) {
        for (;;) pause();
    }
    if (std::strcmp(mode, "present") == 0) return Present();
    if (std::strcmp(mode, "readkey") == 0 || std::strcmp(mode, "readline") == 0) {
        InitConsole();
        char text[300];
        if (mode[4] == 'k') {
            int ch = ReadKeyChar();
            std::snprintf(text, sizeof text, "key %02X%02X", ch, ch == 0 ? ReadKeyChar() : 0);
        } else {
            String255 line = ReadLine(255);
            std::snprintf(text, sizeof text, "line %.*s", int(line.Length()), line.View().data());
        }
        Title(text);
        return 0;
    }
    if (std::strncmp(mode, "take", 4) == 0) return ReadKeys(std::atoi(mode + 4));
    for (;;) {
        unsigned char c;
        ssize_t n = read(STDIN_FILENO, &c, 1);
        if (n <= 0) return 1;
        if (c == 'q') return 0;
        if (c == 's') {
            // A page that may not be touched: a real fault, not undefined behaviour a sanitizer
            // would stop at first.
            void* page = mmap(nullptr, 4096, PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
            *static_cast<volatile int*>(page) = 1;
        }
        char text[16];
        std::snprintf(text, sizeof text, "key %02X", c);
        Title(text);
    }
}
