// Runs one DOS program inside a window of the screen, as the shell's format utility does, on the
// terminal this program was started on: window_run PROGRAM [TAIL]. Prints the exit code.
#include <cstdio>
#include <string>

#include "dos/dos.h"
#include "program/program.h"

int main(int argc, char** argv) {
    pc::StartInteractiveProgram(argc, argv, "WINDOWRUN", 64 * 1024);
    if (argc < 2) return 2;
    int exitCode = -1;
    int error = pc::ExecInWindow(argv[1], argc > 2 ? argv[2] : "", 1, 2, 80, 25, exitCode);
    pc::ExitProgram(error != 0 ? 100 + error : exitCode);
}
