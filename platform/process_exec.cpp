// DOS EXEC: a child program of the machine, started without a shell in between.
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <string>
#include <vector>

#include "platform/display.h"
#include "platform/dos.h"
#include "platform/machine.h"
#include "platform/process.h"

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

// Reads the child's exec failure (an errno) from the pipe; 0 when the exec succeeded and closed it.
int ExecFailure(int fd) {
    int error = 0;
    ssize_t n;
    do {
        n = read(fd, &error, sizeof error);
    } while (n < 0 && errno == EINTR);
    return n == sizeof error ? error : 0;
}

}  // namespace

int Exec(const char* dosPath, const char* tail, int& exitCode) {
    exitCode = 0;
    std::string host;
    int error = ResolvePath(dosPath, host);
    if (error != kErrNone) return error;
    struct stat st;
    if (stat(host.c_str(), &st) != 0) return DosErrorOf(errno);
    if (S_ISDIR(st.st_mode)) return kErrAccessDenied;
    if (!S_ISREG(st.st_mode)) return kErrBadFormat;
    if (access(host.c_str(), X_OK) != 0) return kErrAccessDenied;

    // Everything the child needs is made before the fork: after it only async-signal-safe calls.
    std::vector<std::string> words = SplitCommandTail(tail ? tail : "");
    std::vector<char*> argv;
    argv.push_back(host.data());
    for (std::string& w : words) argv.push_back(w.data());
    argv.push_back(nullptr);
    std::string workDir;
    bool haveWorkDir = ResolvePath(GetCurrentDir().c_str(), workDir) == kErrNone;

    PresentScreen();
    int report[2];
    if (pipe2(report, O_CLOEXEC) != 0) return kErrNotEnoughMemory;
    pid_t child = fork();
    if (child < 0) {
        close(report[0]);
        close(report[1]);
        return kErrNotEnoughMemory;
    }
    if (child == 0) {
        close(report[0]);
        if (haveWorkDir && chdir(workDir.c_str()) != 0) {
            // The DOS current directory vanished: the child runs where the parent is.
        }
        execv(argv[0], argv.data());
        int failure = errno;
        ssize_t ignored = write(report[1], &failure, sizeof failure);
        (void)ignored;
        _exit(127);
    }
    close(report[1]);
    int failure = ExecFailure(report[0]);
    close(report[0]);

    int status = 0;
    while (waitpid(child, &status, 0) < 0) {
        if (errno != EINTR) return kErrNotEnoughMemory;
    }
    if (failure != 0) return DosErrorOf(failure);
    if (WIFEXITED(status)) {
        exitCode = WEXITSTATUS(status);
    } else if (WIFSIGNALED(status)) {
        exitCode = 128 + WTERMSIG(status);
    }
    return kErrNone;
}

}  // namespace pc
