// TAVREN.OV3, the help viewer, and the pager; installed as tavview too.
#include <string_view>

#include "program/program.h"
#include "viewer/command.h"
#include "viewer/viewer.h"

int main(int argc, char** argv) {
    // It calls itself by the name it was started under, in the one line of a failure.
    std::string_view self = argc > 0 && argv[0] ? argv[0] : "TAVREN.OV3";
    size_t slash = self.find_last_of('/');
    std::string name(slash == std::string_view::npos ? self : self.substr(slash + 1));
    pc::StartProgram(argc, argv, name.c_str(), 0);
    // The command line and the file first: a name it cannot read, a bad option, --help are told
    // without touching the terminal (a viewer started in the background is not stopped for it).
    TakeViewerCommand(argc, argv, name);
    OpenViewerText();
    pc::TakeOverTerminal();
    pc::ExitProgram(RunViewer());
}
