#include "launcher/child.h"

#include <sys/wait.h>

#include <cstring>

#include "host/hostprogram.h"
#include "host/terminal.h"

namespace tavrun {

int SpawnHost(const HostCommand& command, const char* terminalPath, pid_t& pid) {
    return pc::SpawnHostProgram(command.program, command.arguments, command.directory, terminalPath, pid);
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
