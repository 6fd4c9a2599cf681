// Starting a host program, shared by both ways of running it.
#pragma once

#include <sys/types.h>

#include <string>

#include "launcher/launcher.h"

namespace tavrun {

struct SpawnOptions {
    // A pseudo-terminal by name: the program runs in a session of its own with it as its
    // controlling terminal and standard streams, and without COLUMNS and LINES.
    const char* terminalPath = nullptr;
    // The real terminal: the program gets a process group of its own, in front on it, so that
    // the keyboard's signals (Ctrl+C, Ctrl+Z) are its own, as a shell runs a job.
    int foregroundTerminal = -1;
};

// Starts the program as pc::SpawnHostProgram does: its working directory, the machine's settings
// in TAVPC instead of the machine itself, the default signal dispositions. Returns 0 and the
// child's pid, or the errno of what failed (the exec included).
int SpawnHost(const HostCommand& command, const SpawnOptions& options, pid_t& pid);

// How the program ended, as a message for the user; empty for a normal end. Traced too.
std::string DescribeEnd(const HostCommand& command, int status, int execError);
// The trace line for a host program about to start.
void TraceStart(const HostCommand& command, const char* how);

// Draws the PC's screen on the real terminal (top-left 80 x 25), for a program to start on;
// with `scrollRegion` the terminal scrolls in those 25 rows as the emulator does.
void SeedRealTerminal(bool scrollRegion);

}  // namespace tavrun
