// An entry's command line (Exec): the escapes of a string value first, then the quoting of the
// command, then the field codes; and the look-up of its program on PATH. No shell ever sees it.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "desktop_internal.h"

namespace pc::desktop {
namespace {

// The words of the command with their quotes undone. Inside double quotes a backslash takes the
// next of " ` $ \ as it is; outside them it takes any next character. False when a quote does not
// close or the line ends in a lone backslash.
bool Words(std::string_view line, std::vector<std::string>& words) {
    words.clear();
    size_t i = 0;
    while (i < line.size()) {
        while (i < line.size() && (line[i] == ' ' || line[i] == '\t')) ++i;
        if (i >= line.size()) break;
        std::string word;
        bool quoted = false;
        for (; i < line.size(); ++i) {
            char c = line[i];
            if (!quoted && (c == ' ' || c == '\t')) break;
            if (c == '"') {
                quoted = !quoted;
                continue;
            }
            if (c == '\\') {
                if (i + 1 >= line.size()) return false;
                char next = line[i + 1];
                if (!quoted || next == '"' || next == '`' || next == '$' || next == '\\') {
                    word.push_back(next);
                    ++i;
                    continue;
                }
            }
            word.push_back(c);
        }
        if (quoted) return false;
        words.push_back(std::move(word));
    }
    return true;
}

// The field codes of one word: %% a per cent sign; the first of %f %F %u %U of the command the
// place of the picked file; every other code dropped. False when nothing is left of the word.
bool FieldCodes(const std::string& word, bool& fileTaken, DesktopArgument& out) {
    out = DesktopArgument();
    bool hadCode = false;
    for (size_t i = 0; i < word.size(); ++i) {
        if (word[i] != '%') {
            out.text.push_back(word[i]);
            continue;
        }
        hadCode = true;
        if (i + 1 >= word.size()) break;  // a lone % at the end is no code
        char code = word[++i];
        if (code == '%') {
            out.text.push_back('%');
        } else if ((code == 'f' || code == 'F' || code == 'u' || code == 'U') && !fileTaken) {
            fileTaken = true;
            out.takesFile = true;
            out.fileAt = out.text.size();
        }
    }
    return !hadCode || !out.text.empty() || out.takesFile;
}

bool Executable(const std::string& path) {
    struct stat st;
    return stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) &&
           faccessat(AT_FDCWD, path.c_str(), X_OK, AT_EACCESS) == 0;
}

}  // namespace

bool ParseExec(std::string_view raw, std::string& program, std::vector<DesktopArgument>& arguments) {
    program.clear();
    arguments.clear();
    std::string line;
    std::vector<std::string> words;
    if (!StringValue(raw, line) || !Words(line, words)) return false;
    bool fileTaken = false;
    for (const std::string& word : words) {
        DesktopArgument argument;
        if (!FieldCodes(word, fileTaken, argument)) continue;
        if (program.empty() && arguments.empty()) {
            // The program is the first word, and no place for a file.
            if (argument.takesFile || argument.text.empty()) return false;
            program = std::move(argument.text);
            continue;
        }
        arguments.push_back(std::move(argument));
    }
    return !program.empty();
}

std::string FindProgram(std::string_view name) {
    if (name.empty()) return {};
    std::string given(name);
    if (given.find('/') != std::string::npos)
        return given[0] == '/' && Executable(given) ? given : std::string();
    const char* path = std::getenv("PATH");
    std::string_view dirs = path ? path : "/usr/local/bin:/usr/bin:/bin";
    while (!dirs.empty()) {
        size_t colon = dirs.find(':');
        std::string_view dir = dirs.substr(0, colon);
        dirs = colon == std::string_view::npos ? std::string_view() : dirs.substr(colon + 1);
        // Only full paths: an empty or relative part would mean whatever directory is current.
        if (dir.empty() || dir[0] != '/') continue;
        std::string candidate(dir);
        if (candidate.back() != '/') candidate.push_back('/');
        candidate += given;
        if (Executable(candidate)) return candidate;
    }
    return {};
}

}  // namespace pc::desktop
