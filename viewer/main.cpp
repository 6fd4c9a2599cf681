// TAVREN.OV3: the help viewer.
#include "program/program.h"
#include "viewer/viewer.h"

int main(int argc, char** argv) {
    pc::StartInteractiveProgram(argc, argv, "TAVREN.OV3", 0);
    pc::ExitProgram(RunViewer());
}
