// tavrun as a user's shell: the login shell, "-c COMMAND" as every shell takes it (ssh host
// COMMAND, su -c, scp and rsync run it), and the environment of locked menus.
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "dos/dos.h"
#include "launcher/launcher.h"

namespace tavrun {
namespace {

struct ModuleState {
    bool login = false;
};
ModuleState state;

}  // namespace

void SetLoginShell(bool login) {
    state.login = login;
}

bool LoginShell() {
    return state.login;
}

int RunShellCommand(const Options& options, bool locked) {
    if (locked) {
        std::fprintf(stderr, "tavrun: the menus are locked: no command is run (-c)\n");
        return 1;
    }
    std::vector<char*> argv = {const_cast<char*>("sh"), const_cast<char*>("-c")};
    for (const std::string& word : options.command) argv.push_back(const_cast<char*>(word.c_str()));
    argv.push_back(nullptr);
    execv("/bin/sh", argv.data());
    std::fprintf(stderr, "tavrun: cannot run /bin/sh: %s\n", std::strerror(errno));
    return 127;
}

void LockEnvironment() {
    unsetenv("TAVPC");
    // Batch files the administrator put in the menus run with the system's shell, never one
    // the user named.
    std::string dos;
    if (pc::HostToDos("/bin/sh", dos))
        setenv("COMSPEC", dos.c_str(), 1);
    else
        unsetenv("COMSPEC");
    const char* refusing = access(kRefusingShell, X_OK) == 0 ? kRefusingShell : "/bin/false";
    setenv("SHELL", refusing, 1);
    setenv("LESSSECURE", "1", 1);
}

}  // namespace tavrun
