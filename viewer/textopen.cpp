// Opening the viewer's file, and the line that says why it cannot be read.
#include "viewer/textopen.h"

#include "dos/dos.h"
#include "program/program.h"

namespace viewer {

// Opens the file to view and takes its size, trying the host path first and the DOS path only when
// that finds no file. Any failure stops the program with one line, which CannotReadLine picks from
// the error and the file's attributes.
std::string CannotReadLine(std::string_view name, int error, uint8_t kind) {
    std::string line(name);
    if (error == pc::kErrFileNotFound || error == pc::kErrPathNotFound)
        return line + ": No such file or directory";
    // Attributes are looked at before the access error: a directory that refuses to open would
    // otherwise be reported as a matter of permission.
    if (kind & pc::kAttrDirectory) return line + ": Is a directory";
    if (kind & pc::kAttrSystem) return line + ": Not a regular file";
    if (error == pc::kErrAccessDenied) return line + ": Permission denied";
    return line + ": Cannot be read (DOS error " + std::to_string(error) + ")";
}

void OpenViewerFile(std::string_view hostName, std::string_view dosName, int& handle, uint64_t& size) {
    std::string host(hostName), dos(dosName);
    uint8_t kind = 0;
    int error = pc::FileOpenHost(host.c_str(), handle, kind);
    if (error == pc::kErrFileNotFound || error == pc::kErrPathNotFound) {
        error = pc::FileOpen(dos.c_str(), pc::OpenMode::Read, handle);
        uint8_t attr = 0;
        if (error == pc::kErrAccessDenied && pc::GetFileAttr(dos.c_str(), attr) == pc::kErrNone) kind = attr;
    }
    if (error == pc::kErrNone) error = pc::FileSize(handle, size);
    if (error != pc::kErrNone) pc::StopWithLine(error, CannotReadLine(hostName, error, kind));
}

}  // namespace viewer
