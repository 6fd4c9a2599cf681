// DOS EXEC: a child program of the machine, started without a shell in between.
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <string>
#include <vector>

#include "dos/dos.h"
#include "pc/host_link.h"
#include "pc/machine_state.h"
#include "pc/trace.h"

namespace pc {
namespace {

int DosErrorOf(int error) {
    switch (error) {
        case ENOENT:
        case ENOTDIR:
            return kErrFileNotFound;
        case ENOEXEC:
        case ELOOP:
            return kErrBadFormat;
        case ENOMEM:
        case E2BIG:
        case EAGAIN:
            return kErrNotEnoughMemory;
        default:
            return kErrAccessDenied;
    }
}

// Why the program cannot start, as a DOS error; 0 when it can.
int CheckProgram(const char* dosPath, std::string& host) {
    int error = ResolvePath(dosPath, host);
    if (error != kErrNone) return error;
    struct stat st;
    if (stat(host.c_str(), &st) != 0) return DosErrorOf(errno);
    if (S_ISDIR(st.st_mode)) return kErrAccessDenied;
    if (!S_ISREG(st.st_mode)) return kErrBadFormat;
    if (access(host.c_str(), X_OK) != 0) return kErrAccessDenied;
    return kErrNone;
}

int Run(const char* dosPath, const char* tail, int& exitCode) {
    exitCode = 0;
    std::string host;
    if (int error = CheckProgram(dosPath, host); error != kErrNone) return error;

    std::vector<std::string> words = SplitCommandTail(tail ? tail : "");
    std::vector<char*> argv;
    argv.push_back(host.data());
    for (std::string& w : words) argv.push_back(w.data());
    argv.push_back(nullptr);
    std::string workDir;
    bool haveWorkDir = ResolvePath(GetCurrentDir().c_str(), workDir) == kErrNone;

    PresentScreen();
    // posix_spawn, not fork: nothing of this program's memory is copied for a child that
    // replaces it at once. A DOS current directory that vanished leaves the child where the
    // parent is.
    posix_spawn_file_actions_t actions;
    if (posix_spawn_file_actions_init(&actions) != 0) return kErrNotEnoughMemory;
    if (haveWorkDir && access(workDir.c_str(), X_OK) == 0 &&
        posix_spawn_file_actions_addchdir_np(&actions, workDir.c_str()) != 0) {
        posix_spawn_file_actions_destroy(&actions);
        return kErrNotEnoughMemory;
    }
    // The child is in front until it ends: signal handlers of the owner find it there.
    uint8_t depth = ProgramDepth();
    pid_t child = -1;
    int failure = posix_spawn(&child, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (failure != 0) return DosErrorOf(failure);
    EnterProgram(depth, child);
    int status = 0;
    int waited;
    while ((waited = waitpid(child, &status, 0)) < 0 && errno == EINTR) {
    }
    LeavePrograms(depth);
    if (waited < 0) return kErrNotEnoughMemory;
    if (WIFEXITED(status)) {
        exitCode = WEXITSTATUS(status);
    } else if (WIFSIGNALED(status)) {
        exitCode = 128 + WTERMSIG(status);
    }
    return kErrNone;
}

}  // namespace

int Exec(const char* dosPath, const char* tail, int& exitCode) {
    if (TraceOn()) TraceLine("exec %s [%s]", dosPath, tail ? tail : "");
    int error = Run(dosPath, tail, exitCode);
    if (TraceOn()) {
        if (error != kErrNone)
            TraceLine("exec %s: not started, DOS error %d", dosPath, error);
        else
            TraceLine("exec %s: exit code %d", dosPath, exitCode);
    }
    return error;
}

}  // namespace pc
