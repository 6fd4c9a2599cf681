// PICKFILE.OP: the selector's answer, exactly one line (the result and CR LF) in the current
// directory, replaced whole so that a reader never sees half an answer.
#pragma once

#include <cstddef>
#include <string_view>

constexpr const char* kPickFileName = "PICKFILE.OP";

// Writes the answer; returns the DOS error number, 0 on success.
int WritePickFile(std::string_view result);

// Replaces a file whole or not at all: a new file beside it, renamed over it. A read-only file
// or a directory of that name is refused (access denied).
int ReplaceFileWhole(const char* dosPath, const void* bytes, size_t size);
