// Exit code 123: the program gets the real terminal itself, at its own size, with nothing in
// between; for full-screen programs that want the whole terminal. The PC's screen is blank
// afterwards, so the menus come back without the continue prompt.
#include <signal.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>

#include "host/terminal.h"
#include "launcher/child.h"
#include "launcher/launcher.h"
#include "pc/machine_state.h"

namespace tavrun {

std::string RunDirect(const HostCommand& command) {
    bool realTerminal = pc::TerminalOpen();
    int input = realTerminal ? pc::TerminalInputFd() : -1;
    termios cooked{};
    if (realTerminal) {
        pc::SuspendTerminal();
        tcgetattr(input, &cooked);
        SeedRealTerminal(false);
    }
    std::fflush(nullptr);
    std::string message;
    pid_t pid = -1;
    int execError = SpawnHost(command, nullptr, pid);
    if (execError != 0) {
        message = DescribeEnd(command, 0, execError);
    } else {
        // Ctrl+C and Ctrl+\ typed at the program are for the program, not for us.
        struct sigaction ignore {
        }, oldInt{}, oldQuit{};
        ignore.sa_handler = SIG_IGN;
        sigemptyset(&ignore.sa_mask);
        sigaction(SIGINT, &ignore, &oldInt);
        sigaction(SIGQUIT, &ignore, &oldQuit);
        int status = 0;
        while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
        }
        sigaction(SIGINT, &oldInt, nullptr);
        sigaction(SIGQUIT, &oldQuit, nullptr);
        message = DescribeEnd(command, status, 0);
    }
    if (realTerminal) {
        tcsetattr(input, TCSANOW, &cooked);
        ResetTerminalModes();
        pc::ResumeTerminal();
        pc::Machine().display.shownValid = false;
    }
    ClearScreenMemory();
    if (!message.empty()) ScreenMessage(message);
    return message;
}

}  // namespace tavrun
