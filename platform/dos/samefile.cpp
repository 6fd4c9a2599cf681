// Whether two DOS names reach one host file: by device and inode, since links and the drives
// that overlap (C: and Z: both at the host root) give one file many names.
#include <sys/stat.h>

#include <string>

#include "dos/dos.h"

namespace pc {

bool SameFile(const char* dosPathA, const char* dosPathB) {
    std::string a, b;
    if (ResolvePath(dosPathA, a) != kErrNone || ResolvePath(dosPathB, b) != kErrNone) return false;
    struct stat sa, sb;
    if (stat(a.c_str(), &sa) != 0 || stat(b.c_str(), &sb) != 0) return false;
    return sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
}

}  // namespace pc
