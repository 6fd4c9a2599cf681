// Signals that end tavrun. The shell and the programs run in front of tavrun, so a signal sent to
// tavrun alone must reach them too: passed on, waited for, and only then the terminal restored
// and tavrun ended with that same signal. A handler here does nothing but pass the signal on and
// take note; reading the terminal or restoring it waits for the launcher's own flow.
#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>

#include "host/terminal.h"
#include "launcher/launcher.h"
#include "pc/machine_state.h"

namespace tavrun {
namespace {

constexpr int kEndSignals[] = {SIGHUP, SIGTERM, SIGINT, SIGQUIT};

struct ModuleState {
    volatile sig_atomic_t pending = 0;  // the first ending signal that came
    volatile pid_t hostPid = 0;         // the host program that runs now
    volatile sig_atomic_t hostGroup = 0;
};
ModuleState state;

// To every program that runs: the host program (its whole process group when it has one of its
// own) and the machine's programs, innermost first.
void PassOn(int sig) {
    pid_t host = state.hostPid;
    if (host > 0) kill(state.hostGroup ? -host : host, sig);
    if (!pc::MachineStarted()) return;
    const pc::ProgramChain& chain = pc::Machine().programs;
    for (int i = chain.depth < pc::ProgramChain::kDepth ? chain.depth : pc::ProgramChain::kDepth; i-- > 0;) {
        if (chain.pid[i] > 0 && chain.pid[i] != getpid()) kill(chain.pid[i], sig);
    }
}

void OnEndSignal(int sig) {
    int savedErrno = errno;
    bool again = state.pending != 0;
    if (!again) state.pending = sig;
    // A program that ignores the first is ended by the second.
    PassOn(again ? SIGKILL : sig);
    errno = savedErrno;
}

}  // namespace

void InstallEndSignals() {
    for (int sig : kEndSignals) {
        struct sigaction old {};
        sigaction(sig, nullptr, &old);
        // A signal the user's shell ignores (nohup) stays ignored.
        if (!(old.sa_flags & SA_SIGINFO) && old.sa_handler == SIG_IGN) continue;
        struct sigaction action {};
        action.sa_handler = OnEndSignal;
        sigemptyset(&action.sa_mask);
        for (int other : kEndSignals) sigaddset(&action.sa_mask, other);
        action.sa_flags = SA_RESTART;
        sigaction(sig, &action, nullptr);
    }
}

int PendingEndSignal() {
    return state.pending;
}

void SetHostProgram(pid_t pid, bool group) {
    state.hostGroup = group ? 1 : 0;
    state.hostPid = pid;
    // A signal that came while the program was being started reaches it now.
    if (pid > 0 && state.pending) PassOn(state.pending);
}

void EndBySignal(int sig) {
    pc::RestoreTerminal();
    struct sigaction action {};
    action.sa_handler = SIG_DFL;
    sigemptyset(&action.sa_mask);
    sigaction(sig, &action, nullptr);
    sigset_t set;
    sigemptyset(&set);
    sigaddset(&set, sig);
    sigprocmask(SIG_UNBLOCK, &set, nullptr);
    raise(sig);
    _exit(128 + sig);
}

}  // namespace tavrun
