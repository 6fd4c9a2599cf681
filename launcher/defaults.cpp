// The user's copies of the installed default files. The menus are the user's own (they edit
// them), yet an installation that brings better defaults must reach a user who never touched
// them. So the launcher notes what it wrote into the menu directory (a fingerprint per file):
// a copy that still matches its note was never changed and follows the installed file; one that
// differs is the user's and stays as it is.
#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>

#include "dos/dos.h"
#include "launcher/hostfiles.h"
#include "launcher/launcher.h"

namespace tavrun {
namespace {

bool IsRegular(const std::string& path) {
    struct stat st;
    return stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

bool ReadWhole(const std::string& path, std::string& text) {
    FILE* file = std::fopen(path.c_str(), "rb");
    if (!file) return false;
    text.clear();
    char chunk[4096];
    size_t got;
    while ((got = std::fread(chunk, 1, sizeof chunk, file)) > 0) text.append(chunk, got);
    bool ok = std::ferror(file) == 0;
    std::fclose(file);
    return ok;
}

// A file that is there whole or not at all: written beside its place, then renamed into it.
bool WriteWhole(const std::string& path, const std::string& text) {
    std::string temporary = path + ".XXXXXX";
    int fd = mkstemp(temporary.data());
    if (fd < 0) return false;
    bool ok = true;
    for (size_t done = 0; ok && done < text.size();) {
        ssize_t n = write(fd, text.data() + done, text.size() - done);
        if (n > 0)
            done += size_t(n);
        else
            ok = false;
    }
    ok = close(fd) == 0 && ok;
    ok = ok && chmod(temporary.c_str(), 0644) == 0 && rename(temporary.c_str(), path.c_str()) == 0;
    if (!ok) unlink(temporary.c_str());
    return ok;
}

// FNV-1a, 64 bits: enough to tell an edited copy from the one we wrote.
std::string Fingerprint(const std::string& text) {
    uint64_t hash = 0xcbf29ce484222325ull;
    for (unsigned char c : text) {
        hash ^= c;
        hash *= 0x100000001b3ull;
    }
    char hex[17];
    std::snprintf(hex, sizeof hex, "%016llx", static_cast<unsigned long long>(hash));
    return hex;
}

using Note = std::map<std::string, std::string>;  // file name -> fingerprint of what we wrote

Note ReadNote(const std::string& path) {
    Note note;
    std::string text;
    if (!ReadWhole(path, text)) return note;
    size_t pos = 0;
    while (pos < text.size()) {
        size_t end = text.find('\n', pos);
        if (end == std::string::npos) end = text.size();
        std::string line = text.substr(pos, end - pos);
        pos = end + 1;
        size_t blank = line.find(' ');
        if (blank == 16 && blank + 1 < line.size()) note[line.substr(blank + 1)] = line.substr(0, blank);
    }
    return note;
}

std::string NoteText(const Note& note) {
    std::string text;
    for (const auto& [name, fingerprint] : note) text += fingerprint + " " + name + "\n";
    return text;
}

bool EndsWith(const std::string& s, std::string_view tail) {
    if (s.size() < tail.size()) return false;
    for (size_t i = 0; i < tail.size(); ++i) {
        char a = s[s.size() - tail.size() + i];
        if (a >= 'a' && a <= 'z') a = char(a - 'a' + 'A');
        if (a != tail[i]) return false;
    }
    return true;
}

bool IsProgramName(const std::string& name) {
    for (const char* program : kMenuPrograms)
        if (name == program) return true;
    return false;
}

// Field n (from 1) of an item line.
std::string_view Field(std::string_view line, int n) {
    for (int i = 1; i < n; ++i) {
        size_t bar = line.find('|');
        if (bar == std::string_view::npos) return {};
        line.remove_prefix(bar + 1);
    }
    return line.substr(0, line.find('|'));
}

// Whether the item's program is a full DOS path ("Z:\USR\BIN\CAL") that names nothing, looked
// up as the shell looks it up (without an extension: .EXE, .COM, then .BAT).
bool ProgramMissing(std::string_view line) {
    std::string command(Field(line, 3));
    while (!command.empty() && (command.back() == '\r' || command.back() == ' ')) command.pop_back();
    bool full = command.size() > 3 && command[1] == ':' && command[2] == '\\' &&
                ((command[0] >= 'A' && command[0] <= 'Z') || (command[0] >= 'a' && command[0] <= 'z'));
    if (!full) return false;
    size_t name = command.find_last_of('\\');
    bool hasExtension = command.find('.', name) != std::string::npos;
    for (const char* extension : {"", ".EXE", ".COM", ".BAT"}) {
        if (hasExtension != (*extension == '\0')) continue;
        pc::SearchRec found;
        if (pc::FindFirst((command + extension).c_str(), pc::kAttrAny, found) == pc::kErrNone) return false;
    }
    return true;
}

}  // namespace

std::string OfferedItems(std::string_view menuText) {
    std::string out;
    size_t pos = 0;
    bool title = true;
    while (pos < menuText.size()) {
        size_t end = menuText.find('\n', pos);
        end = end == std::string_view::npos ? menuText.size() : end + 1;
        std::string_view line = menuText.substr(pos, end - pos);
        pos = end;
        if (!title && ProgramMissing(line)) continue;
        title = false;
        out += line;
    }
    return out;
}

void FollowDefaults(const std::string& dir, const std::string& dataDir) {
    DIR* d = opendir(dataDir.c_str());
    if (!d) return;
    std::string notePath = dir + "/" + kDefaultsNote;
    Note note = ReadNote(notePath);
    Note before = note;
    // Only a directory filled from the defaults (its first use, or noted since) follows them; in
    // a directory of the user's own making (--menus with menus of theirs, or one from before the
    // note) only missing help files arrive.
    bool follows = !PathExists(dir + "/TAVREN.TMU") || PathExists(notePath);
    while (dirent* e = readdir(d)) {
        std::string name = e->d_name;
        std::string from = dataDir + "/" + name;
        // The program links of an installation's data are linked anew, never copied.
        if (name[0] == '.' || IsProgramName(name) || !IsRegular(from)) continue;
        std::string installed;
        if (!ReadWhole(from, installed)) continue;
        std::string wanted = EndsWith(name, ".TMU") ? OfferedItems(installed) : installed;
        std::string to = dir + "/" + name;
        bool help = EndsWith(name, ".HLP");
        if (!follows && !help) continue;
        auto noted = note.find(name);
        std::string fingerprint = Fingerprint(wanted);
        // A link an earlier installation made becomes a copy.
        bool link = IsSymlink(to) && unlink(to.c_str()) == 0;
        if (!PathExists(to)) {
            // New to this installation (or a directory's first use). A menu the user deleted
            // stays deleted; a help file is the system's and comes back.
            bool bring = link || noted == note.end() || help;
            if (bring && WriteWhole(to, wanted)) note[name] = fingerprint;
            continue;
        }
        std::string copy;
        if (!follows || !ReadWhole(to, copy)) continue;
        std::string now = Fingerprint(copy);
        if (now == fingerprint) {
            note[name] = fingerprint;  // as installed (a copy from before the note, too)
        } else if (noted != note.end() && noted->second == now && WriteWhole(to, wanted)) {
            note[name] = fingerprint;  // never changed by the user: follows the installation
        }
    }
    closedir(d);
    if (follows && note != before) WriteWhole(notePath, NoteText(note));
}

}  // namespace tavrun
