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

}  // namespace

bool StableDosPath(const std::string& hostPath, std::string& dosPath) {
    size_t slash = hostPath.rfind('/');
    if (hostPath.empty() || hostPath[0] != '/' || slash == std::string::npos || slash + 1 >= hostPath.size())
        return false;
    // The directory's links resolved, as drive roots are; not the file's: a link of another name
    // is another program.
    std::string dir = slash == 0 ? "/" : hostPath.substr(0, slash);
    char real[PATH_MAX];
    if (!realpath(dir.c_str(), real)) return false;
    std::string path = real;
    if (path != "/") path.push_back('/');
    path += hostPath.substr(slash + 1);
    size_t bestLength = 0;
    char best = dosimpl::DriveHolding(path, bestLength);
    if (!best) return false;
    std::string dos(1, best);
    dos += ":\\";
    std::string host = dosimpl::DriveRoot(best);
    std::string_view rest = std::string_view(path).substr(bestLength);
    while (!rest.empty()) {
        while (!rest.empty() && rest[0] == '/') rest.remove_prefix(1);
        size_t end = rest.find('/');
        std::string_view name = rest.substr(0, end);
        rest = end == std::string_view::npos ? std::string_view() : rest.substr(end);
        if (name.empty()) break;
        int error = kErrNone;
        std::shared_ptr<const dosimpl::View> view =
            dosimpl::GetView(host, dosimpl::Freshness::Checked, error);
        if (!view) return false;
        const dosimpl::ViewEntry* e = view->FindHost(name);
        if (!e) return false;
        std::string upper(name);
        dosimpl::UpperDos(upper);
        std::string_view dosName = e->name;
        bool own = dosName == upper || ((e->flags & dosimpl::kExecutableNoDot) && dosName == upper + ".EXE");
        if (dos.size() > 3) dos += '\\';
        if (own) {
            dos += dosName;
        } else {
            // The host name must lead back to this entry: no other entry's DOS name is it.
            const dosimpl::ViewEntry* other = view->FindDos(upper);
            if (!Writable(name) || (other && other != e)) return false;
            dos += name;
        }
        if (host != "/") host += '/';
        host.append(name);
    }
    dosPath = std::move(dos);
    return true;
}

}  // namespace pc
