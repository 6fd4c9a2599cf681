/*
 * Moves menu files between disk and memory through the DOS services. Reading reports its outcome
 * to the caller, while a failed write or creation removes the new empty menu, if there is one, and
 * then stops with a run-time error code.
 */
#include "editor/menuio.h"

#include <string>

#include "dos/dos.h"
#include "program/program.h"

namespace {

constexpr int kDiskWriteError = 101;     // the run time's code for a write that failed
constexpr int kMaxNumberedName = 99999;  // TAV99999.TMU is the longest 8.3 name of the form

// The run time reports a failed write as 101; other DOS errors (5, 3, ...) as themselves.
int RunTimeCode(int dosError) {
    return dosError == pc::kErrDiskFull || dosError == pc::kErrWriteFault ? kDiskWriteError : dosError;
}

// Closes the handle even after a failed write; the write's error, being the first, wins over the
// close's.
int WriteAll(int handle, std::string_view bytes) {
    int error = pc::FileWrite(handle, bytes.data(), bytes.size());
    int closed = pc::FileClose(handle);
    return error != pc::kErrNone ? error : closed;
}

}  // namespace

MenuRead ReadMenuFile(const char* dosPath, std::string& bytes) {
    bytes.clear();
    int handle = -1;
    if (pc::FileOpen(dosPath, pc::OpenMode::Read, handle) != pc::kErrNone) return MenuRead::NotOpened;
    MenuRead result = MenuRead::Read;
    char chunk[4096];
    for (;;) {
        size_t got = 0;
        if (pc::FileRead(handle, chunk, sizeof chunk, got) != pc::kErrNone) {
            result = MenuRead::Unusable;
            break;
        }
        if (got == 0) break;
        // Tested before appending, so `bytes` never grows past the limit and a file of exactly
        // kMaxMenuBytes is still accepted.
        if (bytes.size() + got > kMaxMenuBytes) {
            result = MenuRead::Unusable;
            break;
        }
        bytes.append(chunk, got);
    }
    pc::FileClose(handle);
    // Drops the part already read, so that the caller cannot take a truncated file for the menu.
    if (result != MenuRead::Read) bytes.clear();
    return result;
}

void WriteMenuFile(const char* dosPath, std::string_view bytes, std::string_view orphan) {
    int error = pc::ReplaceTextFile(dosPath, bytes.data(), bytes.size());
    if (error == pc::kErrNone) return;
    // Has to come before RunError, which does not return.
    if (!orphan.empty()) pc::FileDelete(std::string(orphan).c_str());
    pc::RunError(RunTimeCode(error));
}

String255 CreateEmptyMenu(std::string_view title) {
    for (int n = 1; n <= kMaxNumberedName; ++n) {
        std::string name = "TAV" + std::to_string(n) + ".TMU";
        int handle = -1;
        int error = pc::FileOpen(name.c_str(), pc::OpenMode::CreateNew, handle);
        // CreateNew fails on a name already in use, so an existing menu is left untouched and the
        // next number is tried.
        if (error == pc::kErrFileExists) continue;
        if (error != pc::kErrNone) pc::RunError(RunTimeCode(error));
        std::string text(title);
        text += "\r\n";
        error = WriteAll(handle, text);
        if (error != pc::kErrNone) {
            pc::FileDelete(name.c_str());
            pc::RunError(RunTimeCode(error));
        }
        return String255(name);
    }
    // Reached only when all 99999 names are taken.
    pc::RunError(pc::kErrAccessDenied);
}
