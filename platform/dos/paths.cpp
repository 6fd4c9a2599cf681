// DOS paths and host paths: component by component through the DOS views, without regard to
// case; "." and ".." as on DOS (the parent of a DOS directory, whatever links led there).
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "dos_internal.h"
#include "pc/machine_state.h"
#include "pc/trace.h"

namespace pc {
namespace dosimpl {
namespace {

constexpr size_t kMaxDepth = 256;

bool IsSeparator(char c) {
    return c == '\\' || c == '/';
}

// Calls f(component) for every non-empty component between separators.
template <typename F>
bool ForEachComponent(std::string_view path, F&& f) {
    size_t i = 0;
    while (i < path.size()) {
        while (i < path.size() && IsSeparator(path[i])) ++i;
        size_t start = i;
        while (i < path.size() && !IsSeparator(path[i])) ++i;
        if (i > start && !f(path.substr(start, i - start),
                            i >= path.size() || path.find_first_not_of("\\/", i) == std::string_view::npos))
            return false;
    }
    return true;
}

// The directories along the last path resolved from a drive root (its last component too, when
// that is a directory), each with the view it was found in: a walk resolves paths that share all
// but their last components, and those need no new look-up (their views are checked as any cached
// view is). The views stay held here however deep the path, so that no depth of tree makes a
// resolution read its directories again.
struct ResolvedStep {
    std::string component;  // as asked for
    std::shared_ptr<const View> view;
    const ViewEntry* entry;  // what the component named in view: a directory
};
// Where the last absolute path's directory steps end: in its text, and in the host and DOS paths
// made of it. A path that begins with the same text takes those steps at once.
struct Mark {
    size_t textEnd, hostEnd, dosEnd;
};
struct PathsState {
    char drive = 0;
    std::string root;
    std::vector<ResolvedStep> steps;
    std::string text, host, dos;  // of the last absolute path resolved with every step remembered
    std::vector<Mark> marks;      // marks[i]: after the component of steps[i]
};
PathsState state;

struct Walker {
    Resolved& out;
    Freshness lastFreshness;
    size_t hostLength[kMaxDepth];
    size_t dosLength[kMaxDepth];
    size_t depth = 0;
    std::string upper, hostName;
    int error = kErrNone;

    // While true, state.steps[0 .. depth) are the components resolved so far.
    bool remembered = true;
    uint64_t now = NowUs();
    // The marks of this path's steps, as they are entered (text: the path asked for).
    const char* text = nullptr;
    Mark marks[kMaxDepth];
    size_t marked = 0;

    Walker(Resolved& resolved, Freshness freshness) : out(resolved), lastFreshness(freshness) {
        if (state.drive != out.drive || state.root != out.host) {
            state.steps.clear();
            state.drive = out.drive;
            state.root = out.host;
        }
    }

    // The view of the directory at this depth: the one remembered when still true, else the
    // cache's.
    std::shared_ptr<const View> ViewHere(Freshness freshness, int& viewError) {
        if (remembered && depth < state.steps.size() && StillTrue(*state.steps[depth].view, freshness, now))
            return state.steps[depth].view;
        return GetView(out.host, freshness, viewError);
    }

    // Times of the directories on the way, for "." and ".." (0: not known).
    uint32_t time[kMaxDepth + 1] = {};

    void AtDirectory() {
        out.time = time[depth];
        out.parentTime = depth > 0 ? time[depth - 1] : 0;
        out.exists = true;
        out.isDirectory = true;
        out.isRoot = depth == 0;
        out.attr = kAttrDirectory;
        out.size = 0;
    }

    // The entry for the name in upper (DOS) or hostName (as given, for long names).
    const ViewEntry* Find(const View& view) const {
        const ViewEntry* e = view.FindDos(upper);
        if (!e) e = view.FindHost(hostName);
        if (!e) e = view.FindHostNoCase(hostName);
        return e;
    }

    bool Fail(int e) {
        error = e;
        return false;
    }

    // What the path names now: an entry that is there, with its details.
    void Found(const ViewEntry& e, const Details& d) {
        out.exists = true;
        out.isDirectory = e.IsDirectory();
        out.isRoot = false;
        out.attr = d.attr;
        out.size = d.size;
        out.time = d.time;
        out.parentTime = time[depth - 1];
        time[depth] = d.time;
    }

    // Goes on into what the component named in view (e, or a name that is not there).
    void Enter(const View& view, const ViewEntry* e, bool last) {
        hostLength[depth] = out.host.size();
        dosLength[depth] = out.dos.size();
        time[depth] = view.selfTime;  // the directory's own time, as fresh as its view
        ++depth;
        if (out.host.size() > 1 || out.host[0] != '/') out.host.push_back('/');
        out.dos.push_back('\\');
        if (e) {
            // Attributes, size and time of what a path names are looked up when asked for.
            Details d{e->attr, e->size, e->time};
            if (last && lastFreshness == Freshness::Listing) d = Detail(view, *e);
            out.host.append(e->HostName());
            out.dos.append(e->name);
            Found(*e, d);
        } else {
            out.host.append(hostName);
            out.dos.append(upper);
            out.exists = false;
            out.isDirectory = false;
            out.isRoot = false;
            out.attr = 0;
            time[depth] = 0;
        }
    }

    bool Step(std::string_view name, bool last) {
        if (name == ".") {
            AtDirectory();
            return true;
        }
        if (name == "..") {
            remembered = false;
            if (depth == 0) return Fail(kErrPathNotFound);
            --depth;
            out.host.resize(hostLength[depth]);
            out.dos.resize(dosLength[depth]);
            AtDirectory();
            return true;
        }
        // A directory remembered from the last path, as a walk's paths share all but their last
        // components: no look-up, no copy of its view's holder, while the view still holds.
        if (remembered && !last && depth < state.steps.size() && state.steps[depth].component == name &&
            StillTrue(*state.steps[depth].view, Freshness::Names, now)) {
            const ResolvedStep& step = state.steps[depth];
            Enter(*step.view, step.entry, last);
            Note(name);
            return true;
        }
        // DOS ignores one trailing dot: "README." is README.
        if (name.size() > 1 && name.back() == '.') name.remove_suffix(1);
        if (name.find_first_of("*?") != std::string_view::npos) return Fail(kErrPathNotFound);
        if (depth >= kMaxDepth) return Fail(kErrPathNotFound);
        // A name with a NUL in it is no name (the host would see it cut short).
        if (name.find('\0') != std::string_view::npos) return Fail(kErrPathNotFound);
        int viewError = kErrNone;
        std::shared_ptr<const View> view = ViewHere(last ? lastFreshness : Freshness::Names, viewError);
        if (!view) return Fail(kErrPathNotFound);
        const ViewEntry* e = nullptr;
        bool same = remembered && !last && depth < state.steps.size() && state.steps[depth].view == view &&
                    state.steps[depth].component == name;
        if (same) {
            e = state.steps[depth].entry;
        } else {
            upper.assign(name);
            UpperDos(upper);
            Cp437ToHost(name, hostName);
            if (last) out.asked = upper;
            e = Find(*view);
            if (!e && (!last || lastFreshness == Freshness::Names)) {
                // Not there a moment ago may be there now.
                view = GetView(out.host, Freshness::Checked, viewError);
                if (!view) return Fail(kErrPathNotFound);
                e = Find(*view);
            }
            if (!e && !last) return Fail(kErrPathNotFound);
            if (e && !last && !e->IsDirectory()) return Fail(kErrPathNotFound);
            // A directory is remembered as a step even when it is the path's last component:
            // the next path of a walk goes on into it.
            if (remembered && (!last || (e && e->IsDirectory()))) {
                state.steps.resize(std::min(depth, state.steps.size()));
                if (state.steps.size() == depth)
                    state.steps.push_back(ResolvedStep{std::string(name), view, e});
                else
                    remembered = false;
            }
        }
        Enter(*view, e, last);
        if (remembered && (!last || (e && e->IsDirectory()))) Note(name);
        return true;
    }

    // A directory step just entered, as the next mark, while the marks follow the steps.
    void Note(std::string_view name) {
        if (!text || marked + 1 != depth) return;
        marks[marked++] =
            dosimpl::Mark{size_t(name.data() + name.size() - text), out.host.size(), out.dos.size()};
    }

    // The first k steps of the last path, whose text this one begins with: the walk's state as
    // entering them one by one leaves it.
    void FastForward(size_t k) {
        size_t rootLength = out.host.size();
        for (size_t i = 0; i < k; ++i) {
            hostLength[i] = i == 0 ? rootLength : state.marks[i - 1].hostEnd;
            dosLength[i] = i == 0 ? 0 : state.marks[i - 1].dosEnd;
            time[i] = state.steps[i].view->selfTime;
            marks[i] = state.marks[i];
        }
        const ViewEntry& e = *state.steps[k - 1].entry;
        out.host.assign(state.host, 0, state.marks[k - 1].hostEnd);
        out.dos.assign(state.dos, 0, state.marks[k - 1].dosEnd);
        depth = marked = k;
        Found(e, Details{e.attr, e.size, e.time});
    }
};

// How many steps of the last path the absolute path takes at once: the most whose text it
// begins with, a further component after them, their views still true for names.
size_t StepsToTake(std::string_view path, const Walker& w) {
    size_t common = size_t(
        std::mismatch(path.begin(), path.end(), state.text.begin(), state.text.end()).first - path.begin());
    size_t k = std::min(state.marks.size(), state.steps.size());
    while (k > 0) {
        size_t end = state.marks[k - 1].textEnd;
        if (end <= common && end < path.size() && IsSeparator(path[end]) &&
            path.find_first_not_of("\\/", end) != std::string_view::npos)
            break;
        --k;
    }
    for (size_t i = 0; i < k; ++i)
        if (!StillTrue(*state.steps[i].view, Freshness::Names, w.now)) return i;
    return k;
}

bool ParseDrive(std::string_view& path, char& drive) {
    drive = CurrentDriveLetter();
    if (path.size() >= 2 && path[1] == ':') {
        if (!std::isalpha(static_cast<unsigned char>(path[0]))) return false;
        drive = char(std::toupper(static_cast<unsigned char>(path[0])));
        path.remove_prefix(2);
    }
    return true;
}

}  // namespace

void ForgetResolved() {
    state = PathsState();
}

int Resolve(std::string_view dosPath, Resolved& out, Freshness lastFreshness) {
    // Cleared, not made anew: a walk resolves a path per directory, and the strings keep room.
    out.drive = 0;
    out.host.clear();
    out.dos.clear();
    out.asked.clear();
    out.exists = out.isDirectory = out.isRoot = false;
    out.attr = 0;
    out.size = out.time = out.parentTime = 0;
    char drive;
    if (!ParseDrive(dosPath, drive) || !DriveMapped(drive)) return kErrPathNotFound;
    out.drive = drive;
    out.host = DriveRoot(drive);
    Walker w(out, lastFreshness);
    w.AtDirectory();
    bool absolute = !dosPath.empty() && IsSeparator(dosPath[0]);
    std::string_view rest = dosPath;
    if (absolute) {
        // A walk's next path begins as its last one did: those steps are taken at once.
        if (size_t k = StepsToTake(dosPath, w); k > 0) {
            w.FastForward(k);
            rest = dosPath.substr(state.marks[k - 1].textEnd);
        }
        w.text = dosPath.data();
    } else {
        bool ok =
            ForEachComponent(DriveCwd(drive), [&](std::string_view c, bool) { return w.Step(c, false); });
        if (!ok) return kErrPathNotFound;
        w.AtDirectory();
    }
    // The marks follow the steps again below, or are gone.
    state.marks.clear();
    if (!ForEachComponent(rest, [&](std::string_view c, bool last) { return w.Step(c, last); }))
        return w.error;
    if (absolute && w.remembered && w.marked > 0 && w.marked <= state.steps.size()) {
        state.text.assign(dosPath);
        state.host = out.host;
        state.dos = out.dos;
        state.marks.assign(w.marks, w.marks + w.marked);
    }
    // "FILE.TXT\" names a directory that is not there.
    if (!dosPath.empty() && IsSeparator(dosPath.back()) && !out.isDirectory) return kErrPathNotFound;
    return kErrNone;
}

}  // namespace dosimpl

int ResolvePath(const char* dosPath, std::string& hostPath) {
    dosimpl::SyncHostCwd();
    dosimpl::Resolved r;
    int error = dosimpl::Resolve(dosPath ? dosPath : "", r);
    if (TraceOn()) TraceLine("DOS resolve %s -> %d %s", dosPath ? dosPath : "", error, r.host.c_str());
    if (error != kErrNone) return error;
    hostPath = std::move(r.host);
    return kErrNone;
}

namespace {

template <typename F>
bool ForEachHostComponent(std::string_view path, F&& f) {
    size_t i = 0;
    while (i < path.size()) {
        while (i < path.size() && path[i] == '/') ++i;
        size_t start = i;
        while (i < path.size() && path[i] != '/') ++i;
        if (i > start &&
            !f(path.substr(start, i - start), path.find_first_not_of('/', i) == std::string_view::npos))
            return false;
    }
    return true;
}

}  // namespace

namespace dosimpl {

char DriveHolding(std::string_view path, size_t& rootLength) {
    // The drive with the longest root that holds the path; the earlier letter on a tie.
    char best = 0;
    rootLength = 0;
    for (char letter = 'A'; letter <= 'Z'; ++letter) {
        if (!DriveMapped(letter)) continue;
        std::string_view root = DriveRoot(letter);
        size_t length = root == "/" ? 0 : root.size();
        bool holds = root == "/" || (path.compare(0, root.size(), root) == 0 &&
                                     (path.size() == root.size() || path[root.size()] == '/'));
        if (holds && (best == 0 || length > rootLength)) {
            best = letter;
            rootLength = length;
        }
    }
    return best;
}

}  // namespace dosimpl

bool HostToDos(const char* hostPath, std::string& dosPath) {
    if (!hostPath || !*hostPath) return false;
    std::string path;
    if (hostPath[0] != '/') {
        char cwd[PATH_MAX];
        if (!getcwd(cwd, sizeof cwd)) return false;
        path = cwd;
        path += '/';
    }
    path += hostPath;
    char real[PATH_MAX];
    if (realpath(path.c_str(), real))
        path = real;  // drive roots are kept canonical too
    else
        return false;
    size_t bestLength = 0;
    char best = dosimpl::DriveHolding(path, bestLength);
    if (!best) return false;
    std::string dos(1, best);
    dos += ":\\";
    std::string host = dosimpl::DriveRoot(best);
    std::string_view rest = std::string_view(path).substr(bestLength);
    // Host names may hold backslashes: only "/" separates the components of a host path.
    bool ok = ForEachHostComponent(rest, [&](std::string_view name, bool last) {
        int error = kErrNone;
        std::shared_ptr<const dosimpl::View> view = dosimpl::GetView(host, dosimpl::Freshness::Names, error);
        if (!view) return false;
        const dosimpl::ViewEntry* e = view->FindHost(name);
        if (!e || (!last && !e->IsDirectory())) return false;
        if (dos.size() > 3) dos += '\\';
        dos += e->name;
        if (host != "/") host += '/';
        host.append(name);
        return true;
    });
    if (!ok) return false;
    dosPath = std::move(dos);
    return true;
}

std::string FullDosPath(const char* dosPath) {
    std::string_view path(dosPath ? dosPath : "");
    char drive;
    if (!dosimpl::ParseDrive(path, drive)) return std::string(dosPath ? dosPath : "");
    std::vector<std::string> parts;
    auto add = [&](std::string_view c, bool) {
        if (c == ".") return true;
        if (c == "..") {
            if (!parts.empty()) parts.pop_back();
            return true;
        }
        std::string& part = parts.emplace_back(c);
        dosimpl::UpperDos(part);
        return true;
    };
    if ((path.empty() || !dosimpl::IsSeparator(path[0])) && dosimpl::DriveMapped(drive))
        dosimpl::ForEachComponent(dosimpl::DriveCwd(drive), add);
    dosimpl::ForEachComponent(path, add);
    std::string full(1, drive);
    full += ":\\";
    for (size_t i = 0; i < parts.size(); ++i) {
        if (i) full += '\\';
        full += parts[i];
    }
    return full;
}

}  // namespace pc
