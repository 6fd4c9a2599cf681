// Replacing a file whole or not at all: a new file beside it under a unique hidden name, written
// and flushed, then renamed over it. Menu files, result files and every other file the programs
// rewrite go this way, so that no reader ever sees half a file and a full disk loses nothing; a
// writer that read the file first can have the file checked to be the one it read, so that no
// other program's change is lost under its own.
#include <fcntl.h>
#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>
#include <string_view>

#include "dos_internal.h"
#include "pc/trace.h"

namespace pc {
namespace {

// The longest part of the file's own name kept in the temporary name, which must stay a valid
// host name (255 bytes) with its dot and unique suffix.
constexpr size_t kNameKept = 200;
constexpr char kUniqueSuffix[] = ".XXXXXX";
// A temporary file nobody has written for this long is left over from a save that was killed
// between its write and its rename.
constexpr time_t kStaleSeconds = 60;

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

// The extensions of the files the programs replace: their temporary files are the only ones a
// sweep may take for ours.
bool ReplacedExtension(std::string_view name) {
    size_t dot = name.rfind('.');
    if (dot == std::string_view::npos) return false;
    std::string_view ext = name.substr(dot + 1);
    for (const char* ours : {"TMU", "HLP", "TBL", "OP", "BAK"})
        if (ext.size() == std::strlen(ours) && strncasecmp(ext.data(), ours, ext.size()) == 0) return true;
    return false;
}

// The temporary name beside `host`: a dot, the file's own name and a unique suffix.
std::string TemporaryPattern(const std::string& host) {
    size_t slash = host.rfind('/');
    std::string temporary = host.substr(0, slash + 1);
    temporary += '.';
    temporary.append(host, slash + 1, kNameKept);
    temporary += kUniqueSuffix;
    return temporary;
}

FileStamp StampOf(const struct stat& st) {
    FileStamp s;
    s.exists = true;
    s.device = uint64_t(st.st_dev);
    s.inode = uint64_t(st.st_ino);
    s.size = uint64_t(st.st_size);
    s.modifiedNs = int64_t(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
    s.changedNs = int64_t(st.st_ctim.tv_sec) * 1000000000 + st.st_ctim.tv_nsec;
    return s;
}

bool SameStamp(const FileStamp& a, const FileStamp& b) {
    if (a.exists != b.exists) return false;
    if (!a.exists) return true;
    return a.device == b.device && a.inode == b.inode && a.size == b.size && a.modifiedNs == b.modifiedNs &&
           a.changedNs == b.changedNs;
}

// The host file a DOS path names for a replacement, by the rules of writing.
int TargetOf(const char* dosPath, dosimpl::WriteTarget& target) {
    dosimpl::SyncHostCwd();
    dosimpl::Resolved r;
    int error = dosimpl::Resolve(dosPath ? dosPath : "", r, dosimpl::Freshness::Listing);
    if (error != kErrNone) return error;
    return dosimpl::WriteTargetOf(r, target);
}

// The file is still the one `expected` describes: the same file (device and inode), of the same
// size, not written or changed since (modification and change time, which no one can set back).
bool StillAsExpected(const dosimpl::WriteTarget& target, const FileStamp& expected) {
    struct stat st;
    if (stat(target.host.c_str(), &st) != 0) return !expected.exists && errno == ENOENT;
    return SameStamp(StampOf(st), expected);
}

int Replace(const char* dosPath, const void* bytes, size_t size, const FileStamp* expected) {
    dosimpl::WriteTarget target;
    int error = TargetOf(dosPath, target);
    if (error != kErrNone) return error;

    std::string temporary = TemporaryPattern(target.host);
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
    // Last of all: another program may have written the file since it was read, and its change
    // must not be lost under this one.
    if (error == kErrNone && expected && !StillAsExpected(target, *expected)) error = kErrChangedMeanwhile;
    if (error == kErrNone) {
        int rc = target.exists ? rename(temporary.c_str(), target.host.c_str())
                               : dosimpl::RenameNoReplace(temporary.c_str(), target.host.c_str());
        if (rc != 0) {
            if (errno == EEXIST)
                error = expected ? kErrChangedMeanwhile : kErrAccessDenied;
            else
                error = dosimpl::ErrnoToDos(errno, kErrPathNotFound);
        }
    }
    if (error != kErrNone) unlink(temporary.c_str());
    dosimpl::ForgetViews();
    return error;
}

int CanReplace(const char* dosPath) {
    dosimpl::WriteTarget target;
    int error = TargetOf(dosPath, target);
    if (error != kErrNone) return error;
    std::string temporary = TemporaryPattern(target.host);
    int fd = mkostemp(temporary.data(), O_CLOEXEC);
    if (fd < 0) return errno == ENOENT || errno == ENOTDIR ? kErrPathNotFound : kErrCannotMake;
    close(fd);
    unlink(temporary.c_str());
    return kErrNone;
}

// One of ours: a dot, the name of a file of a kind the programs replace, a dot and six letters or
// digits (what mkostemp puts in place of the Xs).
bool OurTemporaryName(std::string_view name) {
    constexpr size_t kUnique = sizeof kUniqueSuffix - 2;  // without its dot and the NUL
    if (name.size() < 1 + 1 + 1 + kUnique || name[0] != '.') return false;
    std::string_view unique = name.substr(name.size() - kUnique);
    for (char c : unique)
        if (!std::isalnum(static_cast<unsigned char>(c))) return false;
    if (name[name.size() - kUnique - 1] != '.') return false;
    return ReplacedExtension(name.substr(1, name.size() - kUnique - 2));
}

}  // namespace

int ReplaceTextFile(const char* dosPath, const void* bytes, size_t size, const FileStamp* expected) {
    int error = Replace(dosPath, bytes, size, expected);
    if (TraceOn()) TraceLine("DOS replace %s %zu bytes -> %d", dosPath ? dosPath : "", size, error);
    return error;
}

int CanReplaceTextFile(const char* dosPath) {
    int error = CanReplace(dosPath);
    if (TraceOn()) TraceLine("DOS can replace %s -> %d", dosPath ? dosPath : "", error);
    return error;
}

int GetFileStamp(const char* dosPath, FileStamp& stamp) {
    stamp = FileStamp();
    dosimpl::WriteTarget target;
    int error = TargetOf(dosPath, target);
    if (error != kErrNone) return error;
    if (target.exists) stamp = StampOf(target.st);
    return kErrNone;
}

int SweepTemporaryFiles() {
    dosimpl::SyncHostCwd();
    // The directory's view, which the programs read anyway to find their files there: the sweep
    // costs a look at a few hidden names, and a stat only of those that look like ours.
    dosimpl::Resolved here;
    int error = kErrNone;
    std::shared_ptr<const dosimpl::View> view;
    if (dosimpl::Resolve("", here) == kErrNone && here.isDirectory)
        view = dosimpl::GetView(here.host, dosimpl::Freshness::Names, error);
    if (!view) return 0;
    const time_t now = time(nullptr);
    const uid_t me = geteuid();
    int removed = 0;
    for (const dosimpl::ViewEntry& e : view->entries) {
        if (!(e.attr & kAttrHidden) || e.IsDirectory() || !OurTemporaryName(e.HostName())) continue;
        std::string path = here.host + "/" + e.host;
        struct stat st;
        if (lstat(path.c_str(), &st) != 0) continue;
        // Only a file of this user that nothing has written for a while: a save in progress
        // writes its file a moment before it renames it.
        if (!S_ISREG(st.st_mode) || st.st_uid != me || now - st.st_mtime < kStaleSeconds) continue;
        if (unlink(path.c_str()) == 0) ++removed;
    }
    view.reset();
    if (removed > 0) dosimpl::ForgetViews();
    if (TraceOn()) TraceLine("DOS swept %d temporary files", removed);
    return removed;
}

}  // namespace pc
