#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "generator_fixture.h"

namespace {

class WriterTest : public GeneratorTest {
   protected:
    void SetUp() override {
        GeneratorTest::SetUp();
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

TEST_F(WriterTest, TemporaryFileThatCannotBeCreatedLeavesTheOldFile) {
    // Something that is no file already holds the temporary name of the second menu.
    std::filesystem::create_directories(Host("inst/TOOLS.$$$"));
    Prepare();
    EXPECT_NE(WriteMenuFiles(), 0);
    EXPECT_EQ(Work("TAVREN.TMU"), newRoot);  // written before the failure
    EXPECT_EQ(Work("TOOLS.TMU"), "Old tools\r\n");
    EXPECT_TRUE(std::filesystem::is_directory(Host("inst/TOOLS.$$$")));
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

TEST_F(WriterTest, FailedWriteRemovesTheTemporaryFileAndLeavesTheOldOne) {
    // Writes to the temporary name land on a full disk.
    ASSERT_EQ(symlink("/dev/full", Host("inst/TAVREN.$$$").c_str()), 0);
    Prepare();
    EXPECT_EQ(WriteMenuFiles(), 101);
    EXPECT_EQ(Work("TAVREN.TMU"), "Old root\r\nOld|C:\\|OLD|\r\n");
    EXPECT_EQ(Work("TOOLS.TMU"), "Old tools\r\n");
    EXPECT_EQ(MenuFiles(), (std::vector<std::string>{"TAVREN.TMU", "TOOLS.TMU"}));
}

TEST_F(WriterTest, WriteFailureStopsTheProgramWithTheRunTimeError) {
    ASSERT_EQ(symlink("/dev/full", Host("inst/TAVREN.$$$").c_str()), 0);
    EXPECT_EXIT(RunGenerator(), testing::ExitedWithCode(101), "");
    EXPECT_EQ(Work("TAVREN.TMU"), "Old root\r\nOld|C:\\|OLD|\r\n");
    EXPECT_EQ(MenuFiles(), (std::vector<std::string>{"TAVREN.TMU", "TOOLS.TMU"}));
}

}  // namespace
