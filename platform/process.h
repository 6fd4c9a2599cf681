// The program: arguments, environment, exit, run-time error stop, heap budget, child programs.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace pc {

// Entry of every program: starts the machine and keeps the arguments. The PC's view of the command
// line: ParamCount and ParamStr(1..n) as the command tail split at blanks.
void StartProgram(int argc, char** argv, const char* name, size_t heapBudget);
int ParamCount();
std::string ParamStr(int n);  // 0: the program's own path (its DOS name when a drive holds it)

// The entry of an interactive program (the shell, the viewer, the selector): as StartProgram,
// but it refuses to start, with a one-line reason on standard error and exit code 1, when
// standard output is no terminal; the machine's owner takes over the terminal here.
void StartInteractiveProgram(int argc, char** argv, const char* name, size_t heapBudget);

// A command tail split into words at blanks and tabs, as DOS programs see their parameters.
std::vector<std::string> SplitCommandTail(std::string_view tail);

// The environment block as NAME=value strings in order; an empty string ends it.
const char* const* EnvironmentBlock();

// Ends the program: presents the screen, restores the terminal when this program owns it.
[[noreturn]] void ExitProgram(int code);
// "Runtime error NNN at 0000:0000." through the screen, then ExitProgram(code).
[[noreturn]] void RunError(int code);

// The heap budget of this program: the window stack and the file selector size against it.
void SetHeapBudget(size_t bytes);  // 0: the default, 640 KiB (StartProgram sets it)
size_t HeapFree();
void* HeapAlloc(size_t size);  // run-time error 203 when it does not fit
void HeapRelease(void* block, size_t size);

// DOS EXEC: runs the DOS program path (resolved through the drive map) with the command tail,
// the machine inherited, and waits. Returns 0 and sets exitCode, or the DOS error (2 file not
// found, 5 access denied, 8 not enough memory, 11 bad format ...) when it cannot be started.
// A flush point. A child killed by a signal gives the exit code 128 + the signal number.
int Exec(const char* dosPath, const char* tail, int& exitCode);

}  // namespace pc
