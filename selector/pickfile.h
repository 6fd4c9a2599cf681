// PICKFILE.OP: the selector's answer, exactly one line (the result and CR LF), replaced whole so
// that a reader never sees half an answer.
#pragma once

#include <string>
#include <string_view>

namespace selector {

constexpr const char* kPickFileName = "PICKFILE.OP";

// The answer file in a directory ("C:\MENU" gives "C:\MENU\PICKFILE.OP").
std::string PickFileIn(std::string_view directory);

// Writes the answer into the current directory. A program's directory on this machine is often
// not the user's to write (C:\USR\BIN): when access is denied there, the answer goes to the home
// directory instead, where the shell looks for it too. Returns the DOS error number, 0 on success.
[[nodiscard]] int WritePickFile(std::string_view result, std::string_view home);

}  // namespace selector
