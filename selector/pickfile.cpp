// Writing PICKFILE.OP: a temporary file beside it, renamed over it, so that the shell reads the
// old answer or the new one and never part of one.
#include "selector/pickfile.h"

#include <string>

#include "dos/dos.h"

int WritePickFile(std::string_view result) {
    std::string line(result);
    line += "\r\n";
    return pc::ReplaceTextFile(kPickFileName, line.data(), line.size());
}
