// Starting a host program in a forked child, shared by both ways of running it.
#pragma once

#include <string>

#include "launcher/launcher.h"

namespace tavrun {

// In the child: working directory, a clean environment (no inherited machine), the default
// signal dispositions, then exec. On failure writes errno to `errorPipe` and ends with 127.
[[noreturn]] void ExecInChild(const HostCommand& command, int errorPipe);

// A close-on-exec pipe whose read end tells the parent whether exec failed (errno) or not (EOF).
bool MakeErrorPipe(int fds[2]);
// In the parent after fork: 0 when the program started, else the errno of the failed exec.
int ReadExecError(int readEnd);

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
