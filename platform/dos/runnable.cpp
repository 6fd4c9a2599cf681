// Whether a file is a program the host can run. The DOS view lists any executable file without a
// dot as NAME.EXE, so an empty file, a document with the executable bit or a stray copy of
// something else would look like a program; here the file itself is asked, by its first bytes.
// Only for a file already wanted by name: a listing never opens a file.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <string_view>

#include "dos_internal.h"
#include "pc/trace.h"

namespace pc {
namespace {

bool IsBatchName(std::string_view dosName) {
    return dosName.size() > 4 && dosName.substr(dosName.size() - 4) == ".BAT";
}

bool Runnable(const char* dosPath) {
    dosimpl::SyncHostCwd();
    dosimpl::Resolved r;
    if (dosimpl::Resolve(dosPath ? dosPath : "", r) != kErrNone || !r.exists || r.isDirectory) return false;
    bool batch = IsBatchName(r.dos);
    struct stat st;
    if (stat(r.host.c_str(), &st) != 0 || !S_ISREG(st.st_mode) || st.st_size == 0) return false;
    if (!batch && !dosimpl::Allowed(st, S_IXUSR, S_IXGRP, S_IXOTH, false)) return false;
    // Non-blocking, in case the name has become a FIFO since the look at it.
    int fd = open(r.host.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) return false;
    char head[4] = {};
    ssize_t got = fstat(fd, &st) == 0 && S_ISREG(st.st_mode) ? pread(fd, head, sizeof head, 0) : -1;
    close(fd);
    if (got <= 0) return false;
    if (batch) return true;
    return (got == 4 && std::memcmp(head,
                                    "\x7F"
                                    "ELF",
                                    4) == 0) ||
           (got >= 2 && head[0] == '#' && head[1] == '!');
}

}  // namespace

bool HostCanRun(const char* dosPath) {
    bool runnable = Runnable(dosPath);
    if (TraceOn()) TraceLine("DOS runnable %s -> %s", dosPath ? dosPath : "", runnable ? "yes" : "no");
    return runnable;
}

}  // namespace pc
