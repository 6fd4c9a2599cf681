// Launching menu items and the children the shell runs itself.
#pragma once

#include <string_view>

#include "common/shortstr.h"

namespace shell {

// Launches item a of the menu in front: opens a link, runs a utility, or hands a program to the
// launcher (and then does not return). Returns for links, utilities and failures.
void LaunchItem(int item);

// "?": runs TAVREN.OV3 with TAVREN1.HLP; nothing when the viewer cannot be started.
void ShowShellHelp();

// What became of the parameter string's first {mask}.
enum class MaskExpansion {
    Unchanged,      // no pair of braces, or the selector could not be started: braces stay
    Expanded,       // the selector's answer replaced the braces and the mask
    NothingPicked,  // the selector ran but picked nothing (Esc, an empty line, no readable
                    // PICKFILE.OP): give the launch up
};

// Replaces the first {mask} of the parameter string by the file picked in the selector.
MaskExpansion ExpandFileMask(common::String255& parameters, std::string_view startDirectory);

// Utility item with code c: "F..." formats the floppy disk; anything else does nothing.
void RunUtility(std::string_view code);

// The value of an environment variable of this process ("comspec=" finds COMSPEC), or empty.
common::String255 LookupEnvironment(std::string_view name);

// Whether the two hand-off addresses of the command line point at the buffers the launcher
// provided; nothing is ever written through any other address.
bool HandoffAddressesValid();
// Writes the program name into buffer 1 and the command tail into buffer 2 (only when valid).
void WriteHandoff(std::string_view program, std::string_view tail);

}  // namespace shell
