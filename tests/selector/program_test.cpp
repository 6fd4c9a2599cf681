// TAVREN.OV4 itself, run as a child of a headless machine: the keys wait in the machine's
// keyboard buffer, the answer is read back from PICKFILE.OP.
#include <cstdlib>
#include <filesystem>
#include <string>

#include "pc/bios.h"
#include "selector/pickfile.h"
#include "selector_fixture.h"

namespace {

using namespace keys;

const std::string kSelector = TAV_BIN_DIR "/TAVREN.OV4";
const std::string kViewer = TAV_BIN_DIR "/../test-programs/viewer_standin";

class ProgramTest : public SelectorTest {
   protected:
    void SetUp() override {
        SelectorTest::SetUp();
        Make("MENU/");
        Make("WORK/");
        std::filesystem::create_symlink(kSelector, Host("MENU/TAVREN.OV4"));
        dump_ = Host("viewer.dump");
        setenv("STANDIN_DUMP", dump_.c_str(), 1);
        ASSERT_EQ(pc::ChangeDir("C:\\WORK"), 0);
    }
    void TearDown() override {
        unsetenv("STANDIN_DUMP");
        SelectorTest::TearDown();
    }
    // Runs the selector with the command tail; returns its exit code.
    static int Run(const std::string& tail, std::initializer_list<uint16_t> keys = {}) {
        pc::BiosFlushKeys();
        Keys(keys);
        int exitCode = -1;
        EXPECT_EQ(pc::Exec("C:\\MENU\\TAVREN.OV4", tail.c_str(), exitCode), 0);
        pc::BiosFlushKeys();
        return exitCode;
    }
    std::string Answer() const { return Read("WORK/PICKFILE.OP"); }
    // The records the viewer stand-in left: its command tail and the screen it found.
    struct Viewed {
        std::string tail;
        std::string screen;  // 4000 bytes
        uint8_t Attr(int col, int row) const {
            return uint8_t(screen[size_t(2 * ((row - 1) * 80 + col - 1) + 1)]);
        }
    };
    std::vector<Viewed> ViewerRuns() const {
        std::string all = Read("viewer.dump");
        std::vector<Viewed> runs;
        size_t at = 0;
        while (at < all.size()) {
            size_t eol = all.find('\n', at);
            if (eol == std::string::npos || eol + 1 + 4000 > all.size()) break;
            runs.push_back({all.substr(at, eol - at), all.substr(eol + 1, 4000)});
            at = eol + 1 + 4000;
        }
        return runs;
    }
    std::string dump_;
};

TEST_F(ProgramTest, EscWritesAnEmptyLine) {
    Make("WORK/A.TXT");
    EXPECT_EQ(Run("*.TXT C:\\MENU", {kEsc}), 0);
    EXPECT_EQ(Answer(), "\r\n");
}

TEST_F(ProgramTest, APickedFileIsItsFullPathInUpperCase) {
    Make("README");
    Make("WORK/notes.txt");
    EXPECT_EQ(Run("C:\\*.* C:\\MENU", {Key('r'), kEnter}), 0);
    EXPECT_EQ(Answer(), "C:\\README.\r\n");
    EXPECT_EQ(Run("*.txt", {kEnter}), 0);
    EXPECT_EQ(Answer(), "C:\\WORK\\NOTES.TXT\r\n");
}

TEST_F(ProgramTest, MasksWithoutWildcardsAnswerWithoutAList) {
    Make("AUTOEXEC.BAT");
    Make("DOS/EDIT.COM");
    Make("DOS/DEBUG.EXE");
    for (int i = 0; i < 80 * 25; ++i) pc::MemoryAt(pc::kColourVideo)[2 * i] = uint8_t('0' + i % 10);
    std::vector<uint8_t> screen = Snapshot();
    struct Case {
        const char* tail;
        const char* answer;
    };
    const Case cases[] = {
        {"C:\\AUTOEXEC.BAT", "C:\\AUTOEXEC.BAT\r\n"},
        {"c:\\dos\\edit.com C:\\MENU", "C:\\DOS\\EDIT.COM\r\n"},
        {"C:\\DOS\\NEW.TXT", "C:\\DOS\\NEW.TXT\r\n"},
        {"C:\\NODIR\\NEW.TXT", "\r\n"},
        {"Q:\\X.TXT", "\r\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.tail);
        EXPECT_EQ(Run(c.tail, {kEnd, kEnter}), 0);
        EXPECT_EQ(Answer(), c.answer);
        EXPECT_EQ(Snapshot(), screen);  // no list was shown
    }
    // A directory is listed as with \*.*: End and Enter pick its last file.
    EXPECT_EQ(Run("C:\\DOS", {kEnd, kEnter}), 0);
    EXPECT_EQ(Answer(), "C:\\DOS\\EDIT.COM\r\n");
    EXPECT_EQ(Snapshot(), screen);  // and its window is gone again
}

TEST_F(ProgramTest, AnotherDriveIsListedAndTheAnswerLandsWhereTheProgramStarted) {
    Make("FLOPPY/DISK.TXT");
    ASSERT_TRUE(pc::MapDrive('A', Host("FLOPPY").c_str()));
    EXPECT_EQ(Run("A: C:\\MENU", {kEnter}), 0);
    EXPECT_EQ(Answer(), "A:\\DISK.TXT\r\n");
    EXPECT_FALSE(std::filesystem::exists(Host("FLOPPY/PICKFILE.OP")));
    EXPECT_EQ(pc::GetCurrentDrive(), 'C');
    EXPECT_EQ(pc::GetCurrentDir(), "C:\\WORK");
}

TEST_F(ProgramTest, HelpRunsTheViewerFromTheHomeDirectory) {
    Make("WORK/A.TXT");
    std::filesystem::create_symlink(kViewer, Host("MENU/TAVREN.OV3"));
    std::filesystem::create_symlink(kViewer, Host("TAVREN.OV3"));
    EXPECT_EQ(Run("*.TXT C:\\MENU", {kF1, Key('?'), kEnter}), 0);
    EXPECT_EQ(Answer(), "C:\\WORK\\A.TXT\r\n");  // the list carried on
    std::vector<Viewed> runs = ViewerRuns();
    ASSERT_EQ(runs.size(), 2u);
    EXPECT_EQ(runs[0].tail, "C:\\MENU\\TAVPICK1.HLP");
    EXPECT_EQ(runs[1].tail, "C:\\MENU\\TAVPICK1.HLP");
    EXPECT_EQ(runs[0].Attr(18, 4), 0x5F);  // the list was open underneath, the bar on a.txt
    // Without a home directory: the root of the current drive.
    std::filesystem::remove(dump_);
    EXPECT_EQ(Run("", {kF1, kEsc}), 0);
    runs = ViewerRuns();
    ASSERT_EQ(runs.size(), 1u);
    EXPECT_EQ(runs[0].tail, "\\TAVPICK1.HLP");
    // No viewer at all: help does nothing and the list goes on.
    std::filesystem::remove(Host("MENU/TAVREN.OV3"));
    std::filesystem::remove(dump_);
    EXPECT_EQ(Run("*.TXT C:\\MENU", {kF1, kEnter}), 0);
    EXPECT_EQ(Answer(), "C:\\WORK\\A.TXT\r\n");
    EXPECT_FALSE(std::filesystem::exists(dump_));
}

TEST_F(ProgramTest, MonochromeAdapterShowsTheMonochromeSet) {
    Make("WORK/A.TXT");
    Make("WORK/SUB/");
    std::filesystem::create_symlink(kViewer, Host("MENU/TAVREN.OV3"));
    EXPECT_EQ(Run("*.* C:\\MENU", {kF1, kHome, kF1, kEsc}), 0);
    pc::BiosSetVideoMode(pc::kModeMono);
    EXPECT_EQ(Run("*.* C:\\MENU", {kF1, kHome, kF1, kEsc}), 0);
    std::vector<Viewed> runs = ViewerRuns();
    ASSERT_EQ(runs.size(), 4u);
    // Entries ..\ SUB\ a.txt: the bar starts on a.txt (a file), then Home puts it on ..\.
    EXPECT_EQ(runs[0].Attr(33, 4), 0x5F);
    EXPECT_EQ(runs[0].Attr(3, 4), 0x13);
    EXPECT_EQ(runs[0].Attr(2, 3), 0x1F);
    EXPECT_EQ(runs[1].Attr(3, 4), 0x5F);
    EXPECT_EQ(runs[2].Attr(33, 4), 0x70);  // reverse
    EXPECT_EQ(runs[2].Attr(3, 4), 0x0F);   // a directory: bright
    EXPECT_EQ(runs[2].Attr(2, 3), 0x07);
    EXPECT_EQ(runs[2].Attr(30, 3), 0x0F);  // the title
    EXPECT_EQ(runs[3].Attr(3, 4), 0x78);
}

TEST_F(ProgramTest, APickFileThatCannotBeWrittenStopsWithTheRunTimeError) {
    Make("WORK/PICKFILE.OP/");  // a directory of that name
    EXPECT_EQ(Run("C:\\X.TXT"), 5);
    std::string screen;
    for (int i = 0; i < 80 * 25; ++i) screen += char(pc::MemoryAt(pc::kColourVideo)[2 * i]);
    EXPECT_NE(screen.find("Runtime error 005 at 0000:0000."), std::string::npos);
    EXPECT_TRUE(std::filesystem::is_directory(Host("WORK/PICKFILE.OP")));
    for (const auto& entry : std::filesystem::directory_iterator(Host("WORK")))
        EXPECT_EQ(entry.path().filename(), "PICKFILE.OP");  // no temporary file left behind
}

TEST_F(ProgramTest, AnAnswerTheCurrentDirectoryCannotTakeGoesToTheHomeDirectory) {
    Make("WORK/PICKFILE.OP/");  // access denied here
    EXPECT_EQ(Run("C:\\X.TXT C:\\MENU"), 0);
    EXPECT_EQ(Read("MENU/PICKFILE.OP"), "C:\\X.TXT\r\n");
    EXPECT_TRUE(std::filesystem::is_directory(Host("WORK/PICKFILE.OP")));
    // Nowhere to go: the home directory cannot take it either.
    Make("MENU/PICKFILE.OP", "");
    std::filesystem::remove(Host("MENU/PICKFILE.OP"));
    Make("MENU/PICKFILE.OP/");
    EXPECT_EQ(Run("C:\\Y.TXT C:\\MENU"), 5);
}

TEST_F(ProgramTest, AnOldAnswerIsReplacedWhole) {
    Make("WORK/PICKFILE.OP", std::string(5000, 'x'));
    EXPECT_EQ(Run("C:\\X.TXT"), 0);
    EXPECT_EQ(Answer(), "C:\\X.TXT\r\n");
    // A symbolic link to a result file elsewhere is written through; the link stays.
    Make("ELSEWHERE/SHARED.OP", "old");
    std::filesystem::remove(Host("WORK/PICKFILE.OP"));
    std::filesystem::create_symlink(Host("ELSEWHERE/SHARED.OP"), Host("WORK/PICKFILE.OP"));
    EXPECT_EQ(Run("C:\\Y.TXT"), 0);
    EXPECT_EQ(Read("ELSEWHERE/SHARED.OP"), "C:\\Y.TXT\r\n");
    EXPECT_TRUE(std::filesystem::is_symlink(Host("WORK/PICKFILE.OP")));
    // A link to any other file is no answer of ours to replace: the run-time error stop, and the
    // file it points to is left as it was.
    Make("ELSEWHERE/NOTES.TXT", "keep");
    std::filesystem::remove(Host("WORK/PICKFILE.OP"));
    std::filesystem::create_symlink(Host("ELSEWHERE/NOTES.TXT"), Host("WORK/PICKFILE.OP"));
    EXPECT_EQ(Run("C:\\Z.TXT"), 5);
    EXPECT_EQ(Read("ELSEWHERE/NOTES.TXT"), "keep");
}

TEST_F(ProgramTest, AReadOnlyPickFileStopsWithTheRunTimeError) {
    if (geteuid() == 0) GTEST_SKIP() << "every file is writable for root, so none is read-only";
    Make("WORK/PICKFILE.OP", "old\r\n");
    chmod(Host("WORK/PICKFILE.OP").c_str(), 0444);
    EXPECT_EQ(Run("C:\\X.TXT"), 5);
    EXPECT_EQ(Answer(), "old\r\n");
}

}  // namespace
