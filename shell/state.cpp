// The one instance of the shell's own state.
#include "shell/shell.h"

namespace {
ShellState state;
}  // namespace

ShellState& Shell() {
    return state;
}
