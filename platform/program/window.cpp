// DOS EXEC of a host program inside a rectangle of the PC's screen. On the PC such a program
// writes through DOS at the cursor, into the window its parent opened; here it writes to a
// terminal, so it gets a pseudo-terminal of the rectangle's size, and a terminal emulator draws
// what it writes into video memory there. The real terminal stays as the menus have it; the keys
// typed meanwhile go to the program byte for byte.
#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vterm.h>

#include <cerrno>
#include <string>

#include "dos/dos.h"
#include "host/hostprogram.h"
#include "host/terminal.h"
#include "pc/bios.h"
#include "pc/host_link.h"
#include "pc/machine_state.h"
#include "program/program.h"

namespace pc {
namespace {

struct Rect {
    int left, top, cols, rows;
};

// Typed or pasted input held for the program; beyond this the real terminal keeps the rest.
constexpr size_t kInputQueueMax = 1 << 20;
// A frame drawn but not yet shown (the presenter shows at most 60 a second) is shown this soon.
constexpr int kPendingFrameMs = 17;

// Passes output to the emulator and keys to the program until it has ended and its output has
// been read. The emulator answers the program's queries, since no real terminal sees them.
// Neither side waits for the other: the master end never blocks, keys wait in a queue until the
// pseudo-terminal takes them, and the program's end wakes the loop through its pidfd.
int Relay(int master, pid_t pid, VTerm* vt, const Rect& r, uint8_t defaultAttr) {
    int keys = Machine().settings.headless ? -1 : TerminalInputFd();
    int pidfd = int(syscall(SYS_pidfd_open, pid, 0));
    bool childDone = false;
    bool framePending = false;
    int status = 0;
    std::string queue;
    char buffer[8192];
    for (;;) {
        pollfd fds[3] = {{master, short(POLLIN | (queue.empty() ? 0 : POLLOUT)), 0},
                         {pidfd, POLLIN, 0},
                         {queue.size() < kInputQueueMax ? keys : -1, POLLIN, 0}};
        // Without a pidfd the program's end is looked for now and then.
        int timeout = childDone ? 0 : framePending ? kPendingFrameMs : pidfd < 0 ? 10 : -1;
        int n = poll(fds, 3, timeout);
        if (n < 0 && errno != EINTR) break;
        bool gotOutput = false;
        if (fds[0].revents & (POLLIN | POLLHUP | POLLERR)) {
            ssize_t got = read(master, buffer, sizeof buffer);
            if (got > 0) {
                gotOutput = true;
                vterm_input_write(vt, buffer, size_t(got));
                char answer[256];
                size_t length;
                while ((length = vterm_output_read(vt, answer, sizeof answer)) > 0)
                    queue.append(answer, length);
                EmulatorToVideo(vt, r.left, r.top, r.cols, r.rows, defaultAttr);
                MaybePresent();
                framePending = true;
            } else if (got == 0 || (errno != EINTR && errno != EAGAIN)) {
                break;  // every end of the terminal is closed
            }
        }
        if (!queue.empty() && (fds[0].revents & POLLOUT)) {
            ssize_t put = write(master, queue.data(), queue.size());
            if (put > 0) queue.erase(0, size_t(put));
        }
        if (fds[2].fd >= 0 && (fds[2].revents & (POLLIN | POLLHUP | POLLERR))) {
            ssize_t got = read(keys, buffer, sizeof buffer);
            if (got > 0) {
                queue.append(buffer, size_t(got));
            } else if (got == 0 || (errno != EINTR && errno != EAGAIN)) {
                keys = -1;
            }
        }
        if (!gotOutput && framePending) {
            PresentScreen();
            framePending = false;
        }
        if (!childDone) {
            childDone = waitpid(pid, &status, WNOHANG) == pid;
        } else if (!gotOutput) {
            break;  // the program is gone and what it started has gone quiet
        }
    }
    if (!childDone) {
        while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
        }
    }
    if (pidfd >= 0) close(pidfd);
    PresentScreen();
    if (WIFEXITED(status)) return WEXITSTATUS(status);
    if (WIFSIGNALED(status)) return 128 + WTERMSIG(status);
    return 0;
}

}  // namespace

int ExecInWindow(const char* dosPath, const char* tail, int left, int top, int right, int bottom,
                 int& exitCode) {
    exitCode = 0;
    if (left < 1 || top < 1 || right > kColumns || bottom > kRows || left > right || top > bottom)
        return kErrInvalidFunction;
    std::string host;
    int error = ResolvePath(dosPath, host);
    if (error != kErrNone) return error;
    struct stat st;
    if (stat(host.c_str(), &st) != 0)
        return errno == ENOENT || errno == ENOTDIR ? kErrFileNotFound : kErrAccessDenied;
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
    fcntl(master, F_SETFL, fcntl(master, F_GETFL) | O_NONBLOCK);
    fcntl(slave, F_SETFD, FD_CLOEXEC);
    uint8_t defaultAttr = MemoryAt(VideoBase())[2 * (r.top * kColumns + r.left) + 1];

    PresentScreen();
    pid_t pid = -1;
    error = SpawnHostProgram(host, SplitCommandTail(tail ? tail : ""), workDir, slaveName, pid);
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
    uint16_t shown = uint16_t(shape & ~kCursorHideBits);
    BiosSetCursorShape(CursorShapeHidden(shown) ? kCursorShapeColour : shown);

    VTerm* vt = vterm_new(r.rows, r.cols);
    vterm_set_utf8(vt, 1);
    vterm_screen_reset(vterm_obtain_screen(vt), 1);
    EmulatorToVideo(vt, r.left, r.top, r.cols, r.rows, defaultAttr);
    exitCode = Relay(master, pid, vt, r, defaultAttr);
    vterm_free(vt);
    close(master);

    BiosSetCursorShape(shape);
    BiosSetCursorPos(cursorCol, cursorRow);
    ResumeReporting();
    return kErrNone;
}

}  // namespace pc
