// The program: arguments, environment, exit, run-time error stop, heap budget, child programs.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace pc {

// Entry of every program: starts the machine and keeps the arguments. The PC's view of the command
// line: ParamCount and ParamStr(1..n) as the command tail split at blanks.
void StartProgram(int argc, char** argv, const char* name, size_t heapBudget);
int ParamCount();
std::string ParamStr(int n);

// The environment block as NAME=value strings in order; an empty string ends it.
const char* const* EnvironmentBlock();

// Ends the program: presents the screen, restores the terminal when this program owns it.
[[noreturn]] void ExitProgram(int code);
// "Runtime error NNN at 0000:0000." through the screen, then ExitProgram(code).
[[noreturn]] void RunError(int code);

// The heap budget of this program: the window stack and the file selector size against it.
size_t HeapFree();
void* HeapAlloc(size_t size);  // run-time error 203 when it does not fit
void HeapRelease(void* block, size_t size);

// DOS EXEC: runs the DOS program path (resolved through the drive map) with the command tail,
// the machine inherited, and waits. Returns 0 and sets exitCode, or the DOS error (2 file not
// found, 8 not enough memory, 11 bad format ...) when it cannot be started. A flush point.
int Exec(const char* dosPath, const char* tail, int& exitCode);

}  // namespace pc
