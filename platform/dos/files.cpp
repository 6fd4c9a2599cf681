// Files by handle: open, read, write, close, delete and rename, over host files found through the
// DOS view. A name that resolves to nothing is created as given.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <string>

#include "dos_internal.h"

namespace pc {
namespace {

constexpr int kFirstHandle = 5;  // 0-4 are the standard devices on DOS
constexpr int kMaxFiles = 20;

struct FileModuleState {
    int fd[kMaxFiles];
    bool written[kMaxFiles];
    FileModuleState() {
        for (int& f : fd) f = -1;
        for (bool& w : written) w = false;
    }
};
FileModuleState state;

int Slot(int handle) {
    int i = handle - kFirstHandle;
    return i >= 0 && i < kMaxFiles && state.fd[i] >= 0 ? i : -1;
}

}  // namespace

int FileOpen(const char* dosPath, OpenMode mode, int& handle) {
    dosimpl::SyncHostCwd();
    dosimpl::Resolved r;
    int error = dosimpl::Resolve(dosPath ? dosPath : "", r, dosimpl::Freshness::Listing);
    if (error != kErrNone) return error;
    if (r.isDirectory) return kErrAccessDenied;
    if (!r.exists && mode != OpenMode::Rewrite) return kErrFileNotFound;
    // Only regular files and character devices: a FIFO or socket would block or fail.
    if (r.exists) {
        struct stat st;
        if (stat(r.host.c_str(), &st) != 0) return dosimpl::ErrnoToDos(errno, kErrFileNotFound);
        if (!S_ISREG(st.st_mode) && !S_ISCHR(st.st_mode)) return kErrAccessDenied;
    }
    int slot = 0;
    while (slot < kMaxFiles && state.fd[slot] >= 0) ++slot;
    if (slot == kMaxFiles) return kErrTooManyFiles;
    int flags = O_CLOEXEC;
    switch (mode) {
        case OpenMode::Read:
            flags |= O_RDONLY;
            break;
        case OpenMode::Rewrite:
            flags |= O_WRONLY | O_CREAT | O_TRUNC;
            break;
        case OpenMode::Append:
            flags |= O_WRONLY | O_APPEND;
            break;
    }
    int fd = open(r.host.c_str(), flags, 0666);
    if (fd < 0) return dosimpl::ErrnoToDos(errno, kErrFileNotFound);
    state.fd[slot] = fd;
    state.written[slot] = mode != OpenMode::Read;
    if (mode == OpenMode::Rewrite) dosimpl::ForgetViews();
    handle = slot + kFirstHandle;
    return kErrNone;
}

int FileRead(int handle, void* buffer, size_t size, size_t& got) {
    got = 0;
    int slot = Slot(handle);
    if (slot < 0) return kErrInvalidHandle;
    for (;;) {
        ssize_t n = read(state.fd[slot], buffer, size);
        if (n >= 0) {
            got = size_t(n);
            return kErrNone;
        }
        if (errno != EINTR) return errno == EBADF ? kErrAccessDenied : kErrReadFault;
    }
}

int FileWrite(int handle, const void* buffer, size_t size) {
    int slot = Slot(handle);
    if (slot < 0) return kErrInvalidHandle;
    const char* p = static_cast<const char*>(buffer);
    while (size > 0) {
        ssize_t n = write(state.fd[slot], p, size);
        if (n < 0) {
            if (errno == EINTR) continue;
            if (errno == ENOSPC || errno == EDQUOT) return kErrDiskFull;
            return errno == EBADF ? kErrAccessDenied : kErrWriteFault;
        }
        p += n;
        size -= size_t(n);
    }
    return kErrNone;
}

int FileClose(int handle) {
    int slot = Slot(handle);
    if (slot < 0) return kErrInvalidHandle;
    int rc = close(state.fd[slot]);
    int err = errno;
    state.fd[slot] = -1;
    if (state.written[slot]) dosimpl::ForgetViews();  // sizes and times changed
    state.written[slot] = false;
    if (rc != 0 && err != EINTR) return err == ENOSPC || err == EDQUOT ? kErrDiskFull : kErrWriteFault;
    return kErrNone;
}

int FileDelete(const char* dosPath) {
    dosimpl::SyncHostCwd();
    dosimpl::Resolved r;
    int error = dosimpl::Resolve(dosPath ? dosPath : "", r);
    if (error != kErrNone) return error;
    if (!r.exists) return kErrFileNotFound;
    if (r.isDirectory) return kErrAccessDenied;
    if (unlink(r.host.c_str()) != 0) return dosimpl::ErrnoToDos(errno, kErrFileNotFound);
    dosimpl::ForgetViews();
    return kErrNone;
}

int FileRename(const char* fromDos, const char* toDos) {
    dosimpl::SyncHostCwd();
    dosimpl::Resolved from, to;
    int error = dosimpl::Resolve(fromDos ? fromDos : "", from);
    if (error != kErrNone) return error;
    if (!from.exists || from.isRoot) return kErrFileNotFound;
    error = dosimpl::Resolve(toDos ? toDos : "", to);
    if (error != kErrNone) return error;
    if (to.isRoot || (to.exists && to.isDirectory && to.host != from.host)) return kErrAccessDenied;
    if (from.drive != to.drive && std::string(dosimpl::DriveRoot(from.drive)) != dosimpl::DriveRoot(to.drive))
        return kErrNotSameDevice;
    if (to.host == from.host) return kErrNone;
    if (rename(from.host.c_str(), to.host.c_str()) != 0) return dosimpl::ErrnoToDos(errno, kErrFileNotFound);
    dosimpl::ForgetViews();
    return kErrNone;
}

}  // namespace pc
