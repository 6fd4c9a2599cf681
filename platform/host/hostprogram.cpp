// Starting a program of the host, and its terminal emulator's screen as the PC's.
#include "host/hostprogram.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <unistd.h>

#include <cerrno>
#include <string_view>
#include <utility>

#include "host/display.h"
#include "pc/bios.h"
#include "pc/cp437.h"
#include "pc/machine.h"
#include "pc/settings.h"

// Launches host programs through posix_spawn and mirrors a libvterm screen into PC video memory. A
// child either leads a new session on the terminal whose path is given, takes the foreground of an
// existing terminal in its own process group, or stays in the caller's group. Its environment is
// rebuilt for each start from this process's own. The screen copy turns every emulator cell into a
// code page 437 character and a DOS attribute byte, then places the BIOS cursor to match.
extern char** environ;

namespace pc {
namespace {

// Default colours yield the fallback; indexed colours below 16 only swap their red and blue bits,
// so ANSI 1 becomes DOS 4. Others go through RGB to the nearest palette entry.
uint8_t DosColour(VTermScreen* screen, VTermColor colour, bool foreground, uint8_t fallback) {
    if (foreground ? VTERM_COLOR_IS_DEFAULT_FG(&colour) : VTERM_COLOR_IS_DEFAULT_BG(&colour)) return fallback;
    if (VTERM_COLOR_IS_INDEXED(&colour) && colour.indexed.idx < 16)
        return DosColourOfAnsi(colour.indexed.idx);
    // Converts in place, but on this function's own copy, so the caller's cell keeps its colour.
    vterm_screen_convert_color_to_rgb(screen, &colour);
    return NearestCgaColour(colour.rgb.red, colour.rgb.green, colour.rgb.blue);
}

// Zero (an empty cell), control codes and the all-ones marker libvterm leaves in the second column
// of a wide character become blanks, which keeps the columns aligned. Characters without a mapping
// show as a question mark.
uint8_t Cp437Of(uint32_t cp) {
    if (cp >= 0x20 && cp < 0x7F) return uint8_t(cp);
    if (cp < 0xA0 || cp == 0xFFFFFFFFu) return ' ';
    int mapped = UnicodeToCp437(cp);
    return mapped > 0 ? uint8_t(mapped) : '?';
}

}  // namespace

std::vector<std::string> HostProgramEnvironment(bool withoutSize) {
    std::vector<std::string> env;
    for (char** e = environ; e && *e; ++e) {
        std::string_view entry(*e);
        // Inherited entries go first, so that the one appended below is the only TAVPC the child
        // can find.
        if (entry.starts_with("TAVPC_FD=") || entry.starts_with("TAVPC=")) continue;
        if (withoutSize && (entry.starts_with("COLUMNS=") || entry.starts_with("LINES="))) continue;
        env.emplace_back(entry);
    }
    // A program of the host must not take the menus' machine for its own; it gets its settings.
    env.push_back("TAVPC=" + FormatSettings(MachineSettings()));
    return env;
}

// Returns 0 or an error number, without relying on errno; pid is meaningful only on 0. A
// terminalPath takes precedence over foregroundTerminal, and a negative foregroundTerminal means
// none. The program is a path: PATH is not searched.
int SpawnHostProgram(const std::string& program, const std::vector<std::string>& arguments,
                     const std::string& directory, const char* terminalPath, pid_t& pid,
                     int foregroundTerminal) {
    std::vector<char*> argv;
    argv.push_back(const_cast<char*>(program.c_str()));
    for (const std::string& a : arguments) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    // The envp pointers refer into these strings, so env must be complete before they are taken
    // and must live until the spawn.
    std::vector<std::string> env = HostProgramEnvironment(terminalPath != nullptr);
    std::vector<char*> envp;
    for (std::string& e : env) envp.push_back(e.data());
    envp.push_back(nullptr);

    posix_spawnattr_t attr;
    posix_spawn_file_actions_t actions;
    if (int error = posix_spawnattr_init(&attr); error != 0) return error;
    if (int error = posix_spawn_file_actions_init(&actions); error != 0) {
        posix_spawnattr_destroy(&attr);
        return error;
    }
    // Ignored signals and the blocked mask survive an exec, so both are reset for the child.
    sigset_t defaults, none;
    sigemptyset(&defaults);
    for (int sig : {SIGINT, SIGQUIT, SIGTERM, SIGHUP, SIGPIPE, SIGTSTP, SIGTTIN, SIGTTOU, SIGWINCH, SIGCHLD})
        sigaddset(&defaults, sig);
    sigemptyset(&none);
    short flags = POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK;
    // Each later step runs only while this is 0: the first failure is kept, and both destroy calls
    // are still reached.
    int error = 0;
    if (terminalPath) {
        // Opened after setsid, the terminal becomes the new session's controlling terminal.
        flags |= POSIX_SPAWN_SETSID;
        error = posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, terminalPath, O_RDWR, 0);
        if (error == 0) error = posix_spawn_file_actions_adddup2(&actions, STDIN_FILENO, STDOUT_FILENO);
        if (error == 0) error = posix_spawn_file_actions_adddup2(&actions, STDIN_FILENO, STDERR_FILENO);
    } else if (foregroundTerminal >= 0) {
        // The child puts its new group in front itself, before it runs: no read of the terminal
        // can come before.
        flags |= POSIX_SPAWN_SETPGROUP;
        // Group 0 means a new group numbered by the child's own pid.
        error = posix_spawnattr_setpgroup(&attr, 0);
        if (error == 0) error = posix_spawn_file_actions_addtcsetpgrp_np(&actions, foregroundTerminal);
    }
    int machine = MachineDescriptor();
    if (error == 0 && machine >= 0) error = posix_spawn_file_actions_addclose(&actions, machine);
    // Takes effect before the exec, so a relative program path is resolved from this directory.
    if (error == 0 && !directory.empty())
        error = posix_spawn_file_actions_addchdir_np(&actions, directory.c_str());
    if (error == 0) error = posix_spawnattr_setflags(&attr, flags);
    if (error == 0) error = posix_spawnattr_setsigdefault(&attr, &defaults);
    if (error == 0) error = posix_spawnattr_setsigmask(&attr, &none);
    if (error == 0) error = posix_spawn(&pid, program.c_str(), &actions, &attr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attr);
    return error;
}

// Short writes continue where they stopped. A full non-blocking descriptor is retried at once;
// other errors end the call with the rest unwritten.
void WriteFully(int fd, const char* data, size_t length) {
    while (length > 0) {
        ssize_t n = write(fd, data, length);
        if (n < 0) {
            if (errno == EINTR || errno == EAGAIN) continue;
            return;
        }
        data += n;
        length -= size_t(n);
    }
}

// Cells beyond the right or bottom edge of the PC's screen are clipped; left and top must not be
// negative.
void EmulatorToVideo(VTerm* vt, int left, int top, int cols, int rows, uint8_t defaultAttr) {
    VTermScreen* screen = vterm_obtain_screen(vt);
    uint8_t* video = MemoryAt(VideoBase());
    for (int row = 0; row < rows && top + row < kRows; ++row) {
        for (int col = 0; col < cols && left + col < kColumns; ++col) {
            VTermScreenCell cell{};
            vterm_screen_get_cell(screen, VTermPos{row, col}, &cell);
            uint8_t fg = DosColour(screen, cell.fg, true, defaultAttr & 0x0F);
            uint8_t bg = DosColour(screen, cell.bg, false, (defaultAttr >> 4) & 0x07);
            // Swapping before the bold step brightens the colour that ends up in front: with
            // default 0x17, a bold reversed cell gets 0x79.
            if (cell.attrs.reverse) std::swap(fg, bg);
            if (cell.attrs.bold && fg < 8) fg = uint8_t(fg + 8);
            uint8_t* at = video + 2 * ((top + row) * kColumns + left + col);
            at[0] = Cp437Of(cell.chars[0]);
            at[1] = uint8_t((bg & 0x07) << 4 | (fg & 0x0F) | (cell.attrs.blink ? 0x80 : 0));
        }
    }
    VTermPos cursor{};
    vterm_state_get_cursorpos(vterm_obtain_state(vt), &cursor);
    BiosSetCursorPos(uint8_t(left + cursor.col), uint8_t(top + cursor.row));
}

}  // namespace pc
