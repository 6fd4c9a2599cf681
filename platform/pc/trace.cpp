// The trace file: opened for appending by each program that writes to it, one write per line so
// that the lines of a parent and its child never interleave mid-line.
#include "pc/trace.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdarg>
#include <cstdio>

#include "pc/machine_state.h"

namespace pc {
namespace {

struct ModuleState {
    int fd = -1;
    bool failed = false;  // the file could not be opened: tracing stays off in this program
};
ModuleState state;

int TraceFd() {
    if (state.fd >= 0 || state.failed) return state.fd;
    state.fd =
        open(Machine().settings.tracePath, O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (state.fd < 0) state.failed = true;
    return state.fd;
}

}  // namespace

bool TraceOn() {
    return MachineStarted() && Machine().settings.tracePath[0] != '\0' && !state.failed;
}

void TraceLine(const char* format, ...) {
    if (!TraceOn()) return;
    int fd = TraceFd();
    if (fd < 0) return;
    char line[512];
    uint64_t us = NowUs() - Machine().ports.realStartUs;
    int n = std::snprintf(
        line, sizeof line, "%6llu.%06llu %s[%d] ", static_cast<unsigned long long>(us / 1000000),
        static_cast<unsigned long long>(us % 1000000), program_invocation_short_name, int(getpid()));
    if (n < 0) return;
    va_list args;
    va_start(args, format);
    int m = std::vsnprintf(line + n, sizeof line - size_t(n) - 1, format, args);
    va_end(args);
    size_t length = size_t(n) + (m < 0                                     ? 0
                                 : size_t(m) < sizeof line - size_t(n) - 1 ? size_t(m)
                                                                           : sizeof line - size_t(n) - 2);
    line[length++] = '\n';
    while (write(fd, line, length) < 0 && errno == EINTR) {
    }
}

}  // namespace pc
