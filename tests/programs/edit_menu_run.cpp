// One editor command in a process of its own, on a headless machine:
//   edit_menu_run DIR COMMAND SLOT [KEY...]
// DIR becomes C:, the current directory; the keys (BIOS key words in decimal) wait in the buffer;
// the command runs on TAVREN.TMU as the shell shows it. Exit code 11 when the menu changed, 10
// when not, 12 when the editor has a message for the user (written to standard error), or the
// code of the run-time error stop.
#include <cstdio>
#include <cstdlib>
#include <string>

#include "console/console.h"
#include "editor/editor.h"
#include "pc/bios.h"
#include "pc/machine.h"
#include "program/program.h"
#include "screen/windows.h"

using namespace common;
using namespace console;
using namespace editor;
using namespace screen;

int main(int argc, char** argv) {
    if (argc < 4) return 2;
    pc::StartHeadlessMachine(argv[1]);
    InitConsole();
    InitWindows();
    for (int i = 4; i < argc; ++i) pc::BiosPushKey(uint16_t(std::atoi(argv[i])));
    bool changed = false;
    String80 message;
    MenuView shown;
    LoadMenuView("TAVREN.TMU", shown);
    EditMenu(argv[2][0], String255("TAVREN.TMU"), int16_t(std::atoi(argv[3])), shown, changed, message);
    if (!message.Empty()) std::fprintf(stderr, "%s\n", message.CStr());
    pc::ExitProgram(!message.Empty() ? 12 : changed ? 11 : 10);
}
