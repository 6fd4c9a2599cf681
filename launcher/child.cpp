#include "launcher/child.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string_view>
#include <vector>

#include "host/terminal.h"
#include "pc/machine_state.h"

namespace tavrun {

int SpawnHost(const HostCommand& command, const char* terminalPath, pid_t& pid) {
    std::vector<char*> argv;
    argv.push_back(const_cast<char*>(command.program.c_str()));
    for (const std::string& a : command.arguments) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    // The program is a host program: it must not take the menus' machine for its own.
    std::vector<char*> envp;
    for (char** e = environ; e && *e; ++e) {
        std::string_view entry(*e);
        if (entry.starts_with("TAVPC_FD=")) continue;
        if (terminalPath && (entry.starts_with("COLUMNS=") || entry.starts_with("LINES="))) continue;
        envp.push_back(*e);
    }
    envp.push_back(nullptr);

    posix_spawnattr_t attr;
    posix_spawn_file_actions_t actions;
    if (int error = posix_spawnattr_init(&attr); error != 0) return error;
    if (int error = posix_spawn_file_actions_init(&actions); error != 0) {
        posix_spawnattr_destroy(&attr);
        return error;
    }
    sigset_t defaults, none;
    sigemptyset(&defaults);
    for (int sig : {SIGINT, SIGQUIT, SIGTERM, SIGHUP, SIGPIPE, SIGTSTP, SIGTTIN, SIGTTOU, SIGWINCH, SIGCHLD})
        sigaddset(&defaults, sig);
    sigemptyset(&none);
    short flags = POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK;
    int error = 0;
    if (terminalPath) {
        // Opened after setsid, the terminal becomes the new session's controlling terminal.
        flags |= POSIX_SPAWN_SETSID;
        error = posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, terminalPath, O_RDWR, 0);
        if (error == 0) error = posix_spawn_file_actions_adddup2(&actions, STDIN_FILENO, STDOUT_FILENO);
        if (error == 0) error = posix_spawn_file_actions_adddup2(&actions, STDIN_FILENO, STDERR_FILENO);
    }
    int machine = pc::MachineDescriptor();
    if (error == 0 && machine >= 0) error = posix_spawn_file_actions_addclose(&actions, machine);
    if (error == 0) error = posix_spawn_file_actions_addchdir_np(&actions, command.directory.c_str());
    if (error == 0) error = posix_spawnattr_setflags(&attr, flags);
    if (error == 0) error = posix_spawnattr_setsigdefault(&attr, &defaults);
    if (error == 0) error = posix_spawnattr_setsigmask(&attr, &none);
    if (error == 0)
        error = posix_spawn(&pid, command.program.c_str(), &actions, &attr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attr);
    return error;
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
