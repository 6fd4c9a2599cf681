// DOS EXEC of a host program inside a rectangle of the PC's screen. On the PC such a program
// writes through DOS at the cursor, into the window its parent opened; here it writes to a
// terminal, so it gets a pseudo-terminal of the rectangle's size, and a terminal emulator draws
// what it writes into video memory there. The real terminal stays as the menus have it; the keys
// typed meanwhile go to the program byte for byte.
#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vterm.h>

#include <cerrno>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "dos/dos.h"
#include "host/display.h"
#include "host/terminal.h"
#include "pc/bios.h"
#include "pc/cp437.h"
#include "pc/host_link.h"
#include "pc/machine_state.h"
#include "program/program.h"

extern char** environ;

namespace pc {
namespace {

// ANSI colour numbers swap the red and blue bits of the DOS ones.
constexpr uint8_t kAnsiToDos[16] = {0, 4, 2, 6, 1, 5, 3, 7, 8, 12, 10, 14, 9, 13, 11, 15};

struct Rect {
    int left, top, cols, rows;
};

uint8_t DosColour(VTermScreen* screen, VTermColor colour, uint8_t fallback) {
    if (VTERM_COLOR_IS_DEFAULT_FG(&colour) || VTERM_COLOR_IS_DEFAULT_BG(&colour)) return fallback;
    if (VTERM_COLOR_IS_INDEXED(&colour) && colour.indexed.idx < 16) return kAnsiToDos[colour.indexed.idx];
    vterm_screen_convert_color_to_rgb(screen, &colour);
    return NearestCgaColour(colour.rgb.red, colour.rgb.green, colour.rgb.blue);
}

// The emulator's screen into video memory inside the rectangle, and its cursor as the BIOS's.
void Draw(VTerm* vt, VTermScreen* screen, const Rect& r, uint8_t defaultAttr) {
    uint8_t* video = MemoryAt(VideoBase());
    for (int row = 0; row < r.rows; ++row) {
        for (int col = 0; col < r.cols; ++col) {
            VTermScreenCell cell{};
            vterm_screen_get_cell(screen, VTermPos{row, col}, &cell);
            uint32_t cp = cell.chars[0];
            uint8_t ch = ' ';
            if (cp >= 0x20 && cp < 0x7F) {
                ch = uint8_t(cp);
            } else if (cp >= 0xA0 && cp != 0xFFFFFFFFu) {
                int mapped = UnicodeToCp437(cp);
                ch = mapped > 0 ? uint8_t(mapped) : '?';
            }
            uint8_t fg = DosColour(screen, cell.fg, defaultAttr & 0x0F);
            uint8_t bg = DosColour(screen, cell.bg, (defaultAttr >> 4) & 0x07);
            if (cell.attrs.reverse) std::swap(fg, bg);
            if (cell.attrs.bold && fg < 8) fg = uint8_t(fg + 8);
            uint8_t* at = video + 2 * ((r.top + row) * kColumns + r.left + col);
            at[0] = ch;
            at[1] = uint8_t((bg & 0x07) << 4 | (fg & 0x0F) | (cell.attrs.blink ? 0x80 : 0));
        }
    }
    VTermPos cursor{};
    vterm_state_get_cursorpos(vterm_obtain_state(vt), &cursor);
    BiosSetCursorPos(uint8_t(r.left + cursor.col), uint8_t(r.top + cursor.row));
}

// The program gets the pseudo-terminal as its controlling terminal and standard streams, in a
// session of its own (Ctrl+C typed at it reaches it alone), the default signal dispositions and
// an environment without our machine.
int Spawn(const std::string& host, const std::vector<std::string>& words, const char* terminal,
          const std::string& workDir, pid_t& pid) {
    std::vector<char*> argv;
    argv.push_back(const_cast<char*>(host.c_str()));
    for (const std::string& w : words) argv.push_back(const_cast<char*>(w.c_str()));
    argv.push_back(nullptr);
    std::vector<char*> envp;
    for (char** e = environ; e && *e; ++e) {
        std::string_view entry(*e);
        if (entry.starts_with("TAVPC_FD=") || entry.starts_with("COLUMNS=") || entry.starts_with("LINES="))
            continue;
        envp.push_back(*e);
    }
    envp.push_back(nullptr);

    posix_spawnattr_t attr;
    posix_spawn_file_actions_t actions;
    if (posix_spawnattr_init(&attr) != 0) return ENOMEM;
    if (posix_spawn_file_actions_init(&actions) != 0) {
        posix_spawnattr_destroy(&attr);
        return ENOMEM;
    }
    sigset_t defaults, none;
    sigemptyset(&defaults);
    for (int sig : {SIGINT, SIGQUIT, SIGTERM, SIGHUP, SIGPIPE, SIGTSTP, SIGTTIN, SIGTTOU, SIGWINCH, SIGCHLD})
        sigaddset(&defaults, sig);
    sigemptyset(&none);
    int error = posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, terminal, O_RDWR, 0);
    if (error == 0) error = posix_spawn_file_actions_adddup2(&actions, STDIN_FILENO, STDOUT_FILENO);
    if (error == 0) error = posix_spawn_file_actions_adddup2(&actions, STDIN_FILENO, STDERR_FILENO);
    if (error == 0 && MachineDescriptor() >= 0)
        error = posix_spawn_file_actions_addclose(&actions, MachineDescriptor());
    if (error == 0 && !workDir.empty()) error = posix_spawn_file_actions_addchdir_np(&actions, workDir.c_str());
    if (error == 0) error = posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETSID | POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK);
    if (error == 0) error = posix_spawnattr_setsigdefault(&attr, &defaults);
    if (error == 0) error = posix_spawnattr_setsigmask(&attr, &none);
    if (error == 0) error = posix_spawn(&pid, host.c_str(), &actions, &attr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attr);
    return error;
}

void WriteAll(int fd, const char* data, size_t length) {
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

// Passes output to the emulator and keys to the program until it has ended and its output has
// been read. The emulator answers the program's queries, since no real terminal sees them.
int Relay(int master, pid_t pid, VTerm* vt, VTermScreen* screen, const Rect& r, uint8_t defaultAttr) {
    int keys = Machine().settings.headless ? -1 : TerminalInputFd();
    bool childDone = false;
    int status = 0;
    char buffer[8192];
    for (;;) {
        pollfd fds[2] = {{master, POLLIN, 0}, {keys, POLLIN, 0}};
        int n = poll(fds, keys >= 0 ? 2 : 1, childDone ? 0 : 50);
        if (n < 0 && errno == EINTR) continue;
        bool gotOutput = false;
        if (fds[0].revents & (POLLIN | POLLHUP | POLLERR)) {
            ssize_t got = read(master, buffer, sizeof buffer);
            if (got > 0) {
                gotOutput = true;
                vterm_input_write(vt, buffer, size_t(got));
                char answer[256];
                size_t length;
                while ((length = vterm_output_read(vt, answer, sizeof answer)) > 0) WriteAll(master, answer, length);
                Draw(vt, screen, r, defaultAttr);
                MaybePresent();
            } else if (got == 0 || (errno != EINTR && errno != EAGAIN)) {
                if (!childDone) {
                    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
                    }
                }
                break;  // every end of the terminal is closed
            }
        }
        if (keys >= 0 && (fds[1].revents & (POLLIN | POLLHUP | POLLERR))) {
            ssize_t got = read(keys, buffer, sizeof buffer);
            if (got > 0) {
                WriteAll(master, buffer, size_t(got));
            } else if (got == 0 || (errno != EINTR && errno != EAGAIN)) {
                keys = -1;
            }
        }
        if (!gotOutput) PresentScreen();
        if (!childDone) {
            childDone = waitpid(pid, &status, WNOHANG) == pid;
        } else if (!gotOutput) {
            break;  // the program is gone and what it started has gone quiet
        }
    }
    if (WIFEXITED(status)) return WEXITSTATUS(status);
    if (WIFSIGNALED(status)) return 128 + WTERMSIG(status);
    return 0;
}

}  // namespace

int ExecInWindow(const char* dosPath, const char* tail, int left, int top, int right, int bottom, int& exitCode) {
    exitCode = 0;
    if (left < 1 || top < 1 || right > kColumns || bottom > kRows || left > right || top > bottom)
        return kErrInvalidFunction;
    std::string host;
    int error = ResolvePath(dosPath, host);
    if (error != kErrNone) return error;
    struct stat st;
    if (stat(host.c_str(), &st) != 0) return errno == ENOENT || errno == ENOTDIR ? kErrFileNotFound : kErrAccessDenied;
    if (!S_ISREG(st.st_mode) || access(host.c_str(), X_OK) != 0) return kErrAccessDenied;
    std::string workDir;
    if (ResolvePath(GetCurrentDir().c_str(), workDir) != kErrNone) workDir.clear();

    Rect r{left - 1, top - 1, right - left + 1, bottom - top + 1};
    winsize size{};
    size.ws_col = uint16_t(r.cols);
    size.ws_row = uint16_t(r.rows);
    int master = -1, slave = -1;
    char slaveName[128] = {};
    if (openpty(&master, &slave, slaveName, nullptr, &size) != 0) return kErrNotEnoughMemory;
    fcntl(master, F_SETFD, FD_CLOEXEC);
    fcntl(slave, F_SETFD, FD_CLOEXEC);
    uint8_t defaultAttr = MemoryAt(VideoBase())[2 * (r.top * kColumns + r.left) + 1];

    PresentScreen();
    pid_t pid = -1;
    error = Spawn(host, SplitCommandTail(tail ? tail : ""), slaveName, workDir, pid);
    close(slave);  // the program has opened its own by now
    if (error != 0) {
        close(master);
        return error == ENOENT ? kErrFileNotFound : error == ENOEXEC ? kErrBadFormat : kErrAccessDenied;
    }

    // Mouse reports and our keyboard protocol are not for the program; its cursor shows.
    PauseReporting();
    uint16_t shape = BiosGetCursorShape();
    uint8_t cursorCol = 0, cursorRow = 0;
    BiosGetCursorPos(cursorCol, cursorRow);
    uint16_t shown = uint16_t(shape & 0xCFFF);
    BiosSetCursorShape(CursorShapeHidden(shown) ? 0x0607 : shown);

    VTerm* vt = vterm_new(r.rows, r.cols);
    vterm_set_utf8(vt, 1);
    VTermScreen* screen = vterm_obtain_screen(vt);
    vterm_screen_reset(screen, 1);
    Draw(vt, screen, r, defaultAttr);
    exitCode = Relay(master, pid, vt, screen, r, defaultAttr);
    vterm_free(vt);
    close(master);

    BiosSetCursorShape(shape);
    BiosSetCursorPos(cursorCol, cursorRow);
    ResumeReporting();
    return kErrNone;
}

}  // namespace pc
