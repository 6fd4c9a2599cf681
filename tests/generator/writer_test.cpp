#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "dos_internal.h"
#include "generator_fixture.h"
#include "tests/support/small_disk.h"

namespace {

class WriterTest : public GeneratorTest {
   protected:
    void SetUp() override {
        GeneratorTest::SetUp();
        Files();
    }
    void Files() {
        Program("c/BIN/VI.EXE");
        Program("c/BIN/LS.EXE");
        WriteFile("inst/TAVREN.TMU", "Old root\r\nOld|C:\\|OLD|\r\n");
        WriteFile("inst/TOOLS.TMU", "Old tools\r\n");
        Table({"MENU|Root|TAVREN", "CMD|VI.EXE|Vi|VI", "LINK|Tools|TOOLS", "MENU|Tools|TOOLS",
               "CMD|LS.EXE|List|LS", "CMD|VI.EXE|Vi|VI"});
    }
    // The steps of a run up to the writing.
    void Prepare() {
        ASSERT_TRUE(ReadTable());
        ASSERT_TRUE(ResolveLinks());
        SearchDrives();
        DropAndFoldLinks();
    }
    const std::string newRoot = "Root\r\nVi|C:\\BIN|VI|\r\nTools||TAVREN|TOOLS.TMU\r\n";
    const std::string newTools = "Tools\r\nList|C:\\BIN|LS|\r\nVi|C:\\BIN|VI|\r\n";
};

TEST_F(WriterTest, ReplacesOldFilesAndLeavesNoTemporaryFile) {
    Prepare();
    EXPECT_EQ(WriteMenuFiles(), 0);
    EXPECT_EQ(Work("TAVREN.TMU"), newRoot);
    EXPECT_EQ(Work("TOOLS.TMU"), newTools);
    EXPECT_EQ(MenuFiles(), (std::vector<std::string>{"TAVREN.TMU", "TOOLS.TMU"}));
}

// What an earlier run or another user left under a fixed temporary name is neither in the way
// nor written through.
TEST_F(WriterTest, LeftoversUnderTheOldTemporaryNameAreLeftAlone) {
    std::filesystem::create_directories(Host("inst/TOOLS.$$$"));
    WriteFile("outside/victim", "victim");
    ASSERT_EQ(symlink(Host("outside/victim").c_str(), Host("inst/TAVREN.$$$").c_str()), 0);
    Prepare();
    EXPECT_EQ(WriteMenuFiles(), 0);
    EXPECT_EQ(Work("TAVREN.TMU"), newRoot);
    EXPECT_EQ(Work("TOOLS.TMU"), newTools);
    EXPECT_EQ(Read("outside/victim"), "victim");
    EXPECT_TRUE(std::filesystem::is_directory(Host("inst/TOOLS.$$$")));
    EXPECT_EQ(MenuFiles(), (std::vector<std::string>{"TAVREN.$$$", "TAVREN.TMU", "TOOLS.$$$", "TOOLS.TMU"}));
}

// A menu file keeps its mode, and one that is a link to a menu file elsewhere stays a link: what
// it leads to is replaced.
TEST_F(WriterTest, MenuFilesKeepTheirModeAndLinks) {
    chmod(Host("inst/TAVREN.TMU").c_str(), 0600);
    WriteFile("outside/tools.tmu", "Old tools elsewhere\r\n");
    chmod(Host("outside/tools.tmu").c_str(), 0640);
    std::filesystem::remove(Host("inst/TOOLS.TMU"));
    ASSERT_EQ(symlink("../outside/tools.tmu", Host("inst/TOOLS.TMU").c_str()), 0);
    Prepare();
    EXPECT_EQ(WriteMenuFiles(), 0);
    EXPECT_EQ(Work("TAVREN.TMU"), newRoot);
    EXPECT_EQ(Read("outside/tools.tmu"), newTools);
    struct stat st {};
    ASSERT_EQ(stat(Host("inst/TAVREN.TMU").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0600u);
    ASSERT_EQ(lstat(Host("inst/TOOLS.TMU").c_str(), &st), 0);
    EXPECT_TRUE(S_ISLNK(st.st_mode));
    ASSERT_EQ(stat(Host("outside/tools.tmu").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0640u);
    EXPECT_EQ(MenuFiles(), (std::vector<std::string>{"TAVREN.TMU", "TOOLS.TMU"}));
}

// A read-only menu file (attribute 01h) is refused as DOS refuses it: the run stops with the
// run-time error 5 and the file stays. Checked as a user without root's power to write anything.
TEST_F(WriterTest, ReadOnlyMenuFileStopsTheRunWithError5) {
    for (const char* d : {"", "/c", "/d", "/inst"}) chmod((root_ + d).c_str(), 0777);
    chmod(Host("inst/TAVREN.TMU").c_str(), 0444);
    EXPECT_EXIT(
        {
            if (geteuid() == 0 && (setgid(65534) != 0 || setuid(65534) != 0)) _exit(2);
            pc::dosimpl::ForgetIdentity();
            pc::dosimpl::ForgetViews();
            RunGenerator();
            _exit(3);
        },
        testing::ExitedWithCode(5), "");
    EXPECT_EQ(Work("TAVREN.TMU"), "Old root\r\nOld|C:\\|OLD|\r\n");
    EXPECT_EQ(MenuFiles(), (std::vector<std::string>{"TAVREN.TMU", "TOOLS.TMU"}));
    chmod(Host("inst/TAVREN.TMU").c_str(), 0644);
}

TEST_F(WriterTest, FailedRenameRemovesTheTemporaryFile) {
    std::filesystem::remove(Host("inst/TAVREN.TMU"));
    std::filesystem::create_directories(Host("inst/TAVREN.TMU/KEEP"));
    Prepare();
    EXPECT_NE(WriteMenuFiles(), 0);
    EXPECT_TRUE(std::filesystem::is_directory(Host("inst/TAVREN.TMU/KEEP")));
    EXPECT_EQ(Work("TOOLS.TMU"), "Old tools\r\n");  // the run stopped at the first failure
    EXPECT_EQ(MenuFiles(), (std::vector<std::string>{"TAVREN.TMU", "TOOLS.TMU"}));
}

// A full disk: the menus written before it stand, the one that did not fit keeps its old text,
// nothing is left beside them, and the program stops with the run-time error 101.
TEST_F(WriterTest, FullDiskKeepsTheOldFilesAndStopsWith101) {
    if (!testdisk::SmallDiskPossible()) GTEST_SKIP() << "no small file system can be mounted here";
    for (bool wholeProgram : {false, true}) {
        EXPECT_EXIT(
            {
                if (!testdisk::MountSmallDisk(Host("inst"), 64 * 1024)) _exit(2);
                Files();  // the folder is empty now: the table and the old menus again
                testdisk::FillDisk(Host("inst"));
                if (wholeProgram) RunGenerator();
                Prepare();
                int error = WriteMenuFiles();
                if (Work("TAVREN.TMU") != "Old root\r\nOld|C:\\|OLD|\r\n" ||
                    Work("TOOLS.TMU") != "Old tools\r\n")
                    _exit(3);
                if (MenuFiles() != std::vector<std::string>{"TAVREN.TMU", "TOOLS.TMU", "filler.bin"})
                    _exit(4);
                _exit(error);
            },
            testing::ExitedWithCode(101), "")
            << "whole program " << wholeProgram;
    }
}

}  // namespace
