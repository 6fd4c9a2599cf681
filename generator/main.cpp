// TAVGEN, the menu generator: run by hand from the directory that holds TAVGEN.TBL.
#include <cstdio>

#include "console/console.h"
#include "generator/generator.h"
#include "program/program.h"

int main(int argc, char** argv) {
    // An argument is answered before the machine starts: the terminal is not touched and nothing
    // is written.
    generator::GeneratorCall call = generator::ReadGeneratorArguments(argc, argv);
    if (!call.run) {
        std::fputs(call.out.c_str(), stdout);
        std::fputs(call.error.c_str(), stderr);
        return call.code;
    }
    pc::StartProgram(argc, argv, "TAVGEN", 640 * 1024);
    console::InitConsole();
    int code = generator::RunGenerator();
    pc::ExitProgram(code);
}
