// Programs of the host run from ours: the launcher's hand-over and the format utility's
// FORMAT.COM. They get a clean start, and a terminal emulator's copy of what they drew can become
// the PC's screen.
#pragma once

#include <sys/types.h>
#include <vterm.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace pc {

// The environment of a host program of the menus: this one's, with the machine's settings in
// TAVPC (pc/settings.h) in place of the machine (TAVPC_FD) and of any TAVPC of its own, and
// without COLUMNS and LINES when `withoutSize`.
std::vector<std::string> HostProgramEnvironment(bool withoutSize);

// Starts the program in `directory` with an environment that holds the machine's settings in
// TAVPC instead of the machine itself (so that a program of ours it starts makes a machine with
// the same drives), without COLUMNS and LINES when `terminalPath` names a pseudo-terminal (which
// then becomes its controlling terminal and standard streams in a session of its own), with the
// default signal dispositions. With `foregroundTerminal` (a terminal, and no `terminalPath`) the
// program gets a process group of its own and is put in front on that terminal before it runs,
// as a shell starts a job. posix_spawn, not fork: nothing of the caller's memory is copied for a
// program that replaces it at once. Returns 0 and the child's pid, or the errno of what failed
// (the exec included).
int SpawnHostProgram(const std::string& program, const std::vector<std::string>& arguments,
                     const std::string& directory, const char* terminalPath, pid_t& pid,
                     int foregroundTerminal = -1);

// All of `data` to `fd`, retrying on interruptions; a descriptor that is gone takes nothing more.
void WriteFully(int fd, const char* data, size_t length);

// The emulator's screen as the PC's cells: its `rows` x `cols` into video memory from the 0-based
// cell (left, top), in code page 437 and DOS colours (colours it leaves to the terminal in those
// of `defaultAttr`), and its cursor as the BIOS cursor.
void EmulatorToVideo(VTerm* vt, int left, int top, int cols, int rows, uint8_t defaultAttr);

}  // namespace pc
