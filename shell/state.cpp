// The one instance of the shell's own state.
#include "shell/shell.h"

namespace shell {

namespace {
ShellState state;
}  // namespace

ShellState& Shell() {
    return state;
}

}  // namespace shell
