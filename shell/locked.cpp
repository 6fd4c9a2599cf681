// Locked menus, as the shell keeps them: every way the shell itself offers to a prompt is
// closed, and what the administrator put in the menus runs as written. The launcher does the
// rest (the environment of programs, the refusal of the interpreter it is handed anyway).
#include "shell/locked.h"

#include <string>

#include "common/fields.h"
#include "dos/dos.h"
#include "pc/machine.h"
#include "shell/launch.h"
#include "shell/shell.h"

namespace shell {

namespace {

constexpr std::string_view kRefused = "The menus are locked - no command shell!";
constexpr std::string_view kInterpreter = "COMMAND.COM";

}  // namespace

bool MenusAreLocked() {
    return pc::MenusLocked();
}

bool LockedRefusesItem(const common::String255& program, std::string_view parameters) {
    if (!MenusAreLocked()) return false;
    std::string name(program.View());
    size_t slash = name.find_last_of("\\:");
    std::string file = common::UpperAscii(slash == std::string::npos ? name : name.substr(slash + 1)).CStr();
    common::String255 comspec = LookupEnvironment("comspec=");
    bool interpreter =
        file == kInterpreter || (!comspec.Empty() && pc::SameFile(name.c_str(), comspec.CStr()));
    if (!interpreter && !(!parameters.empty() && parameters[0] == '*')) return false;
    MessageBox(kRefused);
    return true;
}

}  // namespace shell
