// The system file: what the administrator sets for everybody (or for the members of one group),
// read before anything the user sets, and the one place that decides what a run goes by when
// the file, the options, TAVPC and the environment meet. The user can undo nothing the file sets.
//
// A file that cannot be understood stops tavrun: a typo ("lock = yes") that unlocked the menus
// without a word would be worse than a login that refuses with the line that says why.
#include <grp.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <sstream>
#include <vector>

#include "launcher/hostfiles.h"
#include "launcher/launcher.h"

namespace tavrun {
namespace {

std::string Trim(std::string_view text) {
    size_t begin = text.find_first_not_of(" \t\r");
    if (begin == std::string_view::npos) return {};
    size_t end = text.find_last_not_of(" \t\r");
    return std::string(text.substr(begin, end - begin + 1));
}

bool YesNo(const std::string& value, bool& out) {
    if (value == "yes" || value == "true" || value == "on") {
        out = true;
        return true;
    }
    if (value == "no" || value == "false" || value == "off") {
        out = false;
        return true;
    }
    return false;
}

// Whether this process, or the user in the group database, belongs to the group. Either counts:
// a user cannot leave a group by starting without it.
bool Member(gid_t gid) {
    if (getegid() == gid || getgid() == gid) return true;
    int count = getgroups(0, nullptr);
    if (count > 0) {
        std::vector<gid_t> groups(static_cast<size_t>(count));
        count = getgroups(count, groups.data());
        for (int i = 0; i < count; ++i)
            if (groups[size_t(i)] == gid) return true;
    }
    const passwd* user = getpwuid(getuid());
    if (!user) return false;
    if (user->pw_gid == gid) return true;
    int n = 64;
    std::vector<gid_t> listed(static_cast<size_t>(n));
    if (getgrouplist(user->pw_name, user->pw_gid, listed.data(), &n) < 0) {
        listed.resize(static_cast<size_t>(n));
        if (getgrouplist(user->pw_name, user->pw_gid, listed.data(), &n) < 0) return false;
    }
    for (int i = 0; i < n; ++i)
        if (listed[size_t(i)] == gid) return true;
    return false;
}

}  // namespace

std::string SystemFilePath() {
    return SystemFilePathFor(SelfDirectory());
}

std::string SystemFilePathFor(const std::string& programDirectory) {
    // The installation's prefix is the folder above tavrun's own: PREFIX/etc/tavren, except for
    // the system's prefix /usr, whose configuration lives in /etc. An installation unpacked into
    // a scratch root (ROOT/usr/bin/tavrun) reads ROOT/etc.
    std::string prefix = ParentDirectory(programDirectory);
    if (prefix == "/") prefix.clear();
    std::string sysconf = prefix.size() >= 4 && prefix.compare(prefix.size() - 4, 4, "/usr") == 0
                              ? prefix.substr(0, prefix.size() - 4) + "/etc"
                              : prefix + "/etc";
    return sysconf + "/tavren/tavrun.conf";
}

bool ParseSystemFile(std::string_view text, SystemSettings& settings, std::string& error) {
    settings = SystemSettings();
    std::istringstream in{std::string(text)};
    int number = 0;
    for (std::string line; std::getline(in, line);) {
        ++number;
        std::string content = Trim(line);
        if (content.empty() || content[0] == '#') continue;
        auto bad = [&](const std::string& why) {
            error = "line " + std::to_string(number) + ": " + why;
            return false;
        };
        size_t equals = content.find('=');
        if (equals == std::string::npos) return bad("expected NAME = VALUE");
        std::string name = Trim(std::string_view(content).substr(0, equals));
        std::string value = Trim(std::string_view(content).substr(equals + 1));
        if (name == "menus") {
            if (value.empty() || value[0] != '/') return bad("menus takes an absolute directory");
            settings.menus = value;
        } else if (name == "locked") {
            if (!YesNo(value, settings.locked)) return bad("locked takes yes or no");
        } else if (name == "locked-group") {
            if (value.empty()) return bad("locked-group takes a group name");
            settings.lockedGroup = value;
        } else if (name == "resume") {
            bool on = false;
            if (!YesNo(value, on)) return bad("resume takes yes or no");
            settings.resume = on ? 1 : 0;
        } else {
            return bad("unknown setting '" + name + "' (menus, locked, locked-group, resume)");
        }
    }
    return true;
}

bool ReadSystemFile(const std::string& path, SystemSettings& settings, std::string& error) {
    settings = SystemSettings();
    FILE* file = std::fopen(path.c_str(), "rb");
    if (!file) {
        if (errno == ENOENT) return true;  // nothing set
        error = path + ": " + std::strerror(errno);
        return false;
    }
    std::string text;
    char chunk[4096];
    size_t got;
    while ((got = std::fread(chunk, 1, sizeof chunk, file)) > 0) text.append(chunk, got);
    bool failed = std::ferror(file) != 0;
    std::fclose(file);
    if (failed) {
        error = path + ": cannot be read";
        return false;
    }
    if (!ParseSystemFile(text, settings, error)) {
        error = path + ": " + error;
        return false;
    }
    if (!settings.lockedGroup.empty()) {
        const group* g = getgrnam(settings.lockedGroup.c_str());
        if (!g) {
            error = path + ": locked-group " + settings.lockedGroup + ": no such group";
            return false;
        }
        settings.applies = Member(g->gr_gid);
    }
    return true;
}

bool ResolveRunSettings(const Options& options, const SystemSettings& system, const std::string& defaultMenus,
                        RunSettings& run, std::string& error) {
    run = RunSettings();
    bool admin = system.applies;
    run.locked = admin && system.locked;
    run.systemMenus = admin && !system.menus.empty();
    // Locked menus are never the user's own copies: whatever the user could write there (a
    // generated menu, a hand-written item) would be a way out. Without a directory of the
    // administrator's, everybody gets the installed defaults as they are.
    if (run.systemMenus) {
        run.menus = system.menus;
    } else if (run.locked) {
        run.menus = DataDirectory();
        run.systemMenus = true;
        if (run.menus.empty()) {
            error = "the menus are locked, but there is no menu directory: set menus = DIR in " +
                    SystemFilePath();
            return false;
        }
    } else {
        run.menus = options.menus.empty() ? defaultMenus : options.menus;
        run.menusNamed = !options.menus.empty();
    }
    run.settings = options.settings;
    if (run.locked) run.settings.drives = {};
    run.userSettings = !run.locked;  // TAVPC from the environment
    run.resume = admin && system.resume >= 0 ? system.resume == 1 : options.settings.resume;
    run.resumeFixed = admin && system.resume >= 0;
    if (run.menus.empty()) {
        error = "no menu directory: HOME is not set; name one with --menus DIR";
        return false;
    }
    return true;
}

}  // namespace tavrun
