// A headless machine for a fuzz target, with a temporary folder as drive C: that lives as long as
// the process, and a way to put the input there as a file.
#pragma once

#include <fcntl.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "program/program.h"

namespace fuzz {

inline const std::string& DriveRoot() {
    static const std::string root = [] {
        const char* tmp = std::getenv("TMPDIR");
        std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/tavfuzz.XXXXXX";
        char* made = mkdtemp(pattern.data());
        if (!made) std::abort();
        pc::StartHeadlessMachine(made);
        return std::string(made);
    }();
    return root;
}

// Writes the bytes as the file `name` of drive C:.
inline void PutFile(const char* name, const uint8_t* data, size_t size) {
    std::string path = DriveRoot() + "/" + name;
    int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) std::abort();
    size_t done = 0;
    while (done < size) {
        ssize_t n = write(fd, data + done, size - done);
        if (n <= 0) std::abort();
        done += size_t(n);
    }
    close(fd);
}

// A broken rule is a crash the fuzzer reports with its input, after saying which rule it was.
inline void Require(bool rule, const char* what = "") {
    if (rule) return;
    std::fprintf(stderr, "broken rule: %s\n", what);
    __builtin_trap();
}

}  // namespace fuzz
