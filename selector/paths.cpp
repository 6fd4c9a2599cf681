// Path operations of the file selector over the DOS current directories.
#include "selector/paths.h"

#include <string>

#include "common/fields.h"
#include "dos/dos.h"
#include "program/program.h"

namespace selector {

namespace {

constexpr size_t kFilePartMax = 13;

bool IsDriveLetter(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

}  // namespace

std::string_view FilePart(std::string_view path) {
    size_t cut = path.find_last_of(":\\");
    return cut == std::string_view::npos ? path : path.substr(cut + 1);
}

std::string_view DirectoryPart(std::string_view path) {
    size_t cut = path.find_last_of(":\\");
    if (cut == std::string_view::npos) return {};
    // A delimiter in first place is settled here, because the next test reads path[cut - 1] and
    // needs a character before the cut.
    if (cut == 0) return path.substr(0, 1);
    if (path[cut] == '\\' && path[cut - 1] != ':') return path.substr(0, cut);
    return path.substr(0, cut + 1);
}

bool EndsInDelimiter(std::string_view path) {
    return path.empty() || path.back() == ':' || path.back() == '\\';
}

bool JoinPath(std::string_view directory, std::string_view name, PathString& out) {
    bool separator = !EndsInDelimiter(directory);
    // The length is tested before anything is built: 250 characters, a backslash and a name of 4
    // make 255 and fit, while a name of 5 fails and leaves out as it was.
    if (directory.size() + (separator ? 1 : 0) + name.size() > PathString::MaxLength()) return false;
    PathString joined(directory);
    if (separator) joined += '\\';
    joined += name;
    out = joined;
    return true;
}

void UpperCase(PathString& text) {
    for (size_t i = 0; i < text.Length(); ++i) text.Set(i, char(common::UpperCp437(uint8_t(text[i]))));
}

PathString FullDirectoryPath(std::string_view directory) {
    const std::string start = pc::GetCurrentDir();
    const bool namesDrive = directory.size() >= 2 && directory[1] == ':' && IsDriveLetter(directory[0]);
    const std::string named = namesDrive ? pc::GetCurrentDir(directory[0]) : std::string();
    PathString full(directory);
    const std::string path(directory);
    if (pc::ChangeDir(path.c_str()) == pc::kErrNone) {
        const std::string now = pc::GetCurrentDir();
        if (now.size() <= PathString::MaxLength()) full = now;
        // Back where the program was (a change that failed changed nothing). A directory that was
        // current a moment ago and is gone now is the run-time error stop: the answer would
        // otherwise be written where no one looks for it.
        auto changeBack = [](const std::string& dir) {
            int error = pc::ChangeDir(dir.c_str());
            if (error != pc::kErrNone) pc::RunError(error);
        };
        if (namesDrive) changeBack(named);
        changeBack(start);
    }
    return full;
}

bool FullFilePath(std::string_view path, PathString& out) {
    PathString directory = FullDirectoryPath(DirectoryPart(path));
    return JoinPath(directory.View(), FilePart(path).substr(0, kFilePartMax), out);
}

}  // namespace selector
