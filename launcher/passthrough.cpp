// Exit code 122: the program runs on a pseudo-terminal of 80 x 25. Its output goes on to the real
// terminal and into a terminal emulator; when it ends, the emulator's screen becomes the PC's
// screen, so the shell's continue prompt appears over what the program left, as on the PC.
#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vterm.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "host/display.h"
#include "host/hostprogram.h"
#include "host/terminal.h"
#include "launcher/child.h"
#include "launcher/launcher.h"
#include "pc/bios.h"
#include "pc/machine_state.h"

namespace tavrun {
namespace {

// The PC's screen as it is now, drawn from scratch for a terminal of the given colours.
std::string ScreenBytes(int colourDepth, bool mono) {
    static uint16_t cells[pc::kRows * pc::kColumns];
    const uint8_t* video = VideoMemory();
    for (int i = 0; i < pc::kRows * pc::kColumns; ++i)
        cells[i] = uint16_t(video[2 * i] | video[2 * i + 1] << 8);
    uint8_t col = 0, row = 0;
    pc::BiosGetCursorPos(col, row);
    pc::Frame frame{cells, col, row, true};
    return "\x1b[0m\x1b[H\x1b[2J" + pc::RenderDiff(cells, false, frame, colourDepth, mono);
}

}  // namespace

// The real terminal shows the PC's screen too, at the top-left, scrolling in its 25 rows.
void SeedRealTerminal(bool scrollRegion) {
    const pc::MachineState& m = pc::Machine();
    std::string bytes = scrollRegion ? "\x1b[1;25r" : "";
    bytes += ScreenBytes(m.display.colourDepth, m.settings.mono);
    bytes += "\x1b[?25h";
    pc::WriteTerminal(bytes.data(), bytes.size());
}

std::string RunPassThrough(const HostCommand& command) {
    // The terminal stays in the menus' raw mode, so keys reach the program byte for byte and
    // nothing typed ahead is lost; only the menus' mouse reports and keyboard protocol pause.
    bool realTerminal = pc::TerminalOpen();
    int input = realTerminal ? pc::TerminalInputFd() : -1;
    if (realTerminal) {
        pc::PauseReporting();
        SeedRealTerminal(true);
    }

    VTerm* vt = vterm_new(pc::kRows, pc::kColumns);
    vterm_set_utf8(vt, 1);
    VTermScreen* screen = vterm_obtain_screen(vt);
    vterm_screen_enable_altscreen(screen, 1);
    vterm_screen_reset(screen, 1);
    std::string seed = ScreenBytes(16, false);  // the emulator keeps DOS colours as indices
    vterm_input_write(vt, seed.data(), seed.size());

    std::fflush(nullptr);
    winsize size{};
    size.ws_row = pc::kRows;
    size.ws_col = pc::kColumns;
    int master = -1, slave = -1;
    std::string message;
    int status = 0;
    int execError = 0;
    pid_t pid = -1;
    // The line discipline's own defaults; the program opens the terminal by name to make it its
    // controlling terminal, so neither end of it may leak into the program as a stray descriptor.
    char slaveName[64] = {};
    if (openpty(&master, &slave, slaveName, nullptr, &size) != 0) {
        message = std::string("Cannot start a pseudo-terminal: ") + std::strerror(errno) + ".";
    } else {
        fcntl(master, F_SETFD, FD_CLOEXEC);
        fcntl(slave, F_SETFD, FD_CLOEXEC);
        execError = SpawnHost(command, slaveName, pid);
        close(slave);  // the program has opened its own by now
        if (execError != 0) {
            message = DescribeEnd(command, 0, execError);
            close(master);
            master = -1;
        }
    }
    if (master >= 0) {
        bool inputOpen = realTerminal;
        bool childDone = false;
        char buffer[8192];
        for (;;) {
            pollfd fds[2] = {{master, POLLIN, 0}, {input, POLLIN, 0}};
            int r = poll(fds, inputOpen ? 2 : 1, childDone ? 0 : 50);
            if (r < 0 && errno == EINTR) continue;
            bool gotOutput = false;
            if (fds[0].revents & (POLLIN | POLLHUP | POLLERR)) {
                ssize_t n = read(master, buffer, sizeof buffer);
                if (n > 0) {
                    gotOutput = true;
                    vterm_input_write(vt, buffer, size_t(n));
                    if (realTerminal) pc::WriteTerminal(buffer, size_t(n));
                    // The emulator's answers (cursor reports ...) go back only when no real
                    // terminal answers for itself.
                    while (vterm_output_get_buffer_current(vt) > 0) {
                        char answer[256];
                        size_t got = vterm_output_read(vt, answer, sizeof answer);
                        if (got == 0) break;
                        if (!realTerminal) pc::WriteFully(master, answer, got);
                    }
                } else if (n == 0 || (errno != EINTR && errno != EAGAIN)) {
                    break;  // every slave closed
                }
            }
            if (inputOpen && (fds[1].revents & (POLLIN | POLLHUP | POLLERR))) {
                ssize_t n = read(input, buffer, sizeof buffer);
                if (n > 0) {
                    pc::WriteFully(master, buffer, size_t(n));
                } else if (n == 0 || (errno != EINTR && errno != EAGAIN)) {
                    inputOpen = false;
                }
            }
            if (!childDone) {
                childDone = waitpid(pid, &status, WNOHANG) == pid;
            } else if (!gotOutput) {
                break;  // the program is gone and its descendants are quiet
            }
        }
        if (!childDone) {
            while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
            }
        }
        close(master);
        message = DescribeEnd(command, status, 0);
    }

    if (realTerminal) {
        ResetTerminalModes();
        pc::ResumeReporting();
    }
    pc::EmulatorToVideo(vt, 0, 0, pc::kColumns, pc::kRows, 0x07);
    vterm_free(vt);
    if (!message.empty()) ScreenMessage(message);
    return message;
}

}  // namespace tavrun
