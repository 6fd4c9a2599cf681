// Files by handle: open, read, write, close, delete and rename, over host files found through the
// DOS view. A name that resolves to nothing is created as given, when DOS could give that name.
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "dos_internal.h"
#include "pc/trace.h"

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

int FreeSlot() {
    int slot = 0;
    while (slot < kMaxFiles && state.fd[slot] >= 0) ++slot;
    return slot < kMaxFiles ? slot : -1;
}

const char* ModeName(OpenMode mode) {
    switch (mode) {
        case OpenMode::Read:
            return "read";
        case OpenMode::Rewrite:
            return "rewrite";
        case OpenMode::Append:
            return "append";
        case OpenMode::CreateNew:
            return "create new";
    }
    return "?";
}

// The extension of a name (after its last dot), empty when it has none.
std::string_view Extension(std::string_view name) {
    size_t dot = name.rfind('.');
    return dot == std::string_view::npos ? std::string_view() : name.substr(dot + 1);
}

// The files of this system a symbolic link may lead a write to: they are only ever text.
bool OurExtension(std::string_view ext) {
    for (const char* ours : {"TMU", "HLP", "TBL", "OP"})
        if (ext == ours) return true;
    return false;
}

bool SameExtensionNoCase(std::string_view dosName, std::string_view hostName) {
    std::string_view a = Extension(dosName), b = Extension(hostName);
    return a.size() == b.size() && strncasecmp(a.data(), b.data(), a.size()) == 0;
}

// The DOS name of the last component of a resolved path ("" for a root).
std::string_view DosNameOf(const dosimpl::Resolved& r) {
    std::string_view dos = r.dos;
    size_t cut = dos.rfind('\\');
    return cut == std::string_view::npos ? dos : dos.substr(cut + 1);
}

// Opens a host file that a name gave, without waiting on it, and checks that what was opened is
// a regular file (and the one expected when one is). -1 with errno, or EACCES for anything else.
int OpenRegular(const char* host, int flags, const struct stat* expected) {
    int fd = open(host, flags | O_CLOEXEC | O_NOCTTY | O_NONBLOCK, 0666);
    if (fd < 0) return -1;
    struct stat st;
    bool ok = fstat(fd, &st) == 0 && S_ISREG(st.st_mode) &&
              (!expected || (st.st_dev == expected->st_dev && st.st_ino == expected->st_ino));
    if (!ok) {
        close(fd);
        errno = EACCES;
        return -1;
    }
    // Regular files never wait; the flag goes so that nothing inherits a surprise.
    fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    return fd;
}

int WriteError(int err) {
    return err == ENOSPC || err == EDQUOT ? kErrDiskFull : err == EBADF ? kErrAccessDenied : kErrWriteFault;
}

int Open(const char* dosPath, OpenMode mode, int& handle) {
    dosimpl::SyncHostCwd();
    dosimpl::Resolved r;
    int error = dosimpl::Resolve(dosPath ? dosPath : "", r, dosimpl::Freshness::Listing);
    if (error != kErrNone) return error;
    if (mode == OpenMode::CreateNew) {
        struct stat st;
        if (r.exists || r.isDirectory || lstat(r.host.c_str(), &st) == 0) return kErrFileExists;
    }
    if (r.isDirectory) return kErrAccessDenied;
    if (!r.exists && mode != OpenMode::Rewrite && mode != OpenMode::CreateNew) return kErrFileNotFound;
    int slot = FreeSlot();
    if (slot < 0) return kErrTooManyFiles;
    int fd = -1;
    if (mode == OpenMode::Read) {
        // Only regular files: a device, FIFO or socket would block, or never end.
        struct stat st;
        if (stat(r.host.c_str(), &st) != 0) return dosimpl::ErrnoToDos(errno, kErrFileNotFound);
        if (!S_ISREG(st.st_mode)) return kErrAccessDenied;
        fd = OpenRegular(r.host.c_str(), O_RDONLY, &st);
    } else {
        dosimpl::WriteTarget target;
        error = dosimpl::WriteTargetOf(r, target);
        if (error != kErrNone) return error;
        int flags = O_WRONLY | O_NOFOLLOW | (mode == OpenMode::Append ? O_APPEND : 0);
        if (!target.exists) flags |= O_CREAT | O_EXCL;
        // Truncated only once it is known to be the file that was checked.
        fd = OpenRegular(target.host.c_str(), flags, target.exists ? &target.st : nullptr);
        if (fd >= 0 && mode == OpenMode::Rewrite && target.exists && ftruncate(fd, 0) != 0) {
            int err = errno;
            close(fd);
            return dosimpl::ErrnoToDos(err, kErrAccessDenied);
        }
        if (fd < 0 && errno == EEXIST)  // appeared meanwhile
            return mode == OpenMode::CreateNew ? kErrFileExists : kErrAccessDenied;
    }
    if (fd < 0) return dosimpl::ErrnoToDos(errno, kErrFileNotFound);
    state.fd[slot] = fd;
    state.written[slot] = mode != OpenMode::Read;
    if (mode == OpenMode::Rewrite || mode == OpenMode::CreateNew) dosimpl::ForgetViews();
    handle = slot + kFirstHandle;
    return kErrNone;
}

}  // namespace

namespace dosimpl {

int WriteTargetOf(const Resolved& r, WriteTarget& out) {
    out = WriteTarget();
    if (r.isRoot || r.isDirectory) return kErrAccessDenied;
    struct stat st;
    if (!r.exists) {
        // Created under the name as given, so only a name DOS could give it; and where the host
        // already has an entry of that name, its DOS name is another (TAVREN shows as
        // TAVREN.EXE): that entry is not the file asked for.
        if (!IsValidShortName(r.asked)) return kErrPathNotFound;
        if (lstat(r.host.c_str(), &st) == 0) return kErrAccessDenied;
        out.host = r.host;
        return kErrNone;
    }
    // Found by its host name, it may show under another DOS name: not the file asked for either.
    if (DosNameOf(r) != r.asked) return kErrAccessDenied;
    if (lstat(r.host.c_str(), &st) != 0) return ErrnoToDos(errno, kErrFileNotFound);
    out.host = r.host;
    if (S_ISLNK(st.st_mode)) {
        char real[PATH_MAX];
        if (!realpath(r.host.c_str(), real) || stat(real, &st) != 0) return kErrAccessDenied;
        const char* slash = std::strrchr(real, '/');
        bool ours = S_ISREG(st.st_mode) && (st.st_mode & (S_IXUSR | S_IXGRP | S_IXOTH)) == 0 &&
                    OurExtension(Extension(r.asked)) &&
                    SameExtensionNoCase(r.asked, slash ? slash + 1 : real);
        if (!ours) return kErrAccessDenied;
        out.host = real;
    }
    if (!S_ISREG(st.st_mode)) return kErrAccessDenied;
    if (r.attr & kAttrReadOnly) return kErrAccessDenied;
    out.exists = true;
    out.st = st;
    return kErrNone;
}

int RenameNoReplace(const char* from, const char* to) {
    if (renameat2(AT_FDCWD, from, AT_FDCWD, to, RENAME_NOREPLACE) == 0) return 0;
    if (errno != EINVAL && errno != ENOSYS) return -1;
    // A file system without the flag: a hard link fails as well when the name is taken.
    if (link(from, to) != 0) return -1;
    unlink(from);
    return 0;
}

}  // namespace dosimpl

int FileOpen(const char* dosPath, OpenMode mode, int& handle) {
    int error = Open(dosPath, mode, handle);
    if (TraceOn())
        TraceLine("DOS open %s %s -> %d handle %d", dosPath ? dosPath : "", ModeName(mode), error,
                  error == kErrNone ? handle : -1);
    return error;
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
            int error = WriteError(errno);
            if (TraceOn()) TraceLine("DOS write handle %d -> %d", handle, error);
            return error;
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
    int error =
        rc != 0 && err != EINTR ? (err == ENOSPC || err == EDQUOT ? kErrDiskFull : kErrWriteFault) : kErrNone;
    if (TraceOn()) TraceLine("DOS close handle %d -> %d", handle, error);
    return error;
}

namespace {

int Adopt(int fd, bool written, int& handle) {
    int slot = FreeSlot();
    if (slot < 0) {
        close(fd);
        return kErrTooManyFiles;
    }
    state.fd[slot] = fd;
    state.written[slot] = written;
    handle = slot + kFirstHandle;
    return kErrNone;
}

}  // namespace

int FileOpenHost(const char* hostPath, int& handle, uint8_t& kind) {
    kind = 0;
    struct stat st;
    if (!hostPath || !*hostPath) return kErrFileNotFound;
    if (stat(hostPath, &st) != 0) return dosimpl::ErrnoToDos(errno, kErrFileNotFound);
    if (S_ISDIR(st.st_mode)) kind = kAttrDirectory;
    if (!S_ISREG(st.st_mode) && !S_ISDIR(st.st_mode)) kind = kAttrSystem;
    if (kind != 0) return kErrAccessDenied;
    int fd = OpenRegular(hostPath, O_RDONLY, &st);
    if (fd < 0) return dosimpl::ErrnoToDos(errno, kErrFileNotFound);
    int error = Adopt(fd, false, handle);
    if (TraceOn()) TraceLine("DOS open host %s -> %d", hostPath, error);
    return error;
}

int FileOpenSpool(int& handle) {
    const char* dir = std::getenv("TMPDIR");
    if (!dir || !*dir) dir = "/tmp";
    int fd = open(dir, O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
    if (fd < 0) {
        // A file system without unnamed files: a named one, gone from the directory at once.
        std::string name = std::string(dir) + "/tavspool.XXXXXX";
        fd = mkostemp(name.data(), O_CLOEXEC);
        if (fd >= 0) unlink(name.c_str());
    }
    if (fd < 0) return dosimpl::ErrnoToDos(errno, kErrPathNotFound);
    // Written only by this program and gone with it: no change of any view to forget.
    return Adopt(fd, false, handle);
}

int FileRoom(int handle, uint64_t& bytes) {
    bytes = 0;
    int slot = Slot(handle);
    if (slot < 0) return kErrInvalidHandle;
    struct statvfs fs;
    if (fstatvfs(state.fd[slot], &fs) != 0) return kErrReadFault;
    bytes = uint64_t(fs.f_bavail) * uint64_t(fs.f_frsize);
    return kErrNone;
}

int FileReadAt(int handle, uint64_t offset, void* buffer, size_t size, size_t& got) {
    got = 0;
    int slot = Slot(handle);
    if (slot < 0) return kErrInvalidHandle;
    for (;;) {
        ssize_t n = pread(state.fd[slot], buffer, size, off_t(offset));
        if (n >= 0) {
            got = size_t(n);
            return kErrNone;
        }
        if (errno != EINTR) return errno == EBADF ? kErrAccessDenied : kErrReadFault;
    }
}

int FileSize(int handle, uint64_t& size) {
    size = 0;
    int slot = Slot(handle);
    if (slot < 0) return kErrInvalidHandle;
    struct stat st;
    if (fstat(state.fd[slot], &st) != 0) return kErrReadFault;
    size = uint64_t(st.st_size);
    return kErrNone;
}

int FileDelete(const char* dosPath) {
    dosimpl::SyncHostCwd();
    dosimpl::Resolved r;
    int error = dosimpl::Resolve(dosPath ? dosPath : "", r);
    if (error == kErrNone) {
        // As on DOS, only the file of that DOS name: TAVREN is not TAVREN.EXE.
        if (!r.exists || (!r.isDirectory && DosNameOf(r) != r.asked))
            error = kErrFileNotFound;
        else if (r.isDirectory)
            error = kErrAccessDenied;
        else if (unlink(r.host.c_str()) != 0)
            error = dosimpl::ErrnoToDos(errno, kErrFileNotFound);
        else
            dosimpl::ForgetViews();
    }
    if (TraceOn()) TraceLine("DOS delete %s -> %d", dosPath ? dosPath : "", error);
    return error;
}

namespace {

int Rename(const char* fromDos, const char* toDos) {
    dosimpl::SyncHostCwd();
    dosimpl::Resolved from, to;
    int error = dosimpl::Resolve(fromDos ? fromDos : "", from);
    if (error != kErrNone) return error;
    if (!from.exists || from.isRoot || (!from.isDirectory && DosNameOf(from) != from.asked))
        return kErrFileNotFound;
    error = dosimpl::Resolve(toDos ? toDos : "", to);
    if (error != kErrNone) return error;
    if (to.isRoot || (to.exists && to.isDirectory && to.host != from.host)) return kErrAccessDenied;
    if (from.drive != to.drive && std::string(dosimpl::DriveRoot(from.drive)) != dosimpl::DriveRoot(to.drive))
        return kErrNotSameDevice;
    if (to.host == from.host) return kErrNone;
    // The new name keeps to the rules of creating a file; an old one is replaced (a link itself,
    // never what it leads to).
    if (!to.exists && !dosimpl::IsValidShortName(to.asked)) return kErrPathNotFound;
    if (to.exists && DosNameOf(to) != to.asked) return kErrAccessDenied;
    int rc = to.exists ? rename(from.host.c_str(), to.host.c_str())
                       : dosimpl::RenameNoReplace(from.host.c_str(), to.host.c_str());
    if (rc != 0) return errno == EEXIST ? kErrAccessDenied : dosimpl::ErrnoToDos(errno, kErrFileNotFound);
    dosimpl::ForgetViews();
    return kErrNone;
}

}  // namespace

int FileRename(const char* fromDos, const char* toDos) {
    int error = Rename(fromDos, toDos);
    if (TraceOn()) TraceLine("DOS rename %s %s -> %d", fromDos ? fromDos : "", toDos ? toDos : "", error);
    return error;
}

}  // namespace pc
