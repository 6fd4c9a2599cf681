// Launching menu items and the children the shell runs itself.
#pragma once

#include "common/shortstr.h"

// Launches item a of the menu in front: opens a link, runs a utility, or hands a program to the
// launcher (and then does not return). Returns for links, utilities and failures.
void LaunchItem(int item);

// Editor entry: command '1'..'4', the menu file of the current level, the bar position.
// Returns true when the menu file changed.
bool EditMenu(char command, const ShortString<40>& fileName, int bar);

// "?": runs TAVREN.OV3 with TAVREN1.HLP; nothing when the viewer cannot be started.
void ShowShellHelp();

// Replaces the first {mask} of the parameter string by the file picked in the selector.
void ExpandFileMask(String255& parameters, std::string_view startDirectory);

// Utility item with code c: "F..." formats the floppy disk; anything else does nothing.
void RunUtility(std::string_view code);
