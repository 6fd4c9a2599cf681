// Nothing lost, nothing half-written: the menu file under the editor's commands when it holds
// more than the editor shows, when it is no plain file, and when it cannot be written.
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "editor_fixture.h"
#include "screen/windows.h"

using namespace console;
using namespace screen;

namespace edtest {
namespace {

std::string Items(int from, int to) {
    std::string s;
    for (int i = from; i <= to; ++i) s += "Item " + std::to_string(i) + "||CMD|\r\n";
    return s;
}

using RobustTest = EditorTest;

TEST_F(RobustTest, LinesBehindTheTenthItemAreKept) {
    for (int lines : {11, 12, 500}) {
        SCOPED_TRACE(lines);
        Write("TAVREN.TMU", "Main\r\n" + Items(1, lines));
        Keys("M<Enter>");
        EXPECT_TRUE(Edit('1', 1));
        EXPECT_EQ(Read("TAVREN.TMU"), "MMain\r\n" + Items(1, lines));
        Keys("y");
        EXPECT_TRUE(Edit('2', 3));
        EXPECT_EQ(Read("TAVREN.TMU"), "MMain\r\n" + Items(1, 2) + Items(4, lines));
        Keys("X<Enter>");
        EXPECT_TRUE(Edit('3', 10));
        EXPECT_EQ(Read("TAVREN.TMU"),
                  "MMain\r\n" + Items(1, 2) + Items(4, 10) + "XItem 11||CMD||\r\n" + Items(12, lines));
    }
}

TEST_F(RobustTest, AnInsertIntoAFullMenuIsRefusedWithABeep) {
    std::string menu = "Main\r\n" + Items(1, 10) + "|hidden\r\n";
    for (int slot : {1, 10, 11}) {  // 11: the exit entry of a menu of 10 items
        SCOPED_TRACE(slot);
        Write("TAVREN.TMU", menu);
        pc::SpeakerClearRecord();
        int frames = FramesDrawn();
        Keys("N<Enter>");
        EXPECT_FALSE(Edit('4', slot));
        EXPECT_EQ(Read("TAVREN.TMU"), menu);
        EXPECT_EQ(Beeps(), 1);
        EXPECT_EQ(FramesDrawn(), frames);  // no dialog opened
        EXPECT_EQ(WindowCount(), 0);
        while (KeysLeft()) ReadKeyChar();
    }
    // Nine items and lines behind them: the insert goes in, the tenth then shown is kept too.
    Write("TAVREN.TMU", "Main\r\n" + Items(1, 9) + "|x\r\n");
    Keys("N<Enter>");
    EXPECT_TRUE(Edit('4', 1));
    EXPECT_EQ(Read("TAVREN.TMU"), "Main\r\nN||||\r\n" + Items(1, 9) + "|x\r\n");
}

TEST_F(RobustTest, FieldsFiveAndSixOfAnEditedItemAreKept) {
    struct Case {
        std::string line;
        std::string after;  // the title edited: an "X" typed in front
    };
    for (const Case& c : {Case{"Prog|C:\\P|PROG|x|N|Y", "XProg|C:\\P|PROG|x|N|Y"},
                          {"Prog|C:\\P|PROG|x||Y", "XProg|C:\\P|PROG|x||Y"},
                          {"Prog|C:\\P|PROG|x|N", "XProg|C:\\P|PROG|x|N"},
                          {"Prog|C:\\P|PROG|x|N|Y|more", "XProg|C:\\P|PROG|x|N|Y|more"},
                          {"Prog|C:\\P|PROG|x", "XProg|C:\\P|PROG|x|"},
                          {"Prog", "XProg||||"}}) {
        SCOPED_TRACE(c.line);
        Write("TAVREN.TMU", "M\r\n" + c.line + "\r\n");
        Keys("X<Enter>");
        EXPECT_TRUE(Edit('3', 1));
        EXPECT_EQ(Read("TAVREN.TMU"), "M\r\n" + c.after + "\r\n");
    }
}

TEST_F(RobustTest, TheSlotChangedIsTheItemUnderTheBar) {
    // The shell leaves out lines with an empty item title: B is its item 2.
    const std::string menu = "M\r\n|hidden|X\r\nA\r\n\r\n|C:\\|Y\r\nB\r\nC\r\n";
    struct Case {
        char command;
        const char* keys;
        std::string after;
    };
    const Case cases[] = {
        {'3', "2<Enter>", "M\r\n|hidden|X\r\nA\r\n\r\n|C:\\|Y\r\n2B||||\r\nC\r\n"},
        {'2', "y", "M\r\n|hidden|X\r\nA\r\n\r\n|C:\\|Y\r\nC\r\n"},
        {'4', "N<Enter>", "M\r\n|hidden|X\r\nA\r\nN||||\r\n\r\n|C:\\|Y\r\nB\r\nC\r\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.command);
        Write("TAVREN.TMU", menu);
        Keys(c.keys);
        EXPECT_TRUE(Edit(c.command, 2));
        EXPECT_EQ(Read("TAVREN.TMU"), c.after);
    }
}

TEST_F(RobustTest, OddBytesAndLongLinesSurviveARewrite) {
    struct Case {
        const char* name;
        std::string before;
        char command;
        int slot;
        const char* keys;
        std::string after;
    };
    const std::string binary("B\0\xff\x07|\x1b[2J|C\0D|\x80\r\n", 17);
    const std::string longTitle = "T" + std::string(5000, 't');
    const std::string longItem = std::string(3000, 'i') + "|dir|CMD|" + std::string(2000, 'p');
    const Case cases[] = {
        {"binary bytes in another line", "M\r\n" + binary + "A\r\n", '3', 2, "Z<Enter>",
         "M\r\n" + binary + "ZA||||\r\n"},
        {"no line end at all", "Main", '4', 1, "N<Enter>", "Main\r\nN||||\r\n"},
        {"Ctrl-Z in the middle",
         "M\r\nA\r\nB\r\n\x1a"
         "C\r\nD",
         '2', 1, "y",
         "M\r\nB\r\n\x1a"
         "C\r\nD"},
        {"a long title kept whole", longTitle + "\r\nA\r\n", '3', 1, "Z<Enter>",
         longTitle + "\r\nZA||||\r\n"},
        // The form shows what the shell reads, the first 255 characters: the directory field is
        // empty there, and what is typed into it replaces it; the fields left alone stay whole.
        {"a long item: the fields left alone are kept whole", "M\r\n" + longItem + "\r\n", '3', 1,
         "<Down>C:<Enter>", "M\r\n" + std::string(3000, 'i') + "|C:|CMD|" + std::string(2000, 'p') + "|\r\n"},
        {"lone LF and CR line ends, each kept", "M\nX\rA\rB", '2', 1, "y", "M\nA\rB"},
        {"Linux line ends: the file stays a Linux text file", "M\nA\nB\n", '4', 2, "N<Enter>",
         "M\nA\nN||||\nB\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Write("TAVREN.TMU", c.before);
        Keys(c.keys);
        EXPECT_TRUE(Edit(c.command, c.slot));
        EXPECT_EQ(Read("TAVREN.TMU"), c.after);
        EXPECT_EQ(Files(), (std::vector<std::string>{"TAVREN.TMU"}));
    }
}

TEST_F(RobustTest, AFileTooBigForAMenuIsNotRewritten) {
    std::string huge = "Main\r\nA\r\n" + std::string(9u << 20, 'x');
    Write("TAVREN.TMU", huge);
    Keys("M<Enter>");
    EXPECT_FALSE(Edit('1', 1));
    EXPECT_EQ(Beeps(), 1);
    EXPECT_EQ(Read("TAVREN.TMU").size(), huge.size());
    while (KeysLeft()) ReadKeyChar();
}

TEST_F(RobustTest, AMissingFileIsCreatedWithWhatTheCommandMade) {
    Keys("New<Enter>");
    EXPECT_TRUE(Edit('1', 1));
    EXPECT_EQ(Read("TAVREN.TMU"), "New\r\n");
    Keys("I<Enter>");
    EXPECT_TRUE(Edit('4', 1, "SUB.TMU"));
    EXPECT_EQ(Read("SUB.TMU"), "\r\nI||||\r\n");
    Keys("<Esc>");
    EXPECT_FALSE(Edit('1', 1, "NONE.TMU"));
    EXPECT_FALSE(Exists("NONE.TMU"));
}

TEST_F(RobustTest, AMenuThatIsASymbolicLinkIsWrittenThroughToItsTarget) {
    std::filesystem::create_directory(Host("real"));
    Write("real/MAIN.TMU", "Main\r\nA\r\n");
    std::filesystem::create_symlink("real/MAIN.TMU", Host("TAVREN.TMU"));
    Keys("M<Enter>");
    EXPECT_TRUE(Edit('1', 1));
    EXPECT_TRUE(std::filesystem::is_symlink(Host("TAVREN.TMU")));
    EXPECT_EQ(Read("real/MAIN.TMU"), "MMain\r\nA\r\n");
    EXPECT_EQ(Files(), (std::vector<std::string>{"TAVREN.TMU", "real"}));
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(Host("real")), {}), 1);  // no temporary
}

TEST_F(RobustTest, ANewMenuNeverTakesANameThatIsThere) {
    Write("TAVREN.TMU", "M\r\n");
    Write("TAV1.TMU", "One\r\n");
    std::filesystem::create_symlink("elsewhere.txt", Host("TAV2.TMU"));  // dangling
    std::filesystem::create_directory(Host("TAV3.TMU"));
    Keys("S<Down*2>TAVREN<Enter>");
    EXPECT_TRUE(Edit('4', 1));
    EXPECT_EQ(Read("TAVREN.TMU"), "M\r\nS||TAVREN|TAV4.TMU|\r\n");
    EXPECT_EQ(Read("TAV4.TMU"), "S\r\n");
    EXPECT_EQ(Read("TAV1.TMU"), "One\r\n");
    EXPECT_FALSE(Exists("elsewhere.txt"));
    EXPECT_TRUE(std::filesystem::is_directory(Host("TAV3.TMU")));
}

// A file that cannot be written is refused before any dialog opens, with a message that says why;
// a write that fails all the same (a full disk) says so too. The old file stays as it was, no
// temporary file is left behind, and the program goes on.
class WriteFailureTest : public EditorTest {
   protected:
    void ExpectUntouched(const std::vector<std::string>& files) {
        EXPECT_EQ(Files(), files);
        if (std::filesystem::is_regular_file(Host("TAVREN.TMU"))) {
            EXPECT_EQ(Read("TAVREN.TMU"), menu_);
        }
    }
    // A full disk for this process: every file it writes ends after `bytes` (as a failed write,
    // not as the signal that would otherwise end the process).
    static void FullDiskAfter(rlim_t bytes) {
        rlimit limit{bytes, bytes};
        setrlimit(RLIMIT_FSIZE, &limit);
        signal(SIGXFSZ, SIG_IGN);
    }
    // The command refused with `message`, no dialog left open: the exit code of a child.
    int Refused(bool changed, std::string_view message) const {
        if (changed) return 2;
        if (message_.View() != message) {
            std::fprintf(stderr, "message: %s\n", message_.CStr());
            return 3;
        }
        if (WindowCount() != 0) return 4;
        return 0;
    }
    const std::string menu_ = "Main menu with a title\r\n" + Items(1, 8);
};

TEST_F(WriteFailureTest, AFailedWriteIsReportedAndKeepsTheOldFile) {
    Write("TAVREN.TMU", menu_);
    Keys("M<Enter>");
    EXPECT_EXIT(
        {
            FullDiskAfter(64);
            bool changed = Edit('1', 1);
            _exit(Refused(changed, "Menu not saved, write error - 'TAVREN.TMU'!"));
        },
        testing::ExitedWithCode(0), "");
    ExpectUntouched({"TAVREN.TMU"});
}

TEST_F(WriteFailureTest, ANewMenuDoesNotOutliveAFailedWrite) {
    // 4 bytes: the new menu's "Sub" and its line end do not fit; 20: they do, the menu does not.
    struct Case {
        rlim_t limit;
        const char* message;
    };
    for (const Case& c : {Case{4, "No new menu could be made for the link!"},
                          Case{20, "Menu not saved, write error - 'TAVREN.TMU'!"}}) {
        SCOPED_TRACE(c.limit);
        Write("TAVREN.TMU", menu_);
        Keys("Sub");
        Keys("<Down*2>");
        Keys("TAVREN");
        Keys("<Enter>");
        EXPECT_EXIT(
            {
                FullDiskAfter(c.limit);
                bool changed = Edit('4', 1);
                _exit(Refused(changed, c.message));
            },
            testing::ExitedWithCode(0), "");
        ExpectUntouched({"TAVREN.TMU"});
        pc::BiosFlushKeys();
    }
}

TEST_F(WriteFailureTest, AMenuThatCannotBeWrittenIsRefusedBeforeTheDialog) {
    std::filesystem::create_directory(Host("TAVREN.TMU"));
    Write("TAVREN.TMU/KEEP", "k");
    ASSERT_EQ(mkfifo(Host("PIPE.TMU").c_str(), 0644), 0);
    struct Case {
        const char* menu;
        const char* message;
    };
    const Case cases[] = {
        {"TAVREN.TMU", "Menu file cannot be written - 'TAVREN.TMU'!"},  // a directory
        {"PIPE.TMU", "Menu file cannot be written - 'PIPE.TMU'!"},      // read without blocking
        {"NODIR\\X.TMU", "Menu directory not found - 'NODIR\\X.TMU'!"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.menu);
        int frames = FramesDrawn();
        Keys("M<Enter>");
        EXPECT_FALSE(Edit('1', 1, c.menu));
        EXPECT_EQ(message_, c.message);
        EXPECT_EQ(FramesDrawn(), frames);  // no dialog opened
        EXPECT_EQ(Beeps(), 0);             // the message box sounds instead
        pc::BiosFlushKeys();
    }
    EXPECT_EQ(Read("TAVREN.TMU/KEEP"), "k");
    struct stat st;
    ASSERT_EQ(lstat(Host("PIPE.TMU").c_str(), &st), 0);
    EXPECT_TRUE(S_ISFIFO(st.st_mode));
    EXPECT_EQ(Files(), (std::vector<std::string>{"PIPE.TMU", "TAVREN.TMU"}));
}

// Read-only files and directories refuse a user who is not root; as root the test runs the
// editor as nobody in a program of its own (the identity is taken once per process).
class ReadOnlyTest : public EditorTest {
   protected:
    int RunAsUser(char command, std::string_view keys) {
        std::vector<std::string> args = {TAV_BIN_DIR "/../test-programs/edit_menu_run", dir_.string(),
                                         std::string(1, command), "1"};
        for (uint16_t k : keyscript::Script(keys)) args.push_back(std::to_string(k));
        int out[2];
        if (pipe(out) != 0) return -1;
        pid_t pid = fork();
        if (pid == 0) {
            dup2(out[1], 2);
            if (geteuid() == 0 && (setgid(65534) != 0 || setuid(65534) != 0)) _exit(126);
            std::vector<char*> argv;
            for (std::string& a : args) argv.push_back(a.data());
            argv.push_back(nullptr);
            execv(argv[0], argv.data());
            _exit(127);
        }
        close(out[1]);
        output_.clear();
        char buffer[256];
        for (ssize_t n; (n = read(out[0], buffer, sizeof buffer)) > 0;) output_.append(buffer, size_t(n));
        close(out[0]);
        int status = 0;
        waitpid(pid, &status, 0);
        return WIFEXITED(status) ? WEXITSTATUS(status) : 1000 + WTERMSIG(status);
    }
    const std::string menu_ = "Main\r\nA\r\n";
    std::string output_;  // what the command wrote to standard error: its message
};

TEST_F(ReadOnlyTest, AReadOnlyFileIsRefusedBeforeTheDialog) {
    chmod(dir_.c_str(), 0777);
    Write("TAVREN.TMU", menu_);
    chmod(Host("TAVREN.TMU").c_str(), 0444);
    EXPECT_EQ(RunAsUser('1', "M<Enter>"), 12);
    EXPECT_EQ(output_, "Menu file is read-only - 'TAVREN.TMU'!\n");
    EXPECT_EQ(Read("TAVREN.TMU"), menu_);
    EXPECT_EQ(Files(), (std::vector<std::string>{"TAVREN.TMU"}));
}

TEST_F(ReadOnlyTest, AReadOnlyDirectoryIsRefusedBeforeTheDialog) {
    Write("TAVREN.TMU", menu_);
    chmod(Host("TAVREN.TMU").c_str(), 0666);
    chmod(dir_.c_str(), 0555);
    for (char command : {'1', '2', '3', '4'}) {
        SCOPED_TRACE(command);
        EXPECT_EQ(RunAsUser(command, "M<Enter>"), 12);
        EXPECT_EQ(output_, "Menu directory is read-only - 'TAVREN.TMU'!\n");
    }
    EXPECT_EQ(Read("TAVREN.TMU"), menu_);
    EXPECT_EQ(Files(), (std::vector<std::string>{"TAVREN.TMU"}));
}

// A file the user may write but not read: rewritten from nothing, it would lose what it holds.
TEST_F(ReadOnlyTest, AFileThatCannotBeReadIsNotRewritten) {
    chmod(dir_.c_str(), 0777);
    Write("TAVREN.TMU", menu_);
    chmod(Host("TAVREN.TMU").c_str(), 0222);
    EXPECT_EQ(RunAsUser('1', "M<Enter>"), 10);
    EXPECT_EQ(output_, "");
    chmod(Host("TAVREN.TMU").c_str(), 0644);
    EXPECT_EQ(Read("TAVREN.TMU"), menu_);
}

TEST_F(ReadOnlyTest, TheHelperWritesWhereItMay) {
    chmod(dir_.c_str(), 0777);
    Write("TAVREN.TMU", menu_);
    chmod(Host("TAVREN.TMU").c_str(), 0666);
    EXPECT_EQ(RunAsUser('1', "M<Enter>"), 11);
    EXPECT_EQ(Read("TAVREN.TMU"), "M" + menu_);
}

}  // namespace
}  // namespace edtest
