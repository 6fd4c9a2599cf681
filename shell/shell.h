// State of the shell program shared by its modules (start-up, main loop, display, launch).
#pragma once

#include <cstdint>
#include <string_view>

struct ShellState {
    uint32_t handoff[2] = {0, 0};  // far addresses (segment << 16 | offset) of the two buffers
    bool launcherMode = false;     // exactly two arguments on the command line
    bool mousePresent = false;
    bool redraw = false;
    bool shiftShown = false;       // the Shift state the status lines were last drawn with
    bool mono = false;             // the monochrome colour set is in use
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
