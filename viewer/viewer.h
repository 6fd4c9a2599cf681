// TAVREN.OV3, the help viewer: one help file in a box in the middle of the screen, paged through
// 18 lines at a time. The screen under the box is saved at start and put back at the end, and
// keys left waiting are thrown away, so the program that started it finds screen and input as it
// left them.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "textui/cursor.h"
#include "viewer/helptext.h"

// The box: columns 17 to 64, rows 3 to 22.
constexpr int kBoxLeft = 17, kBoxTop = 3, kBoxRight = 64, kBoxBottom = 22;
constexpr int kBoxCells = (kBoxRight - kBoxLeft + 1) * (kBoxBottom - kBoxTop + 1);

struct ViewerState {
    HelpStore store;
    int16_t top = 1;  // the slot on the first text row: 1, 19, 37, ...
    bool mousePresent = false;
    uint8_t saved[kBoxCells * 2] = {};  // the screen area under the box
    std::string hostArgument;           // argument 1 as the host gave it
    int handle = -1;                    // the help file, open until it is loaded
    textcode::Encoding encoding = textcode::Encoding::Cp437;
    textui::CursorState cursor;  // as the caller left it: the viewer keeps it hidden
};
ViewerState& Viewer();

// Argument 1 as the host gave it, blanks and all (the command line split at blanks is the DOS
// view of it); the program's main sets it.
void SetViewerArgument(std::string_view hostName);
std::string ViewerHostArgument();
// A help file, shown in the box: its name ends in .HLP. Any other text goes to the pager.
bool IsHelpFileName(std::string_view name);

// Opens argument 1 and finds its encoding, before anything is drawn: a file that cannot be read
// stops the viewer with one line naming it, and the caller's screen stays as it was.
void OpenHelpText();
// Set-up and the empty box; saves the area under it first.
void DrawHelpBox();
// The opened help file into the line store; true when its titles changed what the top edge shows
// (ShowHelpTitles draws them). A read that fails is the run-time error stop.
bool LoadHelpText();
// The titles the text has set so far, over the top edge.
void ShowHelpTitles();
// The current page and the paging labels.
void ShowHelpPage();
// Puts the saved screen area back.
void RestoreHelpBox();

// Start-up: the file opened, mouse, top := 1, the box, then the text and its titles.
void StartViewer();
// The paging loop. With untilIdle it returns as soon as nothing waits, so tests can look at the
// screen between keys; it returns true once the user has quit.
bool HelpLoop(bool untilIdle);
// The way out: the box's area and the cursor restored, a held mouse button waited out, waiting
// keys discarded.
void QuitHelp();
// The whole run: a help file in the box, any other text (or standard input) in the pager; gives
// the exit code.
int RunViewer();
