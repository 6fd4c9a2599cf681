// TAVREN.OV4: the file selector, run by the shell for a file mask in braces.
#include "program/program.h"
#include "selector/program.h"

int main(int argc, char** argv) {
    pc::StartInteractiveProgram(argc, argv, "TAVREN.OV4", selector::kSelectorHeap);
    pc::ExitProgram(selector::RunSelector());
}
