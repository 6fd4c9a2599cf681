// The trace: off unless set, one timestamped line per event, from every program of the machine.
#include "pc/trace.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>

#include "pc/machine_state.h"
#include "program/program.h"
#include "tests/common/tempdir.h"

namespace {

std::string ReadAll(const std::string& path) {
    std::ifstream in(path);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

TEST(Trace, OffUnlessSetAndThenOneLinePerEventFromEachProgram) {
    TempDrive drive;
    EXPECT_FALSE(pc::TraceOn());
    // Traced while the trace is off, so this text must be missing from the log and from the count
    // of three below.
    pc::TraceLine("never written %d", 1);

    std::string path = drive.Host("trace.log");
    std::string error;
    ASSERT_TRUE(pc::ApplySettings({.trace = path}, error)) << error;
    EXPECT_TRUE(pc::TraceOn());
    pc::TraceLine("key %04X", 0x011B);
    // A child on the same machine appends to the same file.
    pid_t child = fork();
    if (child == 0) {
        pc::TraceLine("child line");
        // _exit keeps the child from running the rest of the test and from flushing stdio buffers
        // copied by the fork.
        _exit(0);
    }
    int status = 0;
    // Waiting ensures the child has finished before the long line is traced and the log is read.
    waitpid(child, &status, 0);
    // An event this long must still give exactly one well-formed line; how much of it is kept is
    // not checked.
    std::string long_text(2000, 'x');
    pc::TraceLine("%s", long_text.c_str());

    std::string text = ReadAll(path);
    // Matches, for example, "  0.001234 name[42] key 011B" with its newline.
    std::regex line(R"( *\d+\.\d{6} \S+\[\d+\] [^\n]*\n)");
    std::istringstream lines(text);
    std::string one;
    int count = 0;
    while (std::getline(lines, one)) {
        // getline drops the newline the pattern requires, so it is put back.
        EXPECT_TRUE(std::regex_match(one + "\n", line)) << one.substr(0, 80);
        ++count;
    }
    EXPECT_EQ(count, 3);
    EXPECT_NE(text.find("key 011B\n"), std::string::npos);
    EXPECT_NE(text.find("child line\n"), std::string::npos);
    EXPECT_EQ(text.find("never written"), std::string::npos);
}

}  // namespace
