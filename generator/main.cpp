// TAVGEN, the menu generator: run by hand from the directory that holds TAVGEN.TBL.
#include "console/console.h"
#include "generator/generator.h"
#include "program/program.h"

int main(int argc, char** argv) {
    pc::StartProgram(argc, argv, "TAVGEN", 640 * 1024);
    console::InitConsole();
    int code = generator::RunGenerator();
    pc::ExitProgram(code);
}
