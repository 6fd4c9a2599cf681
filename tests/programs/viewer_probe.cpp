// Stands in for the help viewer in the editor's tests: on the machine it inherited, appends to the
// file named by VIEWER_PROBE its command tail and the screen as it finds it (one line of hex for
// the characters and one for the attributes of each row), so a test sees what was on the screen
// while the editor waited for a key.
#include <cstdio>
#include <cstdlib>

#include "pc/machine.h"
#include "program/program.h"

int main(int argc, char** argv) {
    pc::StartProgram(argc, argv, "TAVREN.OV3", 0);
    const char* path = std::getenv("VIEWER_PROBE");
    if (FILE* out = path ? std::fopen(path, "a") : nullptr) {
        std::fprintf(out, "tail");
        for (int i = 1; i <= pc::ParamCount(); ++i) std::fprintf(out, " %s", pc::ParamStr(i).c_str());
        std::fprintf(out, "\n");
        const uint8_t* video = pc::MemoryAt(pc::kColourVideo);
        for (int part = 0; part < 2; ++part) {
            for (int row = 0; row < pc::kRows; ++row) {
                for (int col = 0; col < pc::kColumns; ++col)
                    std::fprintf(out, "%02x", video[2 * (row * pc::kColumns + col) + part]);
                std::fprintf(out, "\n");
            }
        }
        std::fclose(out);
    }
    pc::ExitProgram(0);
}
