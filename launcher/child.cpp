#include "launcher/child.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "platform/machine.h"
#include "platform/terminal.h"

namespace tavrun {

void ExecInChild(const HostCommand& command, int errorPipe) {
    int machine = pc::MachineDescriptor();
    if (machine >= 0) close(machine);
    // The program is a host program: it must not take the menus' machine for its own.
    unsetenv("TAVPC_FD");
    for (int sig : {SIGINT, SIGQUIT, SIGTERM, SIGHUP, SIGPIPE, SIGTSTP, SIGTTIN, SIGTTOU, SIGWINCH, SIGCHLD}) {
        signal(sig, SIG_DFL);
    }
    sigset_t none;
    sigemptyset(&none);
    sigprocmask(SIG_SETMASK, &none, nullptr);
    if (chdir(command.directory.c_str()) == 0) {
        std::vector<char*> argv;
        argv.push_back(const_cast<char*>(command.program.c_str()));
        for (const std::string& a : command.arguments) argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        execv(command.program.c_str(), argv.data());
    }
    int error = errno;
    ssize_t ignored = write(errorPipe, &error, sizeof error);
    (void)ignored;
    _exit(127);
}

bool MakeErrorPipe(int fds[2]) { return pipe2(fds, O_CLOEXEC) == 0; }

int ReadExecError(int readEnd) {
    int error = 0;
    ssize_t n;
    do {
        n = read(readEnd, &error, sizeof error);
    } while (n < 0 && errno == EINTR);
    close(readEnd);
    return n == sizeof error ? error : 0;
}

std::string DescribeEnd(const HostCommand& command, int status, int execError) {
    std::string name = command.program;
    if (execError != 0) return "Cannot run " + name + ": " + std::strerror(execError) + ".";
    if (WIFSIGNALED(status)) {
        int sig = WTERMSIG(status);
        const char* what = strsignal(sig);
        return name + " ended on signal " + std::to_string(sig) + " (" + (what ? what : "?") + ").";
    }
    return {};
}

void ResetTerminalModes() {
    // Attributes, scroll region, cursor shown, normal cursor keys and keypad, no mouse reports,
    // no bracketed paste. The screen (main or alternate) is the menus' business when they resume.
    static const char kReset[] =
        "\x1b[0m\x1b[r\x1b[?25h\x1b[?1l\x1b>"
        "\x1b[?1000l\x1b[?1002l\x1b[?1003l\x1b[?1006l\x1b[?2004l";
    pc::WriteTerminal(kReset, sizeof kReset - 1);
}

}  // namespace tavrun
