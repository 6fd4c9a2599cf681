// Plays a program that has just ended and the launcher that starts the menus again: leaves a few
// lines of text on the screen, then runs the given host program with the rest of the command line
// as its tail, and ends with that program's exit code (or 100 + the DOS error when it cannot be
// started). Used by the end-to-end tests: screen_then_exec PROGRAM [WORD...]
#include <filesystem>
#include <string>

#include "console/console.h"
#include "dos/dos.h"
#include "program/program.h"

using namespace console;

int main(int argc, char** argv) {
    pc::StartInteractiveProgram(argc, argv, "LEFTOVER", 64 * 1024);
    if (argc < 2) pc::ExitProgram(2);
    InitConsole();
    WriteLine("C:\\TOOLS>ed notes.txt");
    WriteLine("Saved 12 lines to NOTES.TXT.");
    std::error_code ec;
    std::string host = std::filesystem::canonical(argv[1], ec).string();
    std::string dos;
    if (ec || !pc::HostToDos(host.c_str(), dos)) pc::ExitProgram(102);
    std::string tail;
    for (int i = 2; i < argc; ++i) {
        if (i > 2) tail += ' ';
        tail += argv[i];
    }
    int code = 0;
    int error = pc::Exec(dos.c_str(), tail.c_str(), code);
    pc::ExitProgram(error ? 100 + error : code);
}
