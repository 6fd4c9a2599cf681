// Writing PICKFILE.OP: a temporary file beside it, renamed over it, so that the shell reads the
// old answer or the new one and never part of one.
#include "selector/pickfile.h"

#include <string>

#include "dos/dos.h"

namespace selector {

std::string PickFileIn(std::string_view directory) {
    std::string path(directory);
    if (!path.empty() && path.back() != '\\') path += '\\';
    return path + kPickFileName;
}

int WritePickFile(std::string_view result, std::string_view home) {
    std::string line(result);
    line += "\r\n";
    int error = pc::ReplaceTextFile(kPickFileName, line.data(), line.size());
    if (error != pc::kErrAccessDenied || home.empty()) return error;
    std::string there = PickFileIn(home);
    if (pc::FullDosPath(there.c_str()) == pc::FullDosPath(kPickFileName)) return error;
    return pc::ReplaceTextFile(there.c_str(), line.data(), line.size()) == pc::kErrNone ? 0 : error;
}

}  // namespace selector
