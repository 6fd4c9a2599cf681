// The real terminal: raw mode, mouse reporting, restore on every way out.
#pragma once

#include <cstddef>

namespace pc {

// Puts the terminal in raw mode, enables mouse reporting and the keyboard protocol, installs the
// restore on exit, signals and crashes. Only the machine's owner does this, once. False when
// standard input/output is not a terminal.
bool OpenTerminal();
void RestoreTerminal();   // idempotent; drains pending terminal replies
void SuspendTerminal();   // hand the terminal to a host program (cooked mode, no mouse)
void ResumeTerminal();    // back to raw mode after it
bool TerminalOpen();
bool StdoutIsTerminal();
void TerminalSize(int& cols, int& rows);
void WriteTerminal(const char* bytes, size_t length);  // all of it, retrying on EINTR
int TerminalInputFd();
// Writes one line of plain text to standard output (the generator when stdout is no terminal).
void WritePlainLine(const char* text, size_t length);

}  // namespace pc
