// The processor time a process has used so far, for tests and benchmarks that check a wait costs
// nothing.
#pragma once

#include <sys/types.h>

#include <cstdio>
#include <cstring>

namespace support {

// User plus system time in clock ticks (sysconf(_SC_CLK_TCK) a second); -1 if unknown.
inline long ProcessCpuTicks(pid_t pid) {
    char path[64];
    std::snprintf(path, sizeof path, "/proc/%d/stat", int(pid));
    FILE* f = std::fopen(path, "r");
    if (!f) return -1;
    char text[4096];
    size_t n = std::fread(text, 1, sizeof text - 1, f);
    std::fclose(f);
    text[n] = '\0';
    // The name in parentheses may hold blanks: the fields are counted from its end.
    const char* p = std::strrchr(text, ')');
    if (!p) return -1;
    long utime = 0, stime = 0;
    // Fields after the name: state ppid pgrp session tty tpgid flags minflt cminflt majflt cmajflt
    // utime stime.
    if (std::sscanf(p + 2, "%*c %*d %*d %*d %*d %*d %*u %*u %*u %*u %*u %ld %ld", &utime, &stime) != 2)
        return -1;
    return utime + stime;
}

}  // namespace support
