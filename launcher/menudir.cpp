// The menu directory: the one directory that is current while the shell runs. It holds the menu
// files (which the user edits, so they are the user's own copies), the help files and the
// programs under the names the shell runs them by.
#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "launcher/hostfiles.h"
#include "launcher/launcher.h"

namespace tavrun {
namespace {

bool MakeDirectories(const std::string& dir) {
    if (dir.empty() || PathExists(dir)) return true;
    if (!MakeDirectories(ParentDirectory(dir))) return false;
    return mkdir(dir.c_str(), 0755) == 0 || errno == EEXIST;
}

// The directory, made as its kind allows. False with a one-line reason.
bool MakeMenuDirectory(const std::string& dir, MenuDirectoryKind kind, std::string& error) {
    if (IsDirectory(dir)) return true;
    if (PathExists(dir)) {
        error = "the menu directory " + dir + " is not a directory";
        return false;
    }
    bool made = false;
    switch (kind) {
        case MenuDirectoryKind::Default:
            made = MakeDirectories(dir);
            break;
        case MenuDirectoryKind::Named:
            // A typo in --menus must not leave a tree of new folders behind: only the last one
            // is made. The line names what is missing once, so that it fits a terminal's row.
            if (std::string parent = ParentDirectory(dir); !IsDirectory(parent)) {
                error = PathExists(parent) ? "--menus: " + parent + " is not a directory"
                                           : "--menus: no such directory " + parent;
                return false;
            }
            made = mkdir(dir.c_str(), 0755) == 0 || errno == EEXIST;
            break;
        case MenuDirectoryKind::System:
            error = "the menu directory " + dir + " is not there";
            return false;
    }
    if (!made) error = "cannot create the menu directory " + dir + ": " + std::strerror(errno);
    return made;
}

// Whether the entry already runs the program: a link to it, or a copy the administrator put
// there, whichever way it was made.
bool Reaches(const std::string& entry, const std::string& program) {
    std::string real = RealPath(entry);
    return !real.empty() && (real == program || access(entry.c_str(), X_OK) == 0);
}

// A link we made is replaced when it points elsewhere (a newer build or installation); a file
// the user put there is left alone. 0, or the errno of a link that could not be made.
int LinkInto(const std::string& target, const std::string& link) {
    if (PathExists(link)) {
        if (!IsSymlink(link)) return 0;
        if (RealPath(link) == target) return 0;
        if (unlink(link.c_str()) != 0) return errno;
    }
    return symlink(target.c_str(), link.c_str()) == 0 ? 0 : errno;
}

}  // namespace

std::string SelfDirectory() {
    char path[4096];
    ssize_t n = readlink("/proc/self/exe", path, sizeof path - 1);
    if (n <= 0) return ".";
    path[n] = '\0';
    return ParentDirectory(path);
}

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
    return PathExists(dir + "/TAVREN.TMU") ? RealPath(dir) : std::string();
}

bool PrepareMenuDirectory(const std::string& dir, const std::string& programDir, const std::string& dataDir,
                          std::string& error, MenuDirectoryKind kind) {
    if (!MakeMenuDirectory(dir, kind, error)) return false;
    if (kind != MenuDirectoryKind::System && !dataDir.empty() && RealPath(dir) != RealPath(dataDir))
        FollowDefaults(dir, dataDir);
    if (programDir.empty()) {
        error = "cannot find the programs (TAVREN) beside tavrun or in ../libexec/tavren";
        return false;
    }
    std::string missing;
    int why = 0;
    for (const char* name : kMenuPrograms) {
        std::string from = programDir + "/" + name;
        if (access(from.c_str(), X_OK) != 0) continue;  // a program not built yet is missed quietly
        from = RealPath(from);
        std::string entry = dir + "/" + name;
        int failed = LinkInto(from, entry);
        if (failed == 0 || (kind == MenuDirectoryKind::System && Reaches(entry, from))) continue;
        if (kind != MenuDirectoryKind::System) {
            error = "cannot link " + std::string(name) + " into " + dir + ": " + std::strerror(failed);
            return false;
        }
        missing += (missing.empty() ? "" : " ") + std::string(name);
        why = failed;
    }
    if (!missing.empty()) {
        // Everybody's directory is the administrator's to set up; say what to do.
        error = "the menu directory " + dir + " lacks " + missing + " and tavrun cannot link " +
                (missing.find(' ') == std::string::npos ? "it" : "them") + " in (" + std::strerror(why) +
                "): ln -s " + RealPath(programDir) + "/* " + dir + "/";
        return false;
    }
    if (!PathExists(dir + "/TAVREN")) {
        error = "the menu directory " + dir + " holds no TAVREN program";
        return false;
    }
    return true;
}

}  // namespace tavrun
