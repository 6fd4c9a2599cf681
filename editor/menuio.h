// Reading and writing menu files for the editor: the file read whole with the stamp it had,
// replaced whole or not at all and only while it is still the file that was read, and new empty
// menus under names no other program can take at the same time. Failures are DOS errors for the
// caller to report; none ends the program.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "common/shortstr.h"
#include "dos/dos.h"

namespace editor {

enum class MenuRead {
    Read,       // `bytes` holds the file
    NotOpened,  // missing: the command works on an empty menu
    Unusable,   // cannot be read (to its end), or too big to be a menu: it must not be rewritten
};
// Files larger than this are no menus that the editor could rewrite without harm.
constexpr size_t kMaxMenuBytes = 8u << 20;
// `stamp` is taken before the bytes are read: a change while they are read then shows too.
[[nodiscard]] MenuRead ReadMenuFile(const char* dosPath, std::string& bytes, pc::FileStamp& stamp);

// Replaces the file with `bytes` if it is still the file of `stamp`: 0, kErrChangedMeanwhile, or
// the DOS error that kept it from being written (the old file is then as it was).
[[nodiscard]] int WriteMenuFile(const char* dosPath, std::string_view bytes, const pc::FileStamp& stamp);

// The first free name of TAV1.TMU, TAV2.TMU, ... in the current directory, created exclusively
// with `title` (bytes as they go into the file) as its only line; `name` gets the bare name.
// Gives 0 or the DOS error; nothing is left behind on a failure.
[[nodiscard]] int CreateEmptyMenu(std::string_view title, common::String255& name);
// Removes a new menu that a failure made useless. The failure is what the user is told; a file
// that cannot be removed stays behind as an empty menu that no line names.
void DiscardNewMenu(const char* name);

}  // namespace editor
