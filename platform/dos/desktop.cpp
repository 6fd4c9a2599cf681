// The desktop's application entries: the applications/ directories of the XDG data directories in
// their order, each entry by its desktop-file-id (its path below applications/, "/" as "-"), the
// first directory's entry of an id the one that counts, and the rules of which a menu shows.
#include <dirent.h>
#include <sys/stat.h>

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <map>
#include <set>
#include <string>
#include <unordered_set>
#include <utility>
#include <vector>

#include "desktop_internal.h"
#include "pc/trace.h"

namespace pc {
namespace {

// Sub-directories of applications/ deeper than this are not entered (ids of real entries go one
// or two deep); with the directories seen, no link can make the walk go round.
constexpr int kMaxDepth = 8;

std::vector<std::string> DataDirectories() {
    std::vector<std::string> dirs;
    const char* home = std::getenv("XDG_DATA_HOME");
    if (home && home[0] == '/') {
        dirs.emplace_back(home);
    } else if (const char* user = std::getenv("HOME"); user && user[0] == '/') {
        dirs.push_back(std::string(user) + "/.local/share");
    }
    const char* list = std::getenv("XDG_DATA_DIRS");
    std::string_view rest = list && *list ? list : "/usr/local/share/:/usr/share/";
    while (!rest.empty()) {
        size_t colon = rest.find(':');
        std::string_view dir = rest.substr(0, colon);
        rest = colon == std::string_view::npos ? std::string_view() : rest.substr(colon + 1);
        if (!dir.empty() && dir[0] == '/') dirs.emplace_back(dir);  // relative ones are not valid
    }
    for (std::string& dir : dirs)
        while (dir.size() > 1 && dir.back() == '/') dir.pop_back();
    return dirs;
}

bool EndsWithDesktop(const std::string& name) {
    return name.size() > 8 && name.compare(name.size() - 8, 8, ".desktop") == 0;
}

struct Walk {
    std::set<std::pair<dev_t, ino_t>> seenDirs;
    std::unordered_set<std::string> seenIds;
    std::vector<std::pair<std::string, std::string>> files;  // id, path: the entries that count
};

// The entries below one directory of applications/, their ids beginning with prefix.
void WalkDirectory(Walk& walk, const std::string& dir, const std::string& prefix, int depth) {
    struct stat st;
    if (depth > kMaxDepth || stat(dir.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) return;
    if (!walk.seenDirs.emplace(st.st_dev, st.st_ino).second) return;
    DIR* d = opendir(dir.c_str());
    if (!d) return;
    std::vector<std::pair<std::string, unsigned char>> names;
    while (dirent* e = readdir(d)) {
        if (e->d_name[0] == '.') continue;  // ".", "..", and the hidden files of editors and tools
        names.emplace_back(e->d_name, e->d_type);
    }
    closedir(d);
    std::sort(names.begin(), names.end());
    for (auto& [name, type] : names) {
        std::string path = dir + "/" + name;
        if (type == DT_LNK || type == DT_UNKNOWN) {
            // Followed: a link to an entry is that entry, one to a directory that directory. A
            // link that leads nowhere, or round, is passed over.
            if (stat(path.c_str(), &st) != 0) continue;
            type = S_ISDIR(st.st_mode) ? DT_DIR : S_ISREG(st.st_mode) ? DT_REG : DT_UNKNOWN;
        }
        if (type == DT_DIR) {
            WalkDirectory(walk, path, prefix + name + "-", depth + 1);  // a directory named x.desktop too
        } else if (type == DT_REG && EndsWithDesktop(name)) {
            std::string id = prefix + name;
            if (walk.seenIds.insert(id).second) walk.files.emplace_back(std::move(id), std::move(path));
        }
    }
}

std::vector<std::string> CurrentDesktops() {
    std::vector<std::string> desktops;
    const char* value = std::getenv("XDG_CURRENT_DESKTOP");
    std::string_view rest = value ? value : "";
    while (!rest.empty()) {
        size_t colon = rest.find(':');
        if (colon != 0) desktops.emplace_back(rest.substr(0, colon));
        rest = colon == std::string_view::npos ? std::string_view() : rest.substr(colon + 1);
    }
    return desktops;
}

// The real directory of a program and its own name; the real paths of directories remembered in
// `known` for the entries of one reading, many of whose programs share a directory.
std::string IdentityOf(const std::string& hostPath, std::map<std::string, std::string>* known) {
    size_t slash = hostPath.rfind('/');
    if (slash == std::string::npos) return hostPath;
    std::string dir = slash == 0 ? "/" : hostPath.substr(0, slash);
    std::string real;
    auto remembered = known ? known->find(dir) : std::map<std::string, std::string>::iterator();
    if (known && remembered != known->end()) {
        real = remembered->second;
    } else {
        char buffer[PATH_MAX];
        if (!realpath(dir.c_str(), buffer)) return hostPath;
        real = buffer;
        if (known) (*known)[dir] = real;
    }
    if (real != "/") real.push_back('/');
    return real + hostPath.substr(slash + 1);
}

bool Meets(const std::vector<std::string>& listed, const std::vector<std::string>& desktops) {
    for (const std::string& d : desktops)
        if (std::find(listed.begin(), listed.end(), d) != listed.end()) return true;
    return false;
}

}  // namespace

bool DisplayPresent() {
    for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY"}) {
        const char* value = std::getenv(name);
        if (value && *value) return true;
    }
    return false;
}

std::vector<DesktopApp> DesktopApplications() {
    Walk walk;
    for (const std::string& dir : DataDirectories()) WalkDirectory(walk, dir + "/applications", "", 0);
    std::vector<std::string> desktops = CurrentDesktops();
    bool display = DisplayPresent();
    std::vector<DesktopApp> apps;
    std::map<std::string, std::string> realDirs;
    for (auto& [id, path] : walk.files) {
        DesktopApp app;
        desktop::MenuRules rules;
        std::string reason;
        bool ok = desktop::ReadApp(path, app, rules, reason);
        if (ok) {
            app.id = id;
            reason = rules.hidden      ? "Hidden"
                     : rules.noDisplay ? "NoDisplay"
                     : rules.hasOnlyShowIn && !Meets(rules.onlyShowIn, desktops)
                         ? "not for this desktop (OnlyShowIn)"
                     : Meets(rules.notShowIn, desktops) ? "not for this desktop (NotShowIn)"
                     : !app.terminal && !display        ? "for a display, and there is none"
                                                        : "";
            ok = reason.empty();
        }
        if (TraceOn()) TraceLine("desktop entry %s: %s", path.c_str(), ok ? "offered" : reason.c_str());
        if (!ok) continue;
        app.identity = IdentityOf(app.program, &realDirs);
        apps.push_back(std::move(app));
    }
    std::sort(apps.begin(), apps.end(), [](const DesktopApp& a, const DesktopApp& b) { return a.id < b.id; });
    return apps;
}

bool ReadDesktopEntry(const std::string& hostPath, DesktopApp& app, std::string& reason) {
    desktop::MenuRules rules;
    return desktop::ReadApp(hostPath, app, rules, reason);
}

std::string ProgramIdentity(const std::string& hostPath) {
    return IdentityOf(hostPath, nullptr);
}

}  // namespace pc
