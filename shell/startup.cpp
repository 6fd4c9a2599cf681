// Start-up of the shell: mouse, hand-off addresses, continue prompt, screen, backdrop, captions.
#include "console/console.h"
#include "dos/dos.h"
#include "pc/bios.h"
#include "pc/machine.h"
#include "screen/mouse.h"
#include "screen/video.h"
#include "screen/windows.h"
#include "shell/menus.h"
#include "shell/resume.h"
#include "shell/shell.h"

namespace {

void WaitForMouseRelease() {
    uint16_t buttons = 0;
    int16_t x = 0, y = 0;
    do MouseRead(buttons, x, y);
    while (buttons != 0);
}

void DrainKeys() {
    while (KeyWaiting()) ReadKeyChar();
}

}  // namespace

bool ShowContinuePrompt() {
    if (ScreenIsBlank()) return false;
    uint8_t corner = *textui::CellAt(VideoPage(), 1, 1).attribute;
    SetTextRegion(1, 1, 80, 25);
    SetColours((corner >> 4) == 1 ? 4 : 1, 15);
    GotoXY(1, 25);
    WriteText("Press any Key to continue");
    return true;
}

void FinishContinuePrompt(bool shown) {
    // The whole key is taken, so an extended key's scan code does not reach the menus.
    if (shown && ReadKeyChar() == 0) ReadKeyChar();
    SetTextRegion(1, 1, 80, 25);
    TextBackground(0);
    ClearRegion();
}

void ContinuePrompt() {
    FinishContinuePrompt(ShowContinuePrompt());
}

void StartShell(int count, std::string_view argument1, std::string_view argument2) {
    ShellState& shell = Shell();
    shell = ShellState{};
    InitConsole();

    int16_t status = 0;
    uint16_t buttonCount = 0;
    MouseReset(status, buttonCount);
    shell.mousePresent = status == -1;
    if (shell.mousePresent) {
        WaitForMouseRelease();
        uint8_t col = 0, row = 0;
        pc::BiosGetCursorPos(col, row);
        MouseMoveTo(1, int16_t(row + 1));
    }

    ResetMenuStack();  // the title slot of level 0 is "Dos"
    shell.launcherMode = count == 2;
    if (count >= 1) shell.handoff[0] = ConvertAddress(argument1);
    if (count >= 2) shell.handoff[1] = ConvertAddress(argument2);

    DrainKeys();
    Stack().displayLevel = 1;
    SetupVideo();
    if (shell.launcherMode) {
        ContinuePrompt();
    } else {
        SetTextMode3();
        SetupVideo();
    }
    InitWindows();
    if (VideoMode == pc::kModeMono) UseMonochromeColours();

    // A save killed between its write and its rename left its temporary file in the menu
    // directory, which is current now; nobody else clears it away.
    pc::SweepTemporaryFiles();

    FillBlock(1, 1, 25, 80, 176, 0x2F);
    ResetMenuStack();
    DrawTitleLine();
    DrawStatusLines(ShiftHeld());
    SetColours(0, 15);
    shell.redraw = true;  // the main loop draws the root menu first
    if (shell.launcherMode && ReopenNotedMenus()) shell.redraw = false;
}
