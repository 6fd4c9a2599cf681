// The real terminal: raw mode, mouse reporting, restore on every way out.
#pragma once

#include <cstddef>

namespace pc {

// Connects the terminal side to the PC's host entries (presenting, the input pump, the bell), so
// that the BIOS and the devices reach the terminal. Every program does this when it starts.
void ConnectTerminal();

// Puts the terminal in raw mode, enables mouse reporting and the keyboard protocol, installs the
// restore on exit, signals and crashes. Only the machine's owner does this, once. False when
// standard input/output is not a terminal.
[[nodiscard]] bool OpenTerminal();
// Why this terminal cannot show the screen (TERM=dumb, or an entry that cannot place the cursor),
// as the end of a line that starts with the program's name; nullptr when it can. OpenTerminal
// refuses such a terminal, writing nothing to it.
const char* TerminalUnfit();
void RestoreTerminal();  // idempotent; resets every mode, drains pending terminal replies
// Resets every mode a program can leave the terminal in (insert, wrap, origin, reverse video,
// cursor keys and keypad, character sets, scroll region, bracketed paste, mouse and focus
// reports, keyboard protocol flags, colours), after each program the terminal was lent to.
void ResetTerminalModes();
void SuspendTerminal();  // hand the terminal to a host program (cooked mode, no mouse)
void ResumeTerminal();   // back to raw mode after it
// While a program runs on our pass-through, the terminal stays raw (nothing typed ahead is lost)
// and only the menus' mouse reports and keyboard protocol pause; nothing is drained.
void PauseReporting();
void ResumeReporting();
bool TerminalOpen();
bool TerminalReportsMouse();  // this program opened it and asked for mouse reports
bool StdoutIsTerminal();
void TerminalSize(int& cols, int& rows);
void WriteTerminal(const char* bytes, size_t length);  // all of it, retrying on EINTR
int TerminalInputFd();

// Events after which the terminal must be drawn anew (a resize, a continue after a stop), counted
// in this process. The presenter compares the count with the one it last saw. Every program that
// draws watches them; the machine's owner does so from OpenTerminal, others call the watch. After
// a continue the owner also sends SIGWINCH to the machine's program in front, which then draws its
// whole screen again.
void WatchTerminalResize();
unsigned TerminalChangeCount();
// A descriptor that becomes readable on each such event, so that a wait on the terminal also ends
// on a resize; whoever polls it reads it empty. -1 before WatchTerminalResize.
int TerminalWakeFd();

// The keyboard protocol flags pushed when the terminal is opened (1: keys that would be ambiguous,
// Esc among them, arrive as CSI u sequences). The terminal's answer to the query that follows
// tells the decoder whether they took effect.
constexpr int kKeyboardProtocolFlags = 1;

}  // namespace pc
