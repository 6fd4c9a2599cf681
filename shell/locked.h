// Menus the administrator locked: what the shell no longer offers.
#pragma once

#include <string_view>

#include "common/shortstr.h"

namespace shell {

// Whether the menus are locked for this user (the launcher says so through the machine).
bool MenusAreLocked();

// In locked menus, an item that would start the command interpreter (parameters "*", the
// program COMSPEC names, the menus' COMMAND.COM) is refused with a message box: true when it
// was. Batch files, and everything else the administrator put in the menus, run as written.
bool LockedRefusesItem(const common::String255& program, std::string_view parameters);

}  // namespace shell
