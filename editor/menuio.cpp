#include "editor/menuio.h"

#include <string>

namespace editor {

namespace {

constexpr int kMaxNumberedName = 99999;  // TAV99999.TMU is the longest 8.3 name of the form

// Closes the handle even after a failed write; the write's error, being the first, wins over the
// close's.
int WriteAll(int handle, std::string_view bytes) {
    int error = pc::FileWrite(handle, bytes.data(), bytes.size());
    int closed = pc::FileClose(handle);
    return error != pc::kErrNone ? error : closed;
}

}  // namespace

MenuRead ReadMenuFile(const char* dosPath, std::string& bytes, pc::FileStamp& stamp) {
    bytes.clear();
    if (pc::GetFileStamp(dosPath, stamp) != pc::kErrNone) stamp = pc::FileStamp();
    int handle = -1;
    int error = pc::FileOpen(dosPath, pc::OpenMode::Read, handle);
    // A file that is there but cannot be read would be replaced by what the command makes of
    // nothing: it is as unusable as one that cannot be read to its end.
    if (error == pc::kErrFileNotFound || error == pc::kErrPathNotFound) return MenuRead::NotOpened;
    if (error != pc::kErrNone) return MenuRead::Unusable;
    MenuRead result = MenuRead::Read;
    char chunk[4096];
    for (;;) {
        size_t got = 0;
        if (pc::FileRead(handle, chunk, sizeof chunk, got) != pc::kErrNone) {
            result = MenuRead::Unusable;
            break;
        }
        if (got == 0) break;
        if (bytes.size() + got > kMaxMenuBytes) {
            result = MenuRead::Unusable;
            break;
        }
        bytes.append(chunk, got);
    }
    pc::FileCloseRead(handle);
    if (result != MenuRead::Read) bytes.clear();
    return result;
}

int WriteMenuFile(const char* dosPath, std::string_view bytes, const pc::FileStamp& stamp) {
    return pc::ReplaceTextFile(dosPath, bytes.data(), bytes.size(), &stamp);
}

int CreateEmptyMenu(std::string_view title, common::String255& name) {
    for (int n = 1; n <= kMaxNumberedName; ++n) {
        std::string candidate = "TAV" + std::to_string(n) + ".TMU";
        int handle = -1;
        int error = pc::FileOpen(candidate.c_str(), pc::OpenMode::CreateNew, handle);
        if (error == pc::kErrFileExists) continue;
        if (error != pc::kErrNone) return error;
        std::string text(title);
        text += "\r\n";
        error = WriteAll(handle, text);
        if (error != pc::kErrNone) {
            DiscardNewMenu(candidate.c_str());
            return error;
        }
        name = candidate;
        return pc::kErrNone;
    }
    return pc::kErrCannotMake;
}

void DiscardNewMenu(const char* name) {
    static_cast<void>(pc::FileDelete(name));
}

}  // namespace editor
