// Runs a command and reports what the whole run cost: the wall time by the monotonic clock in
// microseconds (GNU time prints hundredths of a second), and the processor time and peak memory
// of the command and every process under it. As a subreaper it waits for the descendants that
// outlive their parents too, so each process's resources are counted once: processor time summed,
// peak memory summed over the processes (each one's largest resident set), an upper bound of what
// was resident at once that equals it for a single process.
//   runstat OUTPUT COMMAND [ARGUMENT...]
// OUTPUT gets one line: wall_us cpu_us peak_kib processes
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>

namespace {

int64_t NowUs() {
    timespec t;
    clock_gettime(CLOCK_MONOTONIC, &t);
    return int64_t(t.tv_sec) * 1000000 + t.tv_nsec / 1000;
}

int64_t Us(const timeval& t) {
    return int64_t(t.tv_sec) * 1000000 + t.tv_usec;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 3) {
        std::fprintf(stderr, "usage: runstat OUTPUT COMMAND [ARGUMENT...]\n");
        return 2;
    }
    prctl(PR_SET_CHILD_SUBREAPER, 1);
    int64_t start = NowUs();
    pid_t child = fork();
    if (child == 0) {
        execvp(argv[2], argv + 2);
        std::perror(argv[2]);
        _exit(127);
    }
    if (child < 0) return 2;
    int64_t wall = 0, cpu = 0, peakKib = 0;
    int processes = 0, code = 0;
    for (;;) {
        int status = 0;
        rusage usage{};
        pid_t done = wait4(-1, &status, 0, &usage);
        if (done < 0) {
            if (errno == EINTR) continue;
            break;  // no child left
        }
        ++processes;
        cpu += Us(usage.ru_utime) + Us(usage.ru_stime);
        peakKib += usage.ru_maxrss;
        if (done == child) {
            wall = NowUs() - start;
            code = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
        }
    }
    FILE* out = std::fopen(argv[1], "w");
    if (!out) return 2;
    std::fprintf(out, "%lld %lld %lld %d\n", static_cast<long long>(wall), static_cast<long long>(cpu),
                 static_cast<long long>(peakKib), processes);
    std::fclose(out);
    return code;
}
