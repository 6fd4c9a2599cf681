// Whether a file can be replaced, asked before anything is written: a program that replaces
// several files (the generator's menus) checks them all first, so that one it may not write does
// not leave the others half changed. The same rules as the replacing itself, and a trial of the
// one step no rule can foresee: making a file in the target's directory.
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <string>

#include "dos_internal.h"
#include "pc/trace.h"

namespace pc {
namespace {

constexpr size_t kNameKept = 200;  // as much of the name as the replacing keeps in its own

}  // namespace

int CheckReplaceTextFile(const char* dosPath) {
    dosimpl::SyncHostCwd();
    dosimpl::Resolved r;
    int error = dosimpl::Resolve(dosPath ? dosPath : "", r, dosimpl::Freshness::Listing);
    dosimpl::WriteTarget target;
    if (error == kErrNone) error = dosimpl::WriteTargetOf(r, target);
    if (error == kErrNone) {
        // A temporary file beside it, under the name the replacing would give it (so a sweep of
        // stale ones knows it), made and removed again: permissions, read-only mounts and access
        // lists all answer here.
        size_t slash = target.host.rfind('/');
        std::string trial = target.host.substr(0, slash + 1) + ".";
        trial.append(target.host, slash + 1, kNameKept);
        trial += ".XXXXXX";
        int fd = mkostemp(trial.data(), O_CLOEXEC);
        if (fd < 0) {
            error = dosimpl::ErrnoToDos(errno, kErrPathNotFound);
        } else {
            close(fd);
            unlink(trial.c_str());
        }
    }
    if (TraceOn()) TraceLine("DOS check replace %s -> %d", dosPath ? dosPath : "", error);
    return error;
}

}  // namespace pc
