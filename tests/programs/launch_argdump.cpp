// A host program for the launcher tests: writes each argument on a line of its own to the file
// named by ARGDUMP_FILE (with the working directory first), prints a short line, and crashes on
// purpose when ARGDUMP_CRASH is set (by SIGKILL, which no sanitizer catches).
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>

int main(int argc, char** argv) {
    if (const char* path = std::getenv("ARGDUMP_FILE")) {
        if (FILE* out = std::fopen(path, "w")) {
            char cwd[4096];
            std::fprintf(out, "%s\n", getcwd(cwd, sizeof cwd) ? cwd : "?");
            for (int i = 1; i < argc; ++i) std::fprintf(out, "%s\n", argv[i]);
            std::fclose(out);
        }
    }
    std::printf("argdump: %d arguments\n", argc - 1);
    std::fflush(stdout);
    if (std::getenv("ARGDUMP_CRASH")) std::raise(SIGKILL);
    return 0;
}
