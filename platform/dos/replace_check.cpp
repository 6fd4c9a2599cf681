// Whether a file can be replaced, asked before anything is written: a program that replaces
// several files (the generator's menus) checks them all first, so that one it may not write does
// not leave the others half changed. The same rules as the replacing itself, and a trial of the
// one step no rule can foresee: making a file in the target's directory. And the mode of one file
// given to another before the other is replaced, so that a copy kept of a private file is private
// from the start (the replacing keeps the mode of what it replaces).
#include <fcntl.h>
#include <sys/stat.h>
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

int SetFileModeLike(const char* dosPath, const char* likeDosPath) {
    dosimpl::SyncHostCwd();
    dosimpl::Resolved r, like;
    dosimpl::WriteTarget target;
    int error = dosimpl::Resolve(dosPath ? dosPath : "", r, dosimpl::Freshness::Listing);
    if (error == kErrNone) error = dosimpl::WriteTargetOf(r, target);
    if (error == kErrNone && !target.exists) error = kErrFileNotFound;
    if (error == kErrNone) error = dosimpl::Resolve(likeDosPath ? likeDosPath : "", like);
    struct stat st;
    if (error == kErrNone && (!like.exists || stat(like.host.c_str(), &st) != 0)) error = kErrFileNotFound;
    if (error == kErrNone && chmod(target.host.c_str(), st.st_mode & 0777) != 0)
        error = dosimpl::ErrnoToDos(errno, kErrFileNotFound);
    if (error == kErrNone) dosimpl::ForgetViews();  // the read-only bit may have changed
    if (TraceOn())
        TraceLine("DOS mode of %s like %s -> %d", dosPath ? dosPath : "", likeDosPath ? likeDosPath : "",
                  error);
    return error;
}

}  // namespace pc
