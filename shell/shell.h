// State of the shell program shared by its modules (start-up, main loop, display, launch).
#pragma once

#include <cstdint>
#include <string_view>

namespace shell {

// The five colours of the menus: the colour set, or the monochrome set in video mode 7.
struct MenuColours {
    uint8_t itemText = 14;
    uint8_t hotLetter = 15;
    uint8_t barBackground = 5;
    uint8_t barText = 14;
    uint8_t barHotLetter = 15;
};

struct ShellState {
    uint32_t handoff[2] = {0, 0};  // far addresses (segment << 16 | offset) of the two buffers
    bool launcherMode = false;     // exactly two arguments on the command line
    bool mousePresent = false;
    bool redraw = false;
    bool shiftShown = false;  // the Shift state the status lines were last drawn with
    bool mono = false;        // the monochrome colour set is in use
    MenuColours colours;
    int16_t referenceY = 0;  // the mouse's vertical position when all buttons were last up
    bool passOpen = false;   // a poll pass has its reference and waits for an event
};
ShellState& Shell();

// Command-line address: signed 32-bit decimal, "+"/"-", "$" hex, leading blanks; else 0.
uint32_t ConvertAddress(std::string_view text);

// Display (title line, status lines, menus, entries, message box).
void DrawTitleLine();
void DrawStatusLines(bool shiftHeld);
void DrawMenu(int displayLevel);
void DrawEntry(int entry);
void MessageBox(std::string_view text);
// The message box in its steps: open it (with its tone), one pass of its wait (true on Esc or the
// right button alone); MessageBox adds the RemoveWindow.
void OpenMessageBox(std::string_view text);
bool MessageBoxPass();
uint8_t LevelBackground(int displayLevel);  // blue at levels 1 and 3, brown at level 2
void UseMonochromeColours();

// Start-up: `count` command-line arguments, the first two of them given. Leaves the backdrop, title
// and status lines drawn and the root menu ready to be drawn by the main loop.
void StartShell(int count, std::string_view argument1, std::string_view argument2);
void ContinuePrompt();
bool ShowContinuePrompt();              // false when the screen is blank: no prompt
void FinishContinuePrompt(bool shown);  // waits for a key when shown, then clears to black

// The main loop. With untilIdle it returns as soon as nothing waits (no key, no button, no
// movement), so that tests can look at the screen between events; it returns true once the last
// menu has been left. Without untilIdle it runs until then.
bool MainLoop(bool untilIdle);
// The ordinary end: cursor shown, white on black, border 0, cleared screen. Gives exit code 0.
int EndShell();
// StartShell, MainLoop and EndShell: the whole run; gives the exit code.
int RunShell(int count, std::string_view argument1, std::string_view argument2);

// Dispatch of one key (character c; 0 reads the scan code next) and the bar movement.
void Dispatch(uint8_t c);
void MoveBar(int step);
void EditorCommand(char command);
bool ShiftHeld();  // bit 0 or bit 1 of the BIOS keyboard flags

// Alt+U: opens the utilities menu $TAVUTE.TMU as a sub-menu when that file exists.
constexpr const char* kUtilitiesMenu = "$TAVUTE.TMU";
void OpenUtilitiesMenu();

// Alt+W, Alt+S, Alt+B.
void SoundEffect(int number);

}  // namespace shell
