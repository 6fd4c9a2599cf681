// Replacing a file whole or not at all: a new file beside it under a unique hidden name, written
// and flushed, then renamed over it. Menu files, result files and every other file the programs
// rewrite go this way, so that no reader ever sees half a file and a full disk loses nothing.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "dos_internal.h"
#include "pc/trace.h"

namespace pc {
namespace {

// The longest part of the file's own name kept in the temporary name, which must stay a valid
// host name (255 bytes) with its dot and unique suffix.
constexpr size_t kNameKept = 200;

int WriteError(int err) {
    return err == ENOSPC || err == EDQUOT ? kErrDiskFull : kErrWriteFault;
}

int WriteAll(int fd, const void* bytes, size_t size) {
    const char* p = static_cast<const char*>(bytes);
    while (size > 0) {
        ssize_t n = write(fd, p, size);
        if (n < 0) {
            if (errno == EINTR) continue;
            return WriteError(errno);
        }
        p += n;
        size -= size_t(n);
    }
    return kErrNone;
}

// The mode a file created now gets: what the user's file-creation mask leaves of rw-rw-rw-.
mode_t NewFileMode() {
    mode_t mask = 022;
    if (FILE* f = std::fopen("/proc/self/status", "re")) {
        char line[128];
        while (std::fgets(line, sizeof line, f))
            if (std::strncmp(line, "Umask:", 6) == 0) mask = mode_t(std::strtoul(line + 6, nullptr, 8));
        std::fclose(f);
    }
    return 0666 & ~mask;
}

int Replace(const char* dosPath, const void* bytes, size_t size) {
    dosimpl::SyncHostCwd();
    dosimpl::Resolved r;
    int error = dosimpl::Resolve(dosPath ? dosPath : "", r, dosimpl::Freshness::Listing);
    if (error != kErrNone) return error;
    dosimpl::WriteTarget target;
    error = dosimpl::WriteTargetOf(r, target);
    if (error != kErrNone) return error;

    size_t slash = target.host.rfind('/');
    std::string temporary = target.host.substr(0, slash + 1);
    temporary += '.';
    temporary.append(target.host, slash + 1, kNameKept);
    temporary += ".XXXXXX";
    // Created exclusively: nothing that is already there, a link least of all, is written.
    int fd = mkostemp(temporary.data(), O_CLOEXEC);
    if (fd < 0) return dosimpl::ErrnoToDos(errno, kErrPathNotFound);
    error = WriteAll(fd, bytes, size);
    if (error == kErrNone) {
        if (target.exists) {
            // The owner first: changing it may clear the set-id bits the mode then restores.
            if (fchown(fd, target.st.st_uid, target.st.st_gid) != 0) {
                // Not this user's to give away; the file then belongs to the one who wrote it.
            }
            if (fchmod(fd, target.st.st_mode & 07777) != 0) error = kErrAccessDenied;
        } else if (fchmod(fd, NewFileMode()) != 0) {
            error = kErrAccessDenied;
        }
    }
    // On the disk before the name moves over, so that a crash leaves the old file or the new one.
    if (error == kErrNone && fsync(fd) != 0) error = WriteError(errno);
    if (close(fd) != 0 && error == kErrNone && errno != EINTR) error = WriteError(errno);
    if (error == kErrNone) {
        int rc = target.exists ? rename(temporary.c_str(), target.host.c_str())
                               : dosimpl::RenameNoReplace(temporary.c_str(), target.host.c_str());
        if (rc != 0)
            error = errno == EEXIST ? kErrAccessDenied : dosimpl::ErrnoToDos(errno, kErrPathNotFound);
    }
    if (error != kErrNone) unlink(temporary.c_str());
    dosimpl::ForgetViews();
    return error;
}

}  // namespace

int ReplaceTextFile(const char* dosPath, const void* bytes, size_t size) {
    int error = Replace(dosPath, bytes, size);
    if (TraceOn()) TraceLine("DOS replace %s %zu bytes -> %d", dosPath ? dosPath : "", size, error);
    return error;
}

}  // namespace pc
