// The floor of listing a directory: open it and read every entry's name with getdents64, as any
// program that lists it must, and nothing more. Prints the time in milliseconds (median of the
// runs asked for) and the entries read.
//   dirread DIR [RUNS]
#include <dirent.h>
#include <fcntl.h>
#include <sys/syscall.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <vector>

namespace {

double NowMs() {
    timespec ts;
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return double(ts.tv_sec) * 1000.0 + double(ts.tv_nsec) / 1e6;
}

long ReadAll(const char* dir) {
    int fd = open(dir, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return -1;
    static char buffer[1 << 16];
    long entries = 0;
    for (;;) {
        long n = syscall(SYS_getdents64, fd, buffer, sizeof buffer);
        if (n <= 0) break;
        for (long at = 0; at < n;) {
            auto* d = reinterpret_cast<dirent64*>(buffer + at);
            ++entries;
            at += d->d_reclen;
        }
    }
    close(fd);
    return entries;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: dirread DIR [RUNS]\n");
        return 2;
    }
    int runs = argc > 2 ? std::atoi(argv[2]) : 7;
    std::vector<double> times;
    long entries = 0;
    for (int i = 0; i < std::max(runs, 1); ++i) {
        double start = NowMs();
        entries = ReadAll(argv[1]);
        times.push_back(NowMs() - start);
    }
    std::sort(times.begin(), times.end());
    std::printf("%.3f %ld\n", times[times.size() / 2], entries);
    return entries < 0 ? 1 : 0;
}
