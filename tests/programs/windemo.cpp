// Opens three overlapping windows (frames, shadows, titles, grow effect) over a dotted backdrop,
// removes the last one after a key and ends after another, so the end-to-end test can read the
// screen at each step.
#include "console/console.h"
#include "program/program.h"
#include "screen/mouse.h"
#include "screen/windows.h"

using namespace console;
using namespace screen;

namespace {

void WaitForKey() {
    if (ReadKeyChar() == 0) ReadKeyChar();  // an extended key sends its scan code next
}

}  // namespace

int main(int argc, char** argv) {
    pc::StartInteractiveProgram(argc, argv, "WINDEMO", 64 * 1024);
    InitConsole();
    InitWindows();
    CursorVisible(false);
    FillBlock(1, 1, 25, 80, '.', MakeAttr(7, 0));

    OpenWindow(3, 5, 10, 30, MakeAttr(15, 1), 2, 2, 1);
    WindowTitle(2, " Alpha ");
    SetTextAttr(MakeAttr(15, 1));
    WriteLine("alpha inside");

    OpenWindow(6, 45, 8, 30, MakeAttr(0, 7), 1, 1, 1);
    WindowTitle(1, " Beta ");
    WindowTitle(4, " Beta low ");
    SetTextAttr(MakeAttr(0, 7));
    WriteLine("beta inside");

    OpenWindow(15, 20, 7, 40, MakeAttr(14, 4), 4, 2, 1);
    WindowTitle(3, " Gamma ");
    SetTextAttr(MakeAttr(14, 4));
    WriteText("Press a key");
    WaitForKey();

    RemoveWindow();
    SetTextAttr(MakeAttr(0, 7));
    WriteText("C removed");
    WaitForKey();

    CursorVisible(true);
    pc::ExitProgram(0);
}
