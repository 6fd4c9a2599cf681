// DOS paths that stay true for a host path written into a file (a menu): each component as its
// DOS name where that is its own name in capitals (VIM.EXE for vim), and as its host name where
// the DOS name is an alias, since the numbers of NAME~N aliases move as files come and go. The
// path resolves because resolving takes host names too.
#include <climits>
#include <cstdlib>
#include <string>

#include "dos_internal.h"

namespace pc {
namespace {

// A host name that reads the same in a DOS path and in a menu field: printable ASCII, none of the
// characters that separate paths, fields or words.
bool Writable(std::string_view name) {
    for (char c : name)
        if (c <= ' ' || c > '~' || c == '\\' || c == '/' || c == '|' || c == ':' || c == '*' || c == '?')
            return false;
    return !name.empty();
}

// One component in the view of its directory, in the form that stays true.
bool StableComponent(const std::string& realDir, std::string_view name, std::string& out) {
    int error = kErrNone;
    std::shared_ptr<const dosimpl::View> view = dosimpl::GetView(realDir, dosimpl::Freshness::Names, error);
    if (!view) return false;
    const dosimpl::ViewEntry* e = view->FindHost(name);
    if (!e) return false;
    std::string upper(name);
    dosimpl::UpperDos(upper);
    std::string_view dosName = e->name;
    if (dosName == upper || ((e->flags & dosimpl::kExecutableNoDot) && dosName == upper + ".EXE")) {
        out.assign(dosName);
        return true;
    }
    // The host name must lead back to this entry: no other entry's DOS name is it.
    const dosimpl::ViewEntry* other = view->FindDos(upper);
    if (!Writable(name) || (other && other != e)) return false;
    out.assign(name);
    return true;
}

}  // namespace

bool StableDosDirectory(const std::string& hostDir, std::string& dosDir, std::string& realDir) {
    // The directory's links resolved, as drive roots are.
    char real[PATH_MAX];
    if (hostDir.empty() || hostDir[0] != '/' || !realpath(hostDir.c_str(), real)) return false;
    std::string path = real;
    size_t rootLength = 0;
    char drive = dosimpl::DriveHolding(path, rootLength);
    if (!drive) return false;
    std::string dos(1, drive);
    dos += ":\\";
    std::string host = dosimpl::DriveRoot(drive);
    std::string_view rest = std::string_view(path).substr(rootLength);
    std::string component;
    while (!rest.empty()) {
        while (!rest.empty() && rest[0] == '/') rest.remove_prefix(1);
        size_t end = rest.find('/');
        std::string_view name = rest.substr(0, end);
        rest = end == std::string_view::npos ? std::string_view() : rest.substr(end);
        if (name.empty()) break;
        if (!StableComponent(host, name, component)) return false;
        if (dos.size() > 3) dos += '\\';
        dos += component;
        if (host != "/") host += '/';
        host.append(name);
    }
    dosDir = std::move(dos);
    realDir = std::move(path);
    return true;
}

bool StableDosName(const std::string& realDir, std::string_view name, std::string& dosName) {
    return StableComponent(realDir, name, dosName);
}

bool StableDosPath(const std::string& hostPath, std::string& dosPath) {
    // The file's own name is kept: a link of another name is another program.
    size_t slash = hostPath.rfind('/');
    if (slash == std::string::npos || slash + 1 >= hostPath.size()) return false;
    std::string dir, real, name;
    if (!StableDosDirectory(slash == 0 ? "/" : hostPath.substr(0, slash), dir, real) ||
        !StableDosName(real, std::string_view(hostPath).substr(slash + 1), name))
        return false;
    dosPath = dir + (dir.size() > 3 ? "\\" : "") + name;
    return true;
}

}  // namespace pc
