#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <functional>
#include <string>
#include <vector>

#include "dos_internal.h"
#include "generator_fixture.h"
#include "tests/support/small_disk.h"

using namespace generator;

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
    const std::string oldRoot = "Old root\r\nOld|C:\\|OLD|\r\n";
    const std::string oldTools = "Old tools\r\n";
    const std::string newRoot = "Root\r\nVi|C:\\BIN|VI|\r\nTools||TAVREN|TOOLS.TMU\r\n";
    const std::string newTools = "Tools\r\nList|C:\\BIN|LS|\r\nVi|C:\\BIN|VI|\r\n";
};

// Each menu file replaced is kept as NAME.BAK, and the output says so. A second run that writes
// the same menus changes nothing, so NAME.BAK still holds the user's own menus.
TEST_F(WriterTest, ReplacedMenusAreKeptAsBakOneGeneration) {
    EXPECT_EQ(RunGenerator(), 0);
    EXPECT_EQ(Work("TAVREN.TMU"), newRoot);
    EXPECT_EQ(Work("TOOLS.TMU"), newTools);
    EXPECT_EQ(Work("TAVREN.BAK"), oldRoot);
    EXPECT_EQ(Work("TOOLS.BAK"), oldTools);
    EXPECT_EQ(MenuFiles(), (std::vector<std::string>{"TAVREN.BAK", "TAVREN.TMU", "TOOLS.BAK", "TOOLS.TMU"}));
    EXPECT_EQ(Row(21), "TAVGEN: Writing Root.");
    EXPECT_EQ(Row(22), "TAVGEN: The menu it replaces is kept as TAVREN.BAK.");
    EXPECT_EQ(Row(23), "TAVGEN: Writing Tools.");
    EXPECT_EQ(Row(24), "TAVGEN: The menu it replaces is kept as TOOLS.BAK.");

    EXPECT_EQ(RunGenerator(), 0);
    EXPECT_EQ(Work("TAVREN.BAK"), oldRoot);
    EXPECT_EQ(Work("TOOLS.BAK"), oldTools);
    EXPECT_EQ(Row(23), "TAVGEN: Writing Root.");
    EXPECT_EQ(Row(24), "TAVGEN: Writing Tools.");
    EXPECT_EQ(MenuFiles(), (std::vector<std::string>{"TAVREN.BAK", "TAVREN.TMU", "TOOLS.BAK", "TOOLS.TMU"}));

    // A menu that is new has nothing to keep; one that changed again keeps the last generation.
    std::filesystem::remove(Host("inst/TOOLS.TMU"));
    std::filesystem::remove(Host("inst/TOOLS.BAK"));
    WriteFile("inst/TAVREN.TMU", "Edited\r\n");
    EXPECT_EQ(RunGenerator(), 0);
    EXPECT_EQ(Work("TAVREN.BAK"), "Edited\r\n");
    EXPECT_EQ(Work("TOOLS.BAK"), "<none>");
    EXPECT_EQ(Work("TOOLS.TMU"), newTools);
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
    EXPECT_EQ(MenuFiles(), (std::vector<std::string>{"TAVREN.$$$", "TAVREN.BAK", "TAVREN.TMU", "TOOLS.$$$",
                                                     "TOOLS.BAK", "TOOLS.TMU"}));
}

// A menu file keeps its mode, and one that is a link to a menu file elsewhere stays a link: what
// it leads to is replaced, and its old text is kept beside the link, with its mode.
TEST_F(WriterTest, MenuFilesKeepTheirModeAndLinks) {
    chmod(Host("inst/TAVREN.TMU").c_str(), 0600);
    WriteFile("inst/TAVREN.BAK", "An older copy\r\n");  // kept from before, readable by all
    chmod(Host("inst/TAVREN.BAK").c_str(), 0644);
    WriteFile("outside/tools.tmu", "Old tools elsewhere\r\n");
    chmod(Host("outside/tools.tmu").c_str(), 0640);
    std::filesystem::remove(Host("inst/TOOLS.TMU"));
    ASSERT_EQ(symlink("../outside/tools.tmu", Host("inst/TOOLS.TMU").c_str()), 0);
    Prepare();
    EXPECT_EQ(WriteMenuFiles(), 0);
    EXPECT_EQ(Work("TAVREN.TMU"), newRoot);
    EXPECT_EQ(Read("outside/tools.tmu"), newTools);
    EXPECT_EQ(Work("TOOLS.BAK"), "Old tools elsewhere\r\n");
    struct stat st {};
    ASSERT_EQ(stat(Host("inst/TAVREN.TMU").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0600u);
    // The copies kept are as private as the menus they keep.
    ASSERT_EQ(stat(Host("inst/TAVREN.BAK").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0600u);
    EXPECT_EQ(Work("TAVREN.BAK"), oldRoot);
    ASSERT_EQ(stat(Host("inst/TOOLS.BAK").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0640u);
    ASSERT_EQ(lstat(Host("inst/TOOLS.TMU").c_str(), &st), 0);
    EXPECT_TRUE(S_ISLNK(st.st_mode));
    ASSERT_EQ(stat(Host("outside/tools.tmu").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0640u);
}

// A file the run may not write is found before anything is written: the run reports it by line,
// ends with its DOS error, and every menu (and every kept copy) is as it was. TOOLS comes after
// TAVREN in the table, so a run that wrote as it went would have replaced the root menu already.
// Run as a user without root's power to write anything.
TEST_F(WriterTest, ARefusedFileIsFoundBeforeAnyWrite) {
    struct Case {
        const char* name;
        std::function<void()> arrange;
        const char* line;
    };
    const std::vector<Case> cases = {
        {"read-only menu", [this] { chmod(Host("inst/TOOLS.TMU").c_str(), 0444); },
         "TAVGEN: Unable to write TOOLS.TMU - access denied (DOS error 5). No menu was changed."},
        {"menu linked to a foreign file",
         [this] {
             WriteFile("outside/victim", "victim");
             std::filesystem::remove(Host("inst/TOOLS.TMU"));
             symlink(Host("outside/victim").c_str(), Host("inst/TOOLS.TMU").c_str());
         },
         "TAVGEN: Unable to write TOOLS.TMU - access denied (DOS error 5). No menu was changed."},
        {"menu name taken by a directory",
         [this] {
             std::filesystem::remove(Host("inst/TOOLS.TMU"));
             std::filesystem::create_directories(Host("inst/TOOLS.TMU/KEEP"));
         },
         "TAVGEN: Unable to write TOOLS.TMU - access denied (DOS error 5). No menu was changed."},
        {"kept copy linked to a foreign file",
         [this] {
             WriteFile("outside/victim", "victim");
             symlink(Host("outside/victim").c_str(), Host("inst/TOOLS.BAK").c_str());
         },
         "TAVGEN: Unable to keep TOOLS.TMU as TOOLS.BAK - access denied (DOS error 5). No menu was changed."},
        {"menu that cannot be read to be kept", [this] { chmod(Host("inst/TOOLS.TMU").c_str(), 0200); },
         "TAVGEN: Unable to read TOOLS.TMU to keep it as TOOLS.BAK - access denied (DOS error 5). No menu "
         "was "
         "changed."},
    };
    for (const char* d : {"", "/c", "/d", "/inst", "/outside"}) chmod((root_ + d).c_str(), 0777);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        for (const std::string& name : MenuFiles()) std::filesystem::remove_all(Host("inst/" + name));
        Files();
        // The menus are the user's own, but for what the case changes.
        for (const std::string& name : MenuFiles()) lchown(Host("inst/" + name).c_str(), 65534, 65534);
        c.arrange();
        std::vector<std::string> before = MenuFiles();
        std::string toolsBefore = Read("outside/victim");
        EXPECT_EXIT(
            {
                if (geteuid() == 0 && (setgid(65534) != 0 || setuid(65534) != 0)) _exit(2);
                pc::dosimpl::ForgetIdentity();
                pc::dosimpl::ForgetViews();
                int code = RunGenerator();
                _exit(Rows(20, 25).find(c.line) != std::string::npos ? code : 100);
            },
            testing::ExitedWithCode(5), "");
        EXPECT_EQ(Work("TAVREN.TMU"), oldRoot);
        EXPECT_EQ(MenuFiles(), before);
        EXPECT_EQ(Read("outside/victim"), toolsBefore);
        chmod(Host("inst/TOOLS.TMU").c_str(), 0644);
    }
}

// A full disk: at once (nothing fits), and after the root menu and its kept copy were written
// (two pages of the small disk left: the second menu does not fit). Either way every file is as
// it was, nothing is left beside them, the line says why, and the run ends with the run time's 101.
TEST_F(WriterTest, FullDiskLeavesEveryMenuAsItWasAndEndsWith101) {
    if (!testdisk::SmallDiskPossible()) GTEST_SKIP() << "no small file system can be mounted here";
    for (size_t roomLeft : {size_t(0), size_t(2 * 4096)}) {
        auto run = [&] {
            if (!testdisk::MountSmallDisk(Host("inst"), 64 * 1024)) _exit(2);
            Files();  // the folder is empty now: the table and the old menus again
            testdisk::FillDisk(Host("inst"));
            std::filesystem::resize_file(Host("inst/filler.bin"),
                                         std::filesystem::file_size(Host("inst/filler.bin")) - roomLeft);
            int code = RunGenerator();
            if (Work("TAVREN.TMU") != oldRoot || Work("TOOLS.TMU") != oldTools) _exit(3);
            if (MenuFiles() != std::vector<std::string>{"TAVREN.TMU", "TOOLS.TMU", "filler.bin"}) _exit(4);
            std::string failed = roomLeft == 0 ? "keep TAVREN.TMU as TAVREN.BAK" : "write TOOLS.TMU";
            if (Rows(20, 25).find("TAVGEN: Unable to " + failed +
                                  " - the disk is full (DOS error 39). No menu was changed.") ==
                std::string::npos)
                _exit(5);
            _exit(code);
        };
        EXPECT_EXIT(run(), testing::ExitedWithCode(101), "") << "room left " << roomLeft;
    }
}

}  // namespace
