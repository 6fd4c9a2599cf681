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

// What the viewer shows: a help file in the box, any other file in the pager, standard input in
// the pager, or (no file, and standard input is the terminal) how it is used.
enum class ViewerSource : uint8_t { HelpFile, File, StandardInput, Usage };

struct ViewerState {
    HelpStore store;
    int16_t top = 1;  // the slot on the first text row: 1, 19, 37, ...
    bool mousePresent = false;
    uint8_t saved[kBoxCells * 2] = {};  // the screen area under the box
    bool fileSet = false;               // SetViewerFile was called
    bool fileGiven = false;             // and named a file
    std::string hostArgument;           // the file as the host gave it
    std::string dosArgument;            // and as a DOS path
    ViewerSource source = ViewerSource::Usage;
    bool opened = false;  // OpenViewerText has run
    int handle = -1;      // the file, open until it is loaded (help) or handed to the pager
    uint64_t size = 0;    // its size when opened
    textcode::Encoding encoding = textcode::Encoding::Cp437;
    textui::CursorState cursor;  // as the caller left it: the viewer keeps it hidden
};
ViewerState& Viewer();

// The file the command line names (fileGiven false: none, standard input is the text): as the
// host gave it, blanks and all, and as a DOS path. Until the program's start sets it, argument 1
// of the DOS command line is taken.
void SetViewerFile(bool fileGiven, std::string_view hostName, std::string_view dosName);
std::string ViewerHostArgument();
std::string ViewerDosArgument();
// A help file, shown in the box: its name ends in .HLP. Any other text goes to the pager.
bool IsHelpFileName(std::string_view name);

// Works out what the viewer shows and opens its file, before the terminal is set up or anything
// is drawn: a file that cannot be read stops the viewer with one line naming it, the caller's
// screen and the user's terminal stay as they were.
void OpenViewerText();
// Opens the help file and finds its encoding, the same way (StartViewer does it when
// OpenViewerText has not).
void OpenHelpText();
// Set-up and the box; saves the area under it, then loads the text (LoadHelpText).
bool DrawHelpBox();
// The opened help file into the line store. A read that fails is the run-time error stop.
bool LoadHelpText();
// The titles the text has set so far, over the top edge.
void ShowHelpTitles();
// The current page and the paging labels.
void ShowHelpPage();
// Puts the saved screen area back.
void RestoreHelpBox();

// Start-up: the file opened, mouse, top := 1, the box and the text.
bool StartViewer();
// The paging loop. With untilIdle it returns as soon as nothing waits, so tests can look at the
// screen between keys; it returns true once the user has quit.
bool HelpLoop(bool untilIdle);
// The way out: the box's area and the cursor restored, a held mouse button waited out, waiting
// keys discarded.
void QuitHelp();
// The whole run: a help file in the box, any other text (or standard input) in the pager; gives
// the exit code. Opens the text first where OpenViewerText has not.
int RunViewer();
