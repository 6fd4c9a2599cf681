// PICKFILE.OP: the selector's answer, exactly one line (the result and CR LF) in the current
// directory, replaced whole so that a reader never sees half an answer.
#pragma once

#include <string_view>

constexpr const char* kPickFileName = "PICKFILE.OP";

// Writes the answer; returns the DOS error number, 0 on success.
int WritePickFile(std::string_view result);
