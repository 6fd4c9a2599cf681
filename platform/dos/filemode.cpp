// The mode of one file given to another before the other is replaced, so that a copy kept of a
// private file is private from the start (the replacing keeps the mode of what it replaces).
#include <sys/stat.h>

#include <cerrno>
#include <string>

#include "dos_internal.h"
#include "pc/trace.h"

namespace pc {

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
