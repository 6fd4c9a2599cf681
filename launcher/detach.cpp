// A menu item whose program is a desktop entry (*.desktop): the launcher starts it as the entry
// says. Its command comes from the entry, with the picked files (the command tail) where its field
// codes take them. A program for the terminal runs as any other (on the real terminal for exit
// code 123); a program for the desktop is started detached: in a session of its own with no
// controlling terminal, its standard streams on /dev/null, its parent gone at once (so it is
// nobody's zombie and outlives the menus); the menus come back as soon as it has been executed.
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>
#include <vector>

#include "dos/desktop.h"
#include "dos/dos.h"
#include "host/hostprogram.h"
#include "launcher/child.h"
#include "launcher/launcher.h"
#include "pc/cp437.h"

namespace tavrun {
namespace {

bool EndsWithDesktop(const std::string& path) {
    return path.size() > 8 && path.compare(path.size() - 8, 8, ".desktop") == 0;
}

// The entry's arguments with the picked files in their place: the first file into an argument
// that takes one, every file when the argument is the field code alone (%F, %U); an argument of
// nothing but the code goes when nothing was picked.
std::vector<std::string> Arguments(const pc::DesktopApp& app, const std::vector<std::string>& files) {
    std::vector<std::string> out;
    for (const pc::DesktopArgument& a : app.arguments) {
        if (!a.takesFile) {
            out.push_back(a.text);
        } else if (a.text.empty()) {
            out.insert(out.end(), files.begin(), files.end());
        } else {
            std::string text = a.text;
            if (!files.empty()) text.insert(a.fileAt, files[0]);
            out.push_back(text);
        }
    }
    return out;
}

}  // namespace

bool IsDesktopEntry(std::string_view dosProgram, std::string& hostPath) {
    struct stat st;
    return !dosProgram.empty() &&
           pc::ResolvePath(std::string(dosProgram).c_str(), hostPath) == pc::kErrNone &&
           EndsWithDesktop(hostPath) && stat(hostPath.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

std::string RunDetached(const HostCommand& command) {
    TraceStart(command, "detached");
    std::vector<std::string> env = pc::HostProgramEnvironment(false);
    std::vector<char*> argv, envp;
    argv.push_back(const_cast<char*>(command.program.c_str()));
    for (const std::string& a : command.arguments) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    for (std::string& e : env) envp.push_back(e.data());
    envp.push_back(nullptr);
    // The program's exec reports back through a pipe that closes on success.
    int report[2];
    if (pipe2(report, O_CLOEXEC) != 0) return DescribeEnd(command, 0, errno);
    pid_t middle = fork();
    if (middle < 0) {
        int error = errno;
        close(report[0]);
        close(report[1]);
        return DescribeEnd(command, 0, error);
    }
    if (middle == 0) {
        // Only what may be called between fork and exec from here on.
        setsid();
        pid_t program = fork();
        if (program != 0) _exit(program < 0 ? 1 : 0);
        sigset_t none;
        sigemptyset(&none);
        sigprocmask(SIG_SETMASK, &none, nullptr);
        for (int sig = 1; sig < NSIG; ++sig) signal(sig, SIG_DFL);
        int null = open("/dev/null", O_RDWR | O_NOCTTY);
        if (null >= 0) {
            dup2(null, STDIN_FILENO);
            dup2(null, STDOUT_FILENO);
            dup2(null, STDERR_FILENO);
            if (null > STDERR_FILENO) close(null);
        }
        int error = 0;
        if (!command.directory.empty() && chdir(command.directory.c_str()) != 0) error = errno;
        // Nothing of ours stays open in it: the terminal, the machine, the pipes of the player.
        if (error == 0 && dup2(report[1], 3) == 3) {
            fcntl(3, F_SETFD, FD_CLOEXEC);
            close_range(4, ~0U, 0);
            execve(command.program.c_str(), argv.data(), envp.data());
            error = errno;
        }
        ssize_t ignored = write(3, &error, sizeof error);
        (void)ignored;
        _exit(127);
    }
    close(report[1]);
    int status = 0;
    while (waitpid(middle, &status, 0) < 0 && errno == EINTR) {
    }
    int error = 0;
    ssize_t got;
    while ((got = read(report[0], &error, sizeof error)) < 0 && errno == EINTR) {
    }
    close(report[0]);
    if (got == ssize_t(sizeof error) && error != 0) return DescribeEnd(command, 0, error);
    if (got != ssize_t(sizeof error) && WIFEXITED(status) && WEXITSTATUS(status) != 0)
        return DescribeEnd(command, 0, EAGAIN);  // no process for it
    return {};
}

std::string RunDesktopEntry(const std::string& entryPath, std::string_view tail, bool direct) {
    std::string message = TailError(tail);
    pc::DesktopApp app;
    std::string reason;
    if (message.empty() && !pc::ReadDesktopEntry(entryPath, app, reason))
        message = "Cannot start " + entryPath + ": " + reason + ".";
    if (message.empty() && !app.terminal && !pc::DisplayPresent())
        message =
            app.name + " is a program for the desktop, and there is no display (DISPLAY, WAYLAND_DISPLAY).";
    HostCommand command;
    if (message.empty() && pc::ResolvePath(pc::GetCurrentDir().c_str(), command.directory) != pc::kErrNone)
        message = "The directory " + pc::Cp437TextToUtf8(pc::GetCurrentDir()) + " is gone.";
    if (!message.empty()) {
        if (direct) ClearScreenMemory();
        ScreenMessage(message);
        return message;
    }
    std::vector<std::string> files;
    for (const std::string& word : pc::SplitCommandTail(tail)) files.push_back(HostArgument(word));
    command.program = app.program;
    command.arguments = Arguments(app, files);
    if (app.terminal) return direct ? RunDirect(command) : RunPassThrough(command);
    message = RunDetached(command);
    if (direct) ClearScreenMemory();
    if (!message.empty()) ScreenMessage(message);
    return message;
}

}  // namespace tavrun
