/*
 * Both ways of running a host program trace its start, spawn it and word its end through these
 * functions. RunDirect calls TraceStart, then SpawnHost, and gives DescribeEnd either the spawn's
 * errno with status 0, or the wait status with errno 0.
 */
#include "launcher/child.h"

#include <sys/wait.h>

#include <cstring>

#include "host/hostprogram.h"
#include "pc/trace.h"

namespace tavrun {

int SpawnHost(const HostCommand& command, const SpawnOptions& options, pid_t& pid) {
    return pc::SpawnHostProgram(command.program, command.arguments, command.directory, options.terminalPath,
                                pid, options.foregroundTerminal);
}

void TraceStart(const HostCommand& command, const char* how) {
    if (!pc::TraceOn()) return;
    std::string words;
    for (const std::string& a : command.arguments) words += (words.empty() ? "" : " ") + a;
    pc::TraceLine("run %s [%s] in %s, %s", command.program.c_str(), words.c_str(), command.directory.c_str(),
                  how);
}

// The errno is tested first, since status means nothing when no program ran. An exit code other
// than 0 also gives an empty string: only the trace shows it.
std::string DescribeEnd(const HostCommand& command, int status, int execError) {
    const std::string& name = command.program;
    if (execError != 0) {
        if (pc::TraceOn()) pc::TraceLine("run %s: not started, %s", name.c_str(), std::strerror(execError));
        return "Cannot run " + name + ": " + std::strerror(execError) + ".";
    }
    if (WIFSIGNALED(status)) {
        int sig = WTERMSIG(status);
        // strsignal may give null, hence the "?" below. Signal 11 reads "NAME ended on signal 11
        // (Segmentation fault)." on a typical host.
        const char* what = strsignal(sig);
        if (pc::TraceOn()) pc::TraceLine("run %s: ended on signal %d", name.c_str(), sig);
        return name + " ended on signal " + std::to_string(sig) + " (" + (what ? what : "?") + ").";
    }
    if (pc::TraceOn()) pc::TraceLine("run %s: exit code %d", name.c_str(), WEXITSTATUS(status));
    return {};
}

}  // namespace tavrun
