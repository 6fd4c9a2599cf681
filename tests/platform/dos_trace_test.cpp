// The trace of the DOS services: with trace=/path set, every DOS call a bug report needs (opening,
// closing, finding, changing directory, replacing, running a program) leaves one line with its
// result; without it, nothing.
#include <fstream>
#include <sstream>

#include "tests/platform/dos_fixture.h"

namespace {

std::string ReadText(const std::string& path) {
    std::ifstream in(path);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

TEST_F(DosTest, CallsAndTheirResultsAreTraced) {
    File("menus/TAVREN.TMU", "Main\r\n");
    File("bin/prog", "#!/bin/sh\nexit 3\n", 0755);
    std::string trace = MakeTemp() + "/trace.log";
    auto act = [] {
        int handle = 0;
        pc::FileOpen("C:\\MISSING.TXT", pc::OpenMode::Read, handle);
        pc::ChangeDir("C:\\MENUS");
        pc::FileOpen("TAVREN.TMU", pc::OpenMode::Read, handle);
        pc::FileClose(handle);
        pc::SearchRec rec;
        for (int r = pc::FindFirst("C:\\MENUS\\*.TMU", pc::kAttrAny, rec); r == 0; r = pc::FindNext(rec)) {
        }
        pc::ReplaceTextFile("NEW.TMU", "x", 1);
        int exitCode = 0;
        pc::Exec("C:\\BIN\\PROG", "one two", exitCode);
    };
    act();  // tracing off: nothing is written anywhere
    EXPECT_FALSE(std::filesystem::exists(trace));

    std::string error;
    ASSERT_TRUE(pc::ApplySettings({.trace = trace}, error)) << error;
    ASSERT_EQ(pc::ChangeDir("C:\\"), pc::kErrNone);
    act();
    std::string text = ReadText(trace);
    for (const char* line :
         {"DOS open C:\\MISSING.TXT read -> 2 handle -1\n", "DOS chdir C:\\MENUS -> 0 C:\\MENUS\n",
          "DOS open TAVREN.TMU read -> 0 handle 5\n", "DOS close handle 5 -> 0\n",
          "DOS find-first C:\\MENUS\\*.TMU attr 3F -> 0 NEW.TMU\n", "DOS find-next -> 18 after 2 entries\n",
          "DOS replace NEW.TMU 1 bytes -> 0\n", "exec C:\\BIN\\PROG [one two]\n",
          "exec C:\\BIN\\PROG: exit code 3\n"})
        EXPECT_NE(text.find(line), std::string::npos) << "missing: " << line << "in:\n" << text;
}

}  // namespace
