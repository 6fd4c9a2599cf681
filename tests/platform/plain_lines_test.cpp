// Plain lines while a program writes many in a row: written together, at most about 60 times a
// second, every line whole and in order; outside a batch each line at once.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <sstream>
#include <string>

#include "program/program.h"

namespace {

// Write system calls this process has made.
long Writes() {
    std::ifstream io("/proc/self/io");
    std::string key;
    long value = 0;
    while (io >> key >> value)
        if (key == "syscw:") return value;
    return -1;
}

TEST(PlainLines, ABatchIsWrittenTogetherAndWhole) {
    if (Writes() < 0) GTEST_SKIP() << "no /proc/self/io";
    EXPECT_EXIT(
        {
            char path[] = "/tmp/tavplain.XXXXXX";
            int fd = mkstemp(path);
            if (fd < 0 || dup2(fd, STDOUT_FILENO) < 0) _exit(2);
            long before = Writes();
            pc::WritePlainLine("first", 5);  // outside a batch: at once
            if (Writes() != before + 1) _exit(3);
            pc::BatchPlainLines(true);
            for (int i = 0; i < 5000; ++i) {
                std::string line = "Searching directory C:\\D" + std::to_string(i);
                pc::WritePlainLine(line.data(), line.size());
            }
            pc::BatchPlainLines(false);
            long writes = Writes() - before - 1;
            std::ifstream in(path);
            std::stringstream text;
            text << in.rdbuf();
            unlink(path);
            std::string expected = "first\n";
            for (int i = 0; i < 5000; ++i) expected += "Searching directory C:\\D" + std::to_string(i) + "\n";
            if (text.str() != expected) _exit(4);
            _exit(writes >= 1 && writes < 100 ? 0 : 5);
        },
        testing::ExitedWithCode(0), "");
}

}  // namespace
