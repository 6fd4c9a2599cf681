// Starting a host program, shared by both ways of running it.
#pragma once

#include <sys/types.h>

#include <string>

#include "launcher/launcher.h"

namespace tavrun {

// Starts the program: its working directory, a clean environment (no inherited machine, and
// without COLUMNS and LINES when `terminalPath` names a pseudo-terminal, which then becomes its
// controlling terminal and standard streams in a session of its own), the default signal
// dispositions. posix_spawn, not fork: the launcher's memory is not copied for a program that
// replaces it at once, which is a good part of the time a short program takes. Returns 0 and
// the child's pid, or the errno of what failed (the exec included).
int SpawnHost(const HostCommand& command, const char* terminalPath, pid_t& pid);

// How the program ended, as a message for the user; empty for a normal end.
std::string DescribeEnd(const HostCommand& command, int status, int execError);

// Puts the real terminal back into known modes after a program (which may have crashed or been
// killed half-way through a full-screen display).
void ResetTerminalModes();

}  // namespace tavrun

namespace tavrun {
// Draws the PC's screen on the real terminal (top-left 80 x 25), for a program to start on;
// with `scrollRegion` the terminal scrolls in those 25 rows as the emulator does.
void SeedRealTerminal(bool scrollRegion);
}  // namespace tavrun
