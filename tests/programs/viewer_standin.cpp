// A stand-in for the help viewer in the file selector's tests: run as a child of the machine, it
// appends one record to the file named by STANDIN_DUMP: a line with its command tail, then the
// 4000 bytes of the screen it found (characters and attributes of the 80 x 25 cells).
#include <cstdio>
#include <cstdlib>
#include <string>

#include "pc/bios.h"
#include "pc/machine.h"
#include "program/program.h"

int main(int argc, char** argv) {
    pc::StartProgram(argc, argv, "TAVREN.OV3", 0);
    std::string tail;
    for (int i = 1; i <= pc::ParamCount(); ++i) {
        if (i > 1) tail += ' ';
        tail += pc::ParamStr(i);
    }
    if (const char* path = std::getenv("STANDIN_DUMP")) {
        if (FILE* out = std::fopen(path, "ab")) {
            std::fprintf(out, "%s\n", tail.c_str());
            std::fwrite(pc::MemoryAt(pc::VideoBase()), 1, 4000, out);
            std::fclose(out);
        }
    }
    pc::ExitProgram(0);
}
