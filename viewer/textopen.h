// The file the viewer was given, opened before anything is drawn: a name that cannot be read
// stops the program with one line that names it, and the screen stays as it was.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace viewer {

// The host path as typed (a Linux user's name for it), then the same argument as a DOS path (the
// menus name their help files so). Gives the handle and the file's size; does not return when
// neither can be read.
void OpenViewerFile(std::string_view hostName, std::string_view dosName, int& handle, uint64_t& size);

// The line for a name that cannot be read: "NAME: No such file or directory".
std::string CannotReadLine(std::string_view name, int error, uint8_t kind);

}  // namespace viewer
