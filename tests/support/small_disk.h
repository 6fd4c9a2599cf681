// A full disk for tests: a tiny file system mounted over a folder, in a mount namespace of the
// calling process's own (so only a child process of a death test should call it). Root mounts
// it directly; another user through a user namespace where the system allows one.
#pragma once

#include <fcntl.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <string>

namespace testdisk {

inline bool WriteText(const char* path, const std::string& text) {
    int fd = open(path, O_WRONLY | O_CLOEXEC);
    if (fd < 0) return false;
    bool ok = write(fd, text.data(), text.size()) == ssize_t(text.size());
    close(fd);
    return ok;
}

// Mounts an empty file system of `bytes` over dir; false when this system allows none.
inline bool MountSmallDisk(const std::string& dir, size_t bytes) {
    uid_t uid = geteuid();
    gid_t gid = getegid();
    if (uid == 0) {
        if (unshare(CLONE_NEWNS) != 0) return false;
    } else {
        if (unshare(CLONE_NEWUSER | CLONE_NEWNS) != 0) return false;
        WriteText("/proc/self/setgroups", "deny");
        if (!WriteText("/proc/self/uid_map", std::to_string(uid) + " " + std::to_string(uid) + " 1") ||
            !WriteText("/proc/self/gid_map", std::to_string(gid) + " " + std::to_string(gid) + " 1"))
            return false;
    }
    if (mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0) return false;
    std::string options = "size=" + std::to_string(bytes) + ",mode=0777";
    return mount("tavtest", dir.c_str(), "tmpfs", 0, options.c_str()) == 0;
}

// Whether MountSmallDisk works here, tried once in a child process.
inline bool SmallDiskPossible() {
    static int possible = -1;
    if (possible < 0) {
        char pattern[] = "/tmp/tavdisk.XXXXXX";
        const char* dir = mkdtemp(pattern);
        pid_t child = dir ? fork() : -1;
        if (child == 0) _exit(MountSmallDisk(dir, 65536) ? 0 : 1);
        int status = 0;
        possible =
            child > 0 && waitpid(child, &status, 0) == child && WIFEXITED(status) && WEXITSTATUS(status) == 0;
        if (dir) rmdir(dir);
    }
    return possible == 1;
}

// Fills the file system holding dir until it has no room left.
inline void FillDisk(const std::string& dir) {
    std::ofstream filler(dir + "/filler.bin", std::ios::binary);
    std::string block(4096, 'f');
    while (filler.write(block.data(), std::streamsize(block.size())) && filler.flush()) {
    }
}

}  // namespace testdisk
