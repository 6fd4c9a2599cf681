// The menu directory: the one directory that is current while the shell runs. It holds the menu
// files (which the user edits, so they are the user's own copies), the help files and the
// programs under the names the shell runs them by.
#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fstream>

#include "launcher/launcher.h"

namespace tavrun {
namespace {

constexpr const char* kPrograms[] = {"TAVREN", "TAVREN.OV3", "TAVREN.OV4", "TAVGEN"};

bool Exists(const std::string& path) {
    struct stat st;
    return lstat(path.c_str(), &st) == 0;
}

bool IsLink(const std::string& path) {
    struct stat st;
    return lstat(path.c_str(), &st) == 0 && S_ISLNK(st.st_mode);
}

std::string Parent(const std::string& path) {
    size_t slash = path.find_last_of('/');
    if (slash == std::string::npos) return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

std::string SelfDirectory() {
    char path[4096];
    ssize_t n = readlink("/proc/self/exe", path, sizeof path - 1);
    if (n <= 0) return ".";
    path[n] = '\0';
    return Parent(path);
}

bool MakeDirectories(const std::string& dir) {
    if (dir.empty() || Exists(dir)) return true;
    if (!MakeDirectories(Parent(dir))) return false;
    return mkdir(dir.c_str(), 0755) == 0 || errno == EEXIST;
}

// A copy that is there whole or not at all: written beside its place, then renamed into it.
bool CopyFile(const std::string& from, const std::string& to) {
    std::ifstream in(from, std::ios::binary);
    if (!in) return false;
    std::string temporary = to + ".XXXXXX";
    int fd = mkstemp(temporary.data());
    if (fd < 0) return false;
    close(fd);
    bool ok;
    {
        std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
        out << in.rdbuf();
        out.flush();
        ok = bool(out);
    }
    ok = ok && chmod(temporary.c_str(), 0644) == 0 && rename(temporary.c_str(), to.c_str()) == 0;
    if (!ok) unlink(temporary.c_str());
    return ok;
}

// A link we made is replaced when it points elsewhere (a newer build or installation); a file
// the user put there is left alone.
bool LinkInto(const std::string& target, const std::string& link) {
    if (Exists(link)) {
        if (!IsLink(link)) return true;
        char now[4096];
        ssize_t n = readlink(link.c_str(), now, sizeof now - 1);
        if (n > 0 && std::string(now, size_t(n)) == target) return true;
        unlink(link.c_str());
    }
    return symlink(target.c_str(), link.c_str()) == 0;
}

bool EndsWith(const std::string& s, std::string_view tail) {
    return s.size() >= tail.size() && s.compare(s.size() - tail.size(), tail.size(), tail) == 0;
}

}  // namespace

std::string DefaultMenuDirectory() {
    const char* data = std::getenv("XDG_DATA_HOME");
    if (data && data[0] == '/') return std::string(data) + "/tavren";
    const char* home = std::getenv("HOME");
    if (!home || !*home) return {};
    return std::string(home) + "/.local/share/tavren";
}

std::string ProgramDirectory() {
    std::string self = SelfDirectory();
    // The build tree keeps every program beside tavrun; an installation keeps them in libexec.
    for (const std::string& dir : {self, self + "/../libexec/tavren"}) {
        if (access((dir + "/TAVREN").c_str(), X_OK) == 0) return dir;
    }
    return {};
}

std::string DataDirectory() {
    std::string dir = SelfDirectory() + "/../share/tavren";
    return Exists(dir + "/TAVREN.TMU") ? dir : std::string();
}

bool PrepareMenuDirectory(const std::string& dir, const std::string& programDir, const std::string& dataDir,
                          std::string& error) {
    if (!MakeDirectories(dir)) {
        error = "cannot create the menu directory " + dir + ": " + std::strerror(errno);
        return false;
    }
    bool firstUse = !Exists(dir + "/TAVREN.TMU");
    if (!dataDir.empty()) {
        if (DIR* d = opendir(dataDir.c_str())) {
            while (dirent* e = readdir(d)) {
                std::string name = e->d_name;
                if (name == "." || name == "..") continue;
                std::string from = dataDir + "/" + name;
                std::string to = dir + "/" + name;
                // Menus and the table become the user's own on first use. Help files are copied
                // like them, and also later when one is missing (a newer installation brought it)
                // or is a link an earlier installation made; a user's own help file stays.
                bool help = EndsWith(name, ".HLP");
                if (help && IsLink(to)) unlink(to.c_str());
                if ((firstUse || help) && !Exists(to)) CopyFile(from, to);
            }
            closedir(d);
        }
    }
    if (programDir.empty()) {
        error = "cannot find the programs (TAVREN) beside tavrun or in ../libexec/tavren";
        return false;
    }
    for (const char* name : kPrograms) {
        std::string from = programDir + "/" + name;
        if (access(from.c_str(), X_OK) != 0) continue;  // a program not built yet is missed quietly
        char real[4096];
        if (realpath(from.c_str(), real)) from = real;
        if (!LinkInto(from, dir + "/" + name)) {
            error = "cannot link " + std::string(name) + " into " + dir + ": " + std::strerror(errno);
            return false;
        }
    }
    if (!Exists(dir + "/TAVREN")) {
        error = "the menu directory " + dir + " holds no TAVREN program";
        return false;
    }
    return true;
}

}  // namespace tavrun
