// TAVREN: the menu shell.
#include "program/program.h"
#include "shell/shell.h"

// Hands the argument count and the first two arguments, empty where missing, to the shell and
// exits with its code.
int main(int argc, char** argv) {
    pc::StartInteractiveProgram(argc, argv, "TAVREN", 64 * 1024);
    int count = pc::ParamCount();
    std::string first = count >= 1 ? pc::ParamStr(1) : std::string();
    std::string second = count >= 2 ? pc::ParamStr(2) : std::string();
    pc::ExitProgram(shell::RunShell(count, first, second));
}
