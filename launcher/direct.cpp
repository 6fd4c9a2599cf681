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
namespace {

// Puts a process group in front on the terminal. Called from behind, which would stop us with
// SIGTTOU unless it is blocked.
void PutInFront(int terminal, pid_t group) {
    sigset_t ttou, old;
    sigemptyset(&ttou);
    sigaddset(&ttou, SIGTTOU);
    sigprocmask(SIG_BLOCK, &ttou, &old);
    tcsetpgrp(terminal, group);
    sigprocmask(SIG_SETMASK, &old, nullptr);
}

// Whether a shell with job control runs us, so that a stop of ours comes back: our parent is in
// another process group of our session. Without one (a terminal that runs tavrun itself, a
// script), the kernel would discard a stop from the keyboard for our group; we do the same.
bool StopsReachAShell() {
    pid_t parent = getppid();
    pid_t group = getpgid(parent);
    return group >= 0 && getsid(parent) == getsid(0) && group != getpgrp();
}

// Waits for the program as a shell waits for a job in front: when it is stopped from the
// keyboard (Ctrl+Z), the terminal comes back to us and we stop as well, so that the user's shell
// sees the stop; when we are continued, so is the program, in front again. A program stopped for
// reading the terminal while we were stopped, or with no shell to see our stop (a login shell
// has none), only gets the terminal back.
int WaitInFront(pid_t pid, int terminal) {
    int status = 0;
    for (;;) {
        pid_t got = waitpid(pid, &status, WUNTRACED);
        if (got < 0) {
            if (errno == EINTR) continue;
            return 0;
        }
        if (!WIFSTOPPED(status)) break;
        PutInFront(terminal, getpgrp());
        int sig = WSTOPSIG(status);
        if (sig != SIGTTIN && sig != SIGTTOU && !LoginShell() && StopsReachAShell()) raise(SIGSTOP);
        PutInFront(terminal, pid);
        kill(-pid, SIGCONT);
    }
    PutInFront(terminal, getpgrp());
    return status;
}

int WaitInOurGroup(pid_t pid) {
    // Ctrl+C and Ctrl+\ typed at the program reach our group too; they are for the program.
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
    return status;
}

}  // namespace

std::string RunDirect(const HostCommand& command) {
    bool realTerminal = pc::TerminalOpen();
    int terminal = realTerminal ? pc::TerminalInputFd() : -1;
    termios cooked{};
    // Job control needs the terminal to be ours and us in front on it.
    bool inFront = realTerminal && tcgetpgrp(terminal) == getpgrp();
    if (realTerminal) {
        pc::SuspendTerminal();
        tcgetattr(terminal, &cooked);
        SeedRealTerminal(false);
    }
    std::fflush(nullptr);
    TraceStart(command, "on the real terminal");
    std::string message;
    pid_t pid = -1;
    SpawnOptions options;
    if (inFront) options.foregroundTerminal = terminal;
    int execError = SpawnHost(command, options, pid);
    if (execError != 0) {
        message = DescribeEnd(command, 0, execError);
    } else {
        SetHostProgram(pid, inFront);
        int status = inFront ? WaitInFront(pid, terminal) : WaitInOurGroup(pid);
        SetHostProgram(0, false);
        message = DescribeEnd(command, status, 0);
    }
    if (realTerminal) {
        tcsetattr(terminal, TCSANOW, &cooked);
        pc::ResetTerminalModes();
        pc::ResumeTerminal();
        pc::Machine().display.shownValid = false;
    }
    ClearScreenMemory();
    if (!message.empty()) ScreenMessage(message);
    return message;
}

}  // namespace tavrun
