// The program: arguments, environment, exit, run-time error stop, heap budget, child programs.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "pc/settings.h"

namespace pc {

// Creates this program's machine, or attaches to the one named in the environment. Settings come
// from TAVPC ("C=/srv/dos;D=/data;mono;pace=off", pc/settings.h) when the machine is created
// here; an item it cannot understand ends the program with a one-line reason. Idempotent.
// Called by every entry point before anything else (the programs' main and the tests).
void StartMachine();

// A fresh headless machine for tests: no terminal, pacing off, C: mapped to cRoot when given.
void StartHeadlessMachine(const char* cRoot = nullptr);

// Sets what the record sets on the machine (StartMachine from TAVPC, the launcher from its
// options); what it leaves at its default stays as the machine has it. False with "ITEM: why"
// when a drive's directory or the DOS directory does not exist.
[[nodiscard]] bool ApplySettings(const PcSettings& settings, std::string& error);

// Entry of every program: starts the machine and keeps the arguments. The PC's view of the command
// line: ParamCount and ParamStr(1..n) as the command tail split at blanks.
void StartProgram(int argc, char** argv, const char* name, size_t heapBudget);
int ParamCount();
std::string ParamStr(int n);  // 0: the program's own path (its DOS name when a drive holds it)

// The entry of an interactive program (the shell, the viewer, the selector): as StartProgram,
// but it refuses to start, with a one-line reason on standard error and exit code 1, when
// standard output is no terminal; the machine's owner takes over the terminal here.
void StartInteractiveProgram(int argc, char** argv, const char* name, size_t heapBudget);
// Its second half, for a program that checks what it was given between the two (the viewer opens
// its file first, so that a name it cannot read is told without touching the terminal):
// StartInteractiveProgram is StartProgram, then this.
void TakeOverTerminal();

// The environment block as NAME=value strings in order; an empty string ends it.
const char* const* EnvironmentBlock();

// Writes one line of plain text to standard output (the generator when stdout is no terminal).
void WritePlainLine(const char* text, size_t length);
// The same for a line that is UTF-8 already: it goes out as it is.
void WritePlainUtf8Line(const char* text, size_t length);
// While on, plain lines written in quick succession are written together, at most 60 times a
// second (each line still goes out within a frame's time of the next one); off writes what is
// held. For a program that writes a line per step of a long run. The program's end writes what
// is held too.
void BatchPlainLines(bool on);

// Ends the program: presents the screen, restores the terminal when this program owns it.
[[noreturn]] void ExitProgram(int code);
// The same, with the screen left unpresented: for a program that hands the terminal to its
// parent, which shows it as the hand-off needs (the launcher shows a screen the hand-off cleared
// as the program it runs starts, and the menus kept for it only once that program writes over
// them).
[[noreturn]] void ExitLeavingScreen(int code);
// Ends a program that has drawn nothing and not taken over the terminal (it wrote its help, or
// refused its command line): nothing is presented, the user's screen stays as it is.
[[noreturn]] void ExitBeforeDrawing(int code);
// "Runtime error NNN at 0000:0000." through the screen, then ExitProgram(code).
[[noreturn]] void RunError(int code);

// DOS EXEC of a program that writes to a terminal of its own (a host program, such as the one a
// user puts in place of FORMAT.COM), inside a rectangle of the screen (columns left to right,
// rows top to bottom, from 1): it runs on a pseudo-terminal of that size, a terminal emulator
// draws what it writes into video memory there (in the attribute of the rectangle's first cell
// where it names no colour), and the keys typed meanwhile go to it. Returns as Exec.
[[nodiscard]] int ExecInWindow(const char* dosPath, const char* tail, int left, int top, int right,
                               int bottom, int& exitCode);

// Standard input, for a program that reads its text there (the help viewer given no file).
bool StandardInputIsTerminal();
// Waits until standard input has data (got > 0), has ended (ended true), or something arrived
// from the terminal while it waits (got 0, ended false: keys are in the keyboard buffer, the mouse
// state is new), so that a program can still be left while a pipe stays silent. Returns 0 or the
// DOS error of a failed read.
[[nodiscard]] int ReadStandardInput(void* buffer, size_t size, size_t& got, bool& ended);

// A program's own one-line failure (a file it was given that cannot be read): nothing is drawn,
// so a parent's screen stays as it was; a program that took over the terminal itself writes the
// line, after its name, to standard error once the terminal is the user's again. Then
// ExitProgram(code). A program started on its own that has not taken over the terminal yet
// writes the line at once and ends without drawing anything.
[[noreturn]] void StopWithLine(int code, std::string_view line);

// The heap budget of this program: the window stack and the file selector size against it.
void SetHeapBudget(size_t bytes);  // 0: the default, 640 KiB (StartProgram sets it)
size_t HeapFree();
void* HeapAlloc(size_t size);  // run-time error 203 when it does not fit
void HeapRelease(void* block, size_t size);

}  // namespace pc
