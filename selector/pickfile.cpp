// Writing PICKFILE.OP.
#include "selector/pickfile.h"

#include <cstdio>
#include <string>

#include "platform/dos.h"
#include "selector/paths.h"

namespace {

constexpr int kTemporaryNames = 4096;

// A name in the directory of dosPath that names nothing yet.
int TemporaryBeside(const char* dosPath, std::string& temporary) {
    std::string directory(DirectoryPart(dosPath));
    for (int n = 0; n < kTemporaryNames; ++n) {
        char name[13];
        std::snprintf(name, sizeof name, "PICK%04X.TMP", unsigned(n));
        PathString candidate;
        if (!JoinPath(directory, name, candidate)) return pc::kErrPathNotFound;
        uint8_t attr = 0;
        int error = pc::GetFileAttr(candidate.CStr(), attr);
        if (error == pc::kErrFileNotFound) {
            temporary = candidate.Str();
            return pc::kErrNone;
        }
        if (error != pc::kErrNone) return error;
    }
    return pc::kErrTooManyFiles;
}

}  // namespace

int ReplaceFileWhole(const char* dosPath, const void* bytes, size_t size) {
    uint8_t attr = 0;
    int error = pc::GetFileAttr(dosPath, attr);
    if (error == pc::kErrNone && (attr & (pc::kAttrReadOnly | pc::kAttrDirectory)))
        return pc::kErrAccessDenied;
    if (error != pc::kErrNone && error != pc::kErrFileNotFound) return error;
    std::string temporary;
    error = TemporaryBeside(dosPath, temporary);
    if (error != pc::kErrNone) return error;
    int handle = -1;
    error = pc::FileOpen(temporary.c_str(), pc::OpenMode::Rewrite, handle);
    if (error != pc::kErrNone) return error;
    error = pc::FileWrite(handle, bytes, size);
    int closed = pc::FileClose(handle);
    if (error == pc::kErrNone) error = closed;
    if (error == pc::kErrNone) error = pc::FileRename(temporary.c_str(), dosPath);
    if (error != pc::kErrNone) pc::FileDelete(temporary.c_str());
    return error;
}

int WritePickFile(std::string_view result) {
    std::string line(result);
    line += "\r\n";
    return ReplaceFileWhole(kPickFileName, line.data(), line.size());
}
