// Launching items on a headless machine. A program item ends the shell, so each launch runs in
// a forked child; the machine (buffers, video memory, current directories, keyboard) is shared
// memory, so the test reads the child's hand-off back and answers its message boxes.
#include "shell/launch.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <ostream>
#include <string>
#include <thread>
#include <vector>

#include "console/console.h"
#include "dos/dos.h"
#include "pc/bios.h"
#include "pc/machine_state.h"
#include "pc/ports.h"
#include "program/program.h"
#include "screen/windows.h"
#include "shell/menus.h"
#include "shell/shell.h"
#include "tests/support/keys.h"
#include "tests/support/temp_folder.h"

namespace {

namespace fs = std::filesystem;

// Kept apart from 122 and 123, which the tests expect from a hand-off, and from the codes of 1000
// and up that Launch gives a child killed by a signal.
constexpr int kReturned = 77;  // the child's code when LaunchItem came back to the menu
// Linear addresses, 256 bytes apart: room for a length byte and 255 characters, the longest string
// FillBuffer's format can hold.
constexpr uint32_t kBuffer1 = 0x10000, kBuffer2 = 0x10100;

struct Outcome {
    // Stays -1 when the child had to be killed at the deadline, so no expected code matches by
    // accident.
    int exitCode = -1;
    std::vector<std::string> messages;  // message boxes, in the order they were shown
    bool returned() const { return exitCode == kReturned; }
};

// Sets up a two-drive machine with known hand-off buffers, and runs a menu item in a child process
// while the parent plays the user. SetItems fills the menu, Launch forks and collects the exit
// code and messages, and the tests then look at the buffers, screen and current directory in
// shared memory. Ordinary variables are not shared: what the child changes in its own menu stack
// or shell settings is lost with it.
class LaunchTest : public ::testing::Test {
   protected:
    void SetUp() override {
        root_ = folder_.Path();
        fs::create_directories(root_ + "/C");
        fs::create_directories(root_ + "/D");
        pc::StartHeadlessMachine((root_ + "/C").c_str());
        ASSERT_TRUE(pc::MapDrive('D', (root_ + "/D").c_str()));
        pc::SetCurrentDrive('C');
        InitWindows();
        // The machine records the buffers as linear addresses, the shell holds them as segment and
        // offset in one 32-bit number. The two must name the same places for a hand-off: 1000:0100
        // is 0x1000 * 16 + 0x100 = 0x10100, which is kBuffer2.
        pc::Machine().handoff.linear[0] = kBuffer1;
        pc::Machine().handoff.linear[1] = kBuffer2;
        Shell().launcherMode = true;
        Shell().handoff[0] = 0x10000000;  // 1000:0000
        Shell().handoff[1] = 0x10000100;  // 1000:0100
        // Marker texts: a test that finds them afterwards knows that nothing was handed over.
        FillBuffer(kBuffer1, "untouched-1");
        FillBuffer(kBuffer2, "untouched-2");
        ResetMenuStack();
        // The COMSPEC of the environment the tests run in must not decide a result; tests that
        // need one set it themselves.
        unsetenv("COMSPEC");
    }
    void TearDown() override { unsetenv("COMSPEC"); }

    // A file below C: or D: ("C/TOOLS/ED.COM"); a trailing "/" makes a directory.
    void Make(const std::string& relative, const std::string& bytes = "") {
        std::string path = root_ + "/" + relative;
        if (path.back() == '/') {
            fs::create_directories(path);
            return;
        }
        fs::create_directories(fs::path(path).parent_path());
        std::ofstream(path, std::ios::binary) << bytes;
    }
    bool HostExists(const std::string& relative) const { return fs::exists(root_ + "/" + relative); }
    std::string HostRead(const std::string& relative) const {
        std::ifstream in(root_ + "/" + relative, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }
    // The link has the name the shell looks for and leads to a test program that records its
    // command tail in SELARGS.TXT. create_symlink throws if the name is taken, so remove an older
    // link first.
    void LinkStandIn(const std::string& relative) {
        fs::create_directories(fs::path(root_ + "/" + relative).parent_path());
        fs::create_symlink(TAV_BIN_DIR "/../test-programs/launch_selector", root_ + "/" + relative);
    }

    // Writes a length byte followed by the characters, without a closing zero. Text must not
    // exceed 255 bytes, as the length would wrap.
    static void FillBuffer(uint32_t linear, const std::string& text) {
        uint8_t* p = pc::MemoryAt(linear);
        p[0] = uint8_t(text.size());
        std::copy(text.begin(), text.end(), p + 1);
    }
    static std::string Buffer(uint32_t linear) {
        const uint8_t* p = pc::MemoryAt(linear);
        return std::string(reinterpret_cast<const char*>(p + 1), p[0]);
    }
    static uint8_t* Video() { return pc::MemoryAt(pc::VideoBase()); }
    // Rows count from 1, as on the screen, and a cell is a character byte followed by an attribute
    // byte. Row 23 therefore starts at byte 2 * 22 * 80 = 3520. Attributes are skipped.
    static std::string Row(int row) {
        std::string s;
        for (int col = 0; col < 80; ++col) s += char(Video()[2 * ((row - 1) * 80 + col)]);
        return s;
    }
    static bool ScreenHas(const std::string& text) {
        for (int row = 1; row <= 25; ++row)
            if (Row(row).find(text) != std::string::npos) return true;
        return false;
    }

    // Items count from 1 and count ends one past the last: a single line goes to entry[1] and
    // count becomes 2. A line's fields are split by "|": title, directory, command, parameters,
    // then the screen flag and the exit code flag.
    void SetItems(std::initializer_list<std::string> lines) {
        int n = 0;
        for (const std::string& line : lines) Menu().entry[++n].line = line;
        Menu().count = n + 1;
    }

    // Runs LaunchItem(item) in a child. Message boxes it opens are read off the screen and
    // answered with Esc; keys in `keys` wait in the keyboard buffer beforehand.
    Outcome Launch(int item, const std::vector<uint16_t>& keys = {}) {
        for (uint16_t key : keys) EXPECT_TRUE(pc::BiosPushKey(key));
        // Output still buffered at the fork would be copied into the child and written twice.
        std::fflush(nullptr);
        pid_t pid = fork();
        if (pid == 0) {
            LaunchItem(item);
            // _exit does not flush stdio, hence the flush by hand. It is used because a plain
            // return would let the child run on through the rest of the tests, and exit would run
            // the parent's exit handlers a second time.
            std::fflush(nullptr);
            _exit(kReturned);
        }
        Outcome outcome;
        auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        bool boxOpen = false;
        for (;;) {
            int status = 0;
            // Polls instead of blocking, since a child waiting at a message box goes on only after
            // this loop has pushed Esc. Death by a signal gives 1000 plus its number, so signal 11
            // becomes 1011.
            if (waitpid(pid, &status, WNOHANG) == pid) {
                outcome.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : 1000 + WTERMSIG(status);
                break;
            }
            int boxRow = 0;
            for (int row = 1; row <= 25; ++row)
                if (Row(row).find(" Press ESC.") != std::string::npos) boxRow = row;
            // Acts on the change from no box to a box. One that stays up over several polls is
            // thus recorded once and gets one Esc; a second Esc would stay in the buffer and
            // answer something later.
            if (boxRow && !boxOpen) {
                std::string text = Row(boxRow);
                // Keeps what stands before the prompt, without leading blanks: "  Unable to find
                // command 'XYZ'! Press ESC." becomes "Unable to find command 'XYZ'!". A text of
                // blanks alone is kept as it is, because substr would throw on npos.
                text = text.substr(0, text.find(" Press ESC."));
                text = text.substr(
                    text.find_first_not_of(' ') == std::string::npos ? 0 : text.find_first_not_of(' '));
                outcome.messages.push_back(text);
                pc::BiosPushKey(keys::kEsc);
            }
            boxOpen = boxRow != 0;
            if (std::chrono::steady_clock::now() > deadline) {
                // The killed child is still waited for, so that no zombie is left and it can no
                // longer write to the shared machine.
                kill(pid, SIGKILL);
                waitpid(pid, nullptr, 0);
                ADD_FAILURE() << "the launch did not end";
                break;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return outcome;
    }

    TempFolder folder_{"tavlaunch"};
    std::string root_;
};

// files are host paths below the temporary folder, created before the launch. program, tail and
// directory are what the buffers and the current directory must hold once the child has ended.
struct HandOffCase {
    const char* name;
    std::vector<const char*> files;
    const char* line;
    const char* program;
    const char* tail;
    int exitCode;
    const char* directory;
};

// Names the case in failure messages instead of a byte dump.
void PrintTo(const HandOffCase& c, std::ostream* os) {
    *os << c.name;
}

// A command without a dot is looked up with .EXE, .COM and .BAT in that order, and the extension
// found is added to the name handed over. With a dot there is no lookup, so NOPE.EXE goes out
// although no such file exists. An empty directory field leaves the machine in C:\, and exactly
// "Y" in field 6 turns exit code 122 into 123.
const HandOffCase kHandOffCases[] = {
    {"found as .COM in its directory",
     {"C/TOOLS/ED.COM"},
     "Editor|C:\\TOOLS|ED|NOTES.TXT",
     "ED.COM",
     "NOTES.TXT",
     122,
     "C:\\TOOLS"},
    {".EXE before .COM and .BAT",
     {"C/P/PROG.COM", "C/P/PROG.EXE", "C/P/PROG.BAT"},
     "P|C:\\P|PROG|",
     "PROG.EXE",
     "",
     122,
     "C:\\P"},
    {".COM before .BAT", {"C/P/PROG.BAT", "C/P/PROG.COM"}, "P|C:\\P|PROG|", "PROG.COM", "", 122, "C:\\P"},
    {"a directory entry counts",
     {"C/P/RUN.EXE/", "C/P/RUN.COM"},
     "P|C:\\P|RUN|",
     "RUN.EXE",
     "",
     122,
     "C:\\P"},
    {"a path in the command",
     {"C/TOOLS/ED.COM"},
     "E||C:\\TOOLS\\ED|x",
     "C:\\TOOLS\\ED.COM",
     "x",
     122,
     "C:\\"},
    {"a dot: taken as written", {}, "N||NOPE.EXE|a b", "NOPE.EXE", "a b", 122, "C:\\"},
    {"field 6 Y", {"C/ED.COM"}, "E||ED||N|Y", "ED.COM", "", 123, "C:\\"},
    {"field 6 y is not Y", {"C/ED.COM"}, "E||ED||N|y", "ED.COM", "", 122, "C:\\"},
    {"drive only: the drive changes", {"D/PROG.EXE"}, "P|D:|PROG|", "PROG.EXE", "", 122, "D:\\"},
    {"another drive and directory", {"D/X/PROG.EXE"}, "P|d:\\x|PROG|", "PROG.EXE", "", 122, "D:\\X"},
};

class LaunchHandOff : public LaunchTest, public ::testing::WithParamInterface<HandOffCase> {};

TEST_P(LaunchHandOff, ProgramItemsHandOffNameTailAndExitCode) {
    const HandOffCase& c = GetParam();
    SCOPED_TRACE(c.name);
    for (const char* f : c.files) Make(f);
    SetItems({c.line});
    Outcome outcome = Launch(1);
    EXPECT_EQ(outcome.exitCode, c.exitCode);
    EXPECT_TRUE(outcome.messages.empty());
    EXPECT_EQ(Buffer(kBuffer1), c.program);
    EXPECT_EQ(Buffer(kBuffer2), c.tail);
    EXPECT_EQ(pc::GetCurrentDir(), c.directory);
}

// Google Test numbers the cases by position in the table, so inserting one in the middle renames
// those after it, which matters to test filters.
INSTANTIATE_TEST_SUITE_P(Items, LaunchHandOff, ::testing::ValuesIn(kHandOffCases));

struct ComspecCase {
    const char* line;
    // A null pointer means that COMSPEC stays unset, not that it is empty.
    const char* comspec;
    const char* program;
    const char* tail;
};

void PrintTo(const ComspecCase& c, std::ostream* os) {
    *os << c.line;
}

// A batch file is handed over as the interpreter with the tail "/C", the name without .BAT in the
// case it was written, a blank and the parameters. The blank stays even without parameters, hence
// "/C save ". Without COMSPEC the program name is empty but the hand-off still takes place.
const ComspecCase kComspecCases[] = {
    {"Backup||SAVE|A:", "C:\\SHELL.EXE", "C:\\SHELL.EXE", "/C SAVE A:"},
    {"Backup||SAVE.BAT|A:", "C:\\SHELL.EXE", "C:\\SHELL.EXE", "/C SAVE A:"},
    {"Backup||save.bat|", "C:\\SHELL.EXE", "C:\\SHELL.EXE", "/C save "},
    // "*" is looked at after the batch tail is built, so it stays in the tail.
    {"Backup||SAVE|*", "C:\\SHELL.EXE", "C:\\SHELL.EXE", "/C SAVE *"},
    {"Backup||SAVE|A:", nullptr, "", "/C SAVE A:"},
};

class LaunchComspec : public LaunchTest, public ::testing::WithParamInterface<ComspecCase> {};

TEST_P(LaunchComspec, BatchFilesRunThroughComspec) {
    const ComspecCase& c = GetParam();
    SCOPED_TRACE(c.line);
    Make("C/SAVE.BAT");
    // Set in the parent before Launch, because the child gets its copy of the environment at the
    // fork.
    if (c.comspec) setenv("COMSPEC", c.comspec, 1);
    SetItems({c.line});
    Outcome outcome = Launch(1);
    EXPECT_EQ(outcome.exitCode, 122);
    EXPECT_EQ(Buffer(kBuffer1), c.program);
    EXPECT_EQ(Buffer(kBuffer2), c.tail);
}

INSTANTIATE_TEST_SUITE_P(Items, LaunchComspec, ::testing::ValuesIn(kComspecCases));

TEST_F(LaunchTest, FailedDirectoryChangeKeepsDriveAndDirectory) {
    Make("C/START/");
    Make("D/REAL/");
    // Gives D: a current directory of its own first, then leaves C:\START current, so the checks
    // below can tell whether a failed change disturbed either drive.
    ASSERT_EQ(pc::ChangeDir("D:\\REAL"), 0);
    ASSERT_EQ(pc::ChangeDir("C:\\START"), 0);
    // A missing directory on the other drive and on the current one, then a drive that does not
    // exist, with and without a root. For D:\NOPE the drive itself is valid, so its current
    // directory must still be D:\REAL afterwards.
    for (const char* directory : {"D:\\NOPE", "C:\\NOPE", "Q:\\", "Q:"}) {
        SCOPED_TRACE(directory);
        SetItems({std::string("P|") + directory + "|PROG|"});
        Outcome outcome = Launch(1);
        EXPECT_TRUE(outcome.returned());
        ASSERT_EQ(outcome.messages.size(), 1u);
        EXPECT_EQ(outcome.messages[0], std::string("Invalid directory - '") + directory + "'!");
        EXPECT_EQ(pc::GetCurrentDrive(), 'C');
        EXPECT_EQ(pc::GetCurrentDir(), "C:\\START");
        EXPECT_EQ(pc::GetCurrentDir('D'), "D:\\REAL");
        EXPECT_EQ(Buffer(kBuffer1), "untouched-1");
    }
}

TEST_F(LaunchTest, MissingCommandShowsMessageAndGoesBack) {
    Make("C/START/");
    // The directory exists and holds an XYZ, but with an extension that is not among those tried.
    // The change to D:\TOOLS succeeds before the lookup fails, so the launch has to undo it.
    Make("D/TOOLS/XYZ.TXT");
    ASSERT_EQ(pc::ChangeDir("C:\\START"), 0);
    SetItems({"X|D:\\TOOLS|XYZ|"});
    Outcome outcome = Launch(1);
    EXPECT_TRUE(outcome.returned());
    ASSERT_EQ(outcome.messages.size(), 1u);
    EXPECT_EQ(outcome.messages[0], "Unable to find command 'XYZ'!");
    EXPECT_EQ(pc::GetCurrentDrive(), 'C');
    EXPECT_EQ(pc::GetCurrentDir(), "C:\\START");
    EXPECT_EQ(Buffer(kBuffer1), "untouched-1");
    EXPECT_EQ(Buffer(kBuffer2), "untouched-2");
}

TEST_F(LaunchTest, QuestionMarkAsksOnRow23) {
    Make("C/LS.EXE");
    // Turns text into key codes with a scan code of 0 and ends it with Enter, 0x1C0D: scan code
    // 1C, character 0D.
    auto type = [](const std::string& text) {
        std::vector<uint16_t> keys;
        for (char c : text) keys.push_back(uint8_t(c));
        keys.push_back(0x1C0D);
        return keys;
    };
    // The "N" in field 5 keeps the screen, so row 23 can still be read after the child has ended.
    // The prompt takes 25 characters and the typed text 11, which makes the 36 compared.
    SetItems({"List||LS|?|N"});
    Outcome outcome = Launch(1, type("-l a;b $(x)"));
    EXPECT_EQ(outcome.exitCode, 122);
    EXPECT_EQ(Buffer(kBuffer2), "-l a;b $(x)");
    EXPECT_EQ(Row(23).substr(0, 36), "Enter parameter string - -l a;b $(x)");

    SetItems({"List||LS|?"});
    outcome = Launch(1, type(""));
    EXPECT_EQ(outcome.exitCode, 122);
    EXPECT_EQ(Buffer(kBuffer2), "");
    // "?" must be the whole parameter string.
    SetItems({"List||LS|? -l|N"});
    // No keys are queued here: if the item asked for parameters, the child would wait until the
    // deadline.
    outcome = Launch(1);
    EXPECT_EQ(Buffer(kBuffer2), "? -l");
}

TEST_F(LaunchTest, StarShowsBannerAndHandsOffEmptyTail) {
    Make("C/COMMAND.COM");
    // The star counts as the first character of the parameters, and what follows it is dropped.
    SetItems({"Shell||COMMAND|*whatever"});
    Outcome outcome = Launch(1);
    EXPECT_EQ(outcome.exitCode, 122);
    EXPECT_EQ(Buffer(kBuffer1), "COMMAND.COM");
    EXPECT_EQ(Buffer(kBuffer2), "");
    // After the reset the banner is written on row 25 and the line end scrolls it to row 24.
    std::string banner = " Enter 'exit' to return to Tavren. ";
    EXPECT_EQ(Row(24).substr(0, banner.size()), banner);
    EXPECT_EQ(Video()[2 * (23 * 80) + 1], 0x1F);                           // white on blue
    // Checks the background of the cell right after the banner, to show that the blue ends with
    // the text. Masking with 0xF0 leaves the foreground out.
    EXPECT_EQ(Video()[2 * (23 * 80 + int(banner.size())) + 1] & 0xF0, 0);  // then black
    uint8_t col = 0, row = 0;
    pc::BiosGetCursorPos(col, row);
    // The BIOS counts from 0, so row 24 is the bottom line, which Row would call 25.
    EXPECT_EQ(row, 24);
    EXPECT_EQ(col, 0);
}

TEST_F(LaunchTest, ScreenResetUnlessFieldFiveIsN) {
    Make("C/ED.COM");
    for (const char* flag : {"N", "", "n", "No"}) {
        SCOPED_TRACE(flag);
        Video()[2 * (5 * 80 + 5)] = 'M';  // a mark left by the menus
        // The border colour is set in both the machine's state and the colour adapter's register,
        // so that a reset has something to clear.
        pc::Machine().display.border = 5;
        pc::WritePort(0x3D9, 5);
        SetItems({std::string("E||ED||") + flag});
        Outcome outcome = Launch(1);
        EXPECT_EQ(outcome.exitCode, 122);
        // Just the exact text "N" keeps the screen; an empty field, "n" and "No" all reset it.
        bool kept = std::string(flag) == "N";
        EXPECT_EQ(Video()[2 * (5 * 80 + 5)] == 'M', kept);
        EXPECT_EQ(pc::Machine().display.border == 0, !kept);
        if (!kept) {
            // Starting values that differ from the expected 24 and 0, so a call that left them
            // alone would show up.
            uint8_t col = 9, row = 9;
            pc::BiosGetCursorPos(col, row);
            EXPECT_EQ(row, 24);
            EXPECT_EQ(col, 0);
        }
    }
}

TEST_F(LaunchTest, LinkAndUtilityItemsStayInTheShell) {
    SetItems({"Sub||TAVREN|SUB.TMU", "Tools||tavren|SUB.TMU", "Fmt||Tavute|format"});
    Outcome outcome = Launch(1);
    EXPECT_TRUE(outcome.returned());
    // The launch above changed the child's own copy of the menu stack. Running the item in this
    // process makes the new level visible; it is safe to do because a link item returns.
    LaunchItem(1);  // here too, to see the stack
    EXPECT_EQ(Stack().level, 2);
    EXPECT_EQ(Stack().fileName[2].View(), "SUB.TMU");
    // The link keyword is case-sensitive: "tavren" is a program that is not there.
    outcome = Launch(2);
    ASSERT_EQ(outcome.messages.size(), 1u);
    EXPECT_EQ(outcome.messages[0], "Unable to find command 'tavren'!");
    // A lower-case utility code does nothing.
    outcome = Launch(3);
    EXPECT_TRUE(outcome.returned());
    EXPECT_TRUE(outcome.messages.empty());
    EXPECT_EQ(Buffer(kBuffer1), "untouched-1");
}

TEST_F(LaunchTest, FormatUtilityRunsFormatInTheRootWithTailA) {
    Make("C/WORK/");
    ASSERT_EQ(pc::ChangeDir("C:\\WORK"), 0);
    LinkStandIn("C/FORMAT.COM");
    // RunUtility comes back to its caller, so it runs here without a fork. The window count and
    // the mark in the top left cell then show that its window was closed and the screen put back.
    int before = WindowCount();
    Video()[0] = 'M';
    RunUtility("Format");
    EXPECT_EQ(WindowCount(), before);
    EXPECT_EQ(Video()[0], 'M');  // the window is gone and the screen under it is back
    // SELARGS.TXT lands in C:\WORK, so FORMAT.COM was found in the root while the current
    // directory stayed where it was.
    EXPECT_EQ(HostRead("C/WORK/SELARGS.TXT"), "A:");
    // Without FORMAT.COM the window opens and closes again, quietly.
    fs::remove(root_ + "/C/FORMAT.COM");
    RunUtility("F");
    EXPECT_EQ(WindowCount(), before);
}

TEST_F(LaunchTest, NothingIsWrittenWithoutTheLaunchersBuffers) {
    Make("C/ED.COM");
    SetItems({"E||ED|x"});
    uint8_t* video = Video();
    // 80 * 25 cells of two bytes. The message box is opened and closed during the launch, so the
    // comparison also covers putting back what lay under it.
    std::string screenBefore(reinterpret_cast<char*>(video), 4000);
    struct Case {
        const char* name;
        bool launcherMode;
        uint32_t address1, address2;
        uint32_t provided1, provided2;
        const char* message;
    };
    const char* noLauncher = "Programs run only under tavrun - start the menus with tavrun!";
    const char* foreign = "The hand-off addresses are not tavrun's buffers - nothing run!";
    // The addresses are the shell's segment:offset values, the provided ones the machine's linear
    // record. Both buffers must match, in order and at their first byte: 1000:0010 is 0x10010,
    // inside buffer 1 but refused. Two equal addresses are refused even when the record agrees
    // with them.
    const Case cases[] = {
        {"outside launcher mode", false, 0x10000000, 0x10000100, kBuffer1, kBuffer2, noLauncher},
        {"no buffers provided", true, 0x10000000, 0x10000100, 0, 0, foreign},
        {"address 0 (did not convert)", true, 0, 0x10000100, kBuffer1, kBuffer2, foreign},
        {"into video memory", true, 0xB8000000, 0x10000100, kBuffer1, kBuffer2, foreign},
        {"inside a buffer but not at its start", true, 0x10000010, 0x10000100, kBuffer1, kBuffer2, foreign},
        {"swapped", true, 0x10000100, 0x10000000, kBuffer1, kBuffer2, foreign},
        {"both the same", true, 0x10000000, 0x10000000, kBuffer1, kBuffer1, foreign},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Shell().launcherMode = c.launcherMode;
        Shell().handoff[0] = c.address1;
        Shell().handoff[1] = c.address2;
        pc::Machine().handoff.linear[0] = c.provided1;
        pc::Machine().handoff.linear[1] = c.provided2;
        Outcome outcome = Launch(1);
        EXPECT_TRUE(outcome.returned());
        ASSERT_EQ(outcome.messages.size(), 1u);
        EXPECT_EQ(outcome.messages[0], c.message);
        EXPECT_EQ(Buffer(kBuffer1), "untouched-1");
        EXPECT_EQ(Buffer(kBuffer2), "untouched-2");
        EXPECT_EQ(std::string(reinterpret_cast<char*>(video), 4000), screenBefore);
        EXPECT_EQ(pc::GetCurrentDir(), "C:\\");
    }
    // The same buffer reached through another segment:offset is the launcher's buffer.
    Shell().launcherMode = true;
    pc::Machine().handoff.linear[0] = kBuffer1;
    pc::Machine().handoff.linear[1] = kBuffer2;
    Shell().handoff[0] = 0x0FFF0010;  // 0FFF:0010 = 1000:0000
    Shell().handoff[1] = 0x10000100;
    EXPECT_EQ(Launch(1).exitCode, 122);
    EXPECT_EQ(Buffer(kBuffer1), "ED.COM");
}

TEST_F(LaunchTest, EnvironmentLookup) {
    setenv("TAVTESTVAR", "a=b c", 1);
    setenv("tavtestlower", "x", 1);
    struct Case {
        const char* name;
        const char* value;
    };
    // Leading blanks are dropped, one closing "=" is allowed, and the name is raised to upper
    // case. That is why the variable set as "tavtestlower" is not found under its own name. A name
    // must match whole: "TAVTESTVA" finds nothing.
    const Case cases[] = {
        {"TAVTESTVAR", "a=b c"}, {"tavtestvar=", "a=b c"}, {"   TavTestVar", "a=b c"}, {"TAVTESTVAR==", ""},
        {"TAVTESTVA", ""},       {"tavtestlower", ""},     {"TAVTESTNOTSET", ""},      {"", ""},
    };
    for (const Case& c : cases) EXPECT_EQ(LookupEnvironment(c.name).View(), c.value) << c.name;
    std::string longValue(300, 'v');
    setenv("TAVTESTLONG", longValue.c_str(), 1);
    // The string is cut to 255 characters before the value is taken.
    EXPECT_EQ(LookupEnvironment("TAVTESTLONG").Str(), std::string(255 - 12, 'v'));
    unsetenv("TAVTESTVAR");
    unsetenv("tavtestlower");
    unsetenv("TAVTESTLONG");
}

class FileMaskTest : public LaunchTest {
   protected:
    void SetUp() override {
        LaunchTest::SetUp();
        Make("C/MENU/");
        ASSERT_EQ(pc::ChangeDir("C:\\MENU"), 0);
        LinkStandIn("C/MENU/TAVREN.OV4");
    }
    // Changes p in place when a file was picked; the tests expect it untouched after the other two
    // results.
    MaskExpansion Expand(String255& p) { return ExpandFileMask(p, "C:\\MENU"); }
};

TEST_F(FileMaskTest, BraceCases) {
    struct Case {
        const char* parameters;
        const char* answer;  // nullptr: the selector writes no PICKFILE.OP
        MaskExpansion result;
        const char* expanded;
        const char* selectorTail;  // nullptr: the selector did not run
    };
    // The mask runs from the first "{" to the next "}", so a "}" before it is plain text, and a
    // second mask stays as written. The selector's tail is the mask, a blank and the menu
    // directory, or the directory alone for "{}". The first line of the answer replaces the mask
    // together with its braces.
    const Case cases[] = {
        {"-f {*.DOC} -q", "C:\\DOCS\\REPORT.DOC\r\n", MaskExpansion::Expanded, "-f C:\\DOCS\\REPORT.DOC -q",
         "*.DOC C:\\MENU"},
        {"{A*.*} {B*.*}", "C:\\A.TXT\r\n", MaskExpansion::Expanded, "C:\\A.TXT {B*.*}", "A*.* C:\\MENU"},
        {"{*.TXT", "C:\\X\r\n", MaskExpansion::Unchanged, "{*.TXT", nullptr},
        {"no mask}", "C:\\X\r\n", MaskExpansion::Unchanged, "no mask}", nullptr},
        {"x}{*.C}", "C:\\X.C\r\n", MaskExpansion::Expanded, "x}C:\\X.C", "*.C C:\\MENU"},
        {"{}", "C:\\X\r\n", MaskExpansion::Expanded, "C:\\X", "C:\\MENU"},
        {"{*.TXT}", "\r\n", MaskExpansion::NothingPicked, "{*.TXT}", "*.TXT C:\\MENU"},  // Esc: an empty line
        {"{*.TXT}", "C:\\A.TXT", MaskExpansion::Expanded, "C:\\A.TXT", "*.TXT C:\\MENU"},  // no line end
        {"{*.TXT}", "C:\\FIRST\r\nC:\\SECOND\r\n", MaskExpansion::Expanded, "C:\\FIRST", "*.TXT C:\\MENU"},
        {"a {b c} d", "C:\\P\r\n", MaskExpansion::Expanded, "a C:\\P d", "b c C:\\MENU"},
        {"{*.TXT}", nullptr, MaskExpansion::NothingPicked, "{*.TXT}", "*.TXT C:\\MENU"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.parameters);
        // The cases share one folder, so the files of the case before must go. Otherwise an old
        // SELARGS.TXT would look like a run of the selector, and an old ANSWER.TXT would be
        // answered again.
        fs::remove(root_ + "/C/MENU/SELARGS.TXT");
        fs::remove(root_ + "/C/MENU/ANSWER.TXT");
        if (c.answer) Make("C/MENU/ANSWER.TXT", c.answer);
        String255 p = c.parameters;
        EXPECT_EQ(Expand(p), c.result);
        EXPECT_EQ(p.View(), c.expanded);
        EXPECT_EQ(HostExists("C/MENU/SELARGS.TXT"), c.selectorTail != nullptr);
        if (c.selectorTail) {
            EXPECT_EQ(HostRead("C/MENU/SELARGS.TXT"), c.selectorTail);
        }
        EXPECT_FALSE(HostExists("C/MENU/PICKFILE.OP"));  // read and deleted, never left behind
    }
}

TEST_F(FileMaskTest, AnswerLongerThan255IsCut) {
    Make("C/MENU/ANSWER.TXT", std::string(300, 'A') + "\r\n");
    String255 p = "{*}";
    EXPECT_EQ(Expand(p), MaskExpansion::Expanded);
    EXPECT_EQ(p.Str(), std::string(255, 'A'));
}

TEST_F(FileMaskTest, OldAnswerIsNeverTakenForANewOne) {
    Make("C/MENU/PICKFILE.OP", "C:\\OLD.TXT\r\n");  // left by a selector that died earlier
    String255 p = "{*.TXT}";
    EXPECT_EQ(Expand(p), MaskExpansion::NothingPicked);
    EXPECT_EQ(p.View(), "{*.TXT}");
}

TEST_F(FileMaskTest, SelectorThatCannotStartLeavesTheMask) {
    fs::remove(root_ + "/C/MENU/TAVREN.OV4");
    String255 p = "-f {*.DOC} -q";
    // Unchanged, not NothingPicked: a launch gives up after NothingPicked, while a selector that
    // could not run leaves the parameters as written.
    EXPECT_EQ(Expand(p), MaskExpansion::Unchanged);
    EXPECT_EQ(p.View(), "-f {*.DOC} -q");
}

TEST_F(FileMaskTest, SelectorFoundBesideTheMenusAtADriveRoot) {
    LinkStandIn("C/TAVREN.OV4");
    Make("C/ANSWER.TXT", "C:\\R.TXT\r\n");
    ASSERT_EQ(pc::ChangeDir("C:\\"), 0);
    String255 p = "{*.TXT}";
    // The menu directory already ends in a backslash here, unlike C:\MENU, and the path to the
    // selector has to come out right for both forms.
    EXPECT_EQ(ExpandFileMask(p, "C:\\"), MaskExpansion::Expanded);
    EXPECT_EQ(p.View(), "C:\\R.TXT");
    EXPECT_EQ(HostRead("C/SELARGS.TXT"), "*.TXT C:\\");
}

TEST_F(FileMaskTest, LaunchRunsSelectorInTheItemsDirectoryAndGivesUpWhenNothingWasPicked) {
    Make("D/DOCS/ED.COM");
    SetItems({"Edit|D:\\DOCS|ED|-r {*.TXT}"});
    Make("D/DOCS/ANSWER.TXT", "D:\\DOCS\\A.TXT\r\n");
    Outcome outcome = Launch(1);
    EXPECT_EQ(outcome.exitCode, 122);
    EXPECT_EQ(Buffer(kBuffer2), "-r D:\\DOCS\\A.TXT");
    // The selector ran in the item's directory, D:\DOCS, but was told the menu directory C:\MENU
    // as its home.
    EXPECT_EQ(HostRead("D/DOCS/SELARGS.TXT"), "*.TXT C:\\MENU");

    // The selector ended without an answer file: nothing is run, and we are back where we were.
    fs::remove(root_ + "/D/DOCS/ANSWER.TXT");
    // The first launch succeeded and left the shared machine on D: with ED.COM in buffer 1. Both
    // are put back so that the checks below speak for the second launch alone.
    FillBuffer(kBuffer1, "untouched-1");
    pc::SetCurrentDrive('C');
    ASSERT_EQ(pc::ChangeDir("C:\\MENU"), 0);
    outcome = Launch(1);
    EXPECT_TRUE(outcome.returned());
    EXPECT_TRUE(outcome.messages.empty());
    EXPECT_EQ(Buffer(kBuffer1), "untouched-1");
    EXPECT_EQ(pc::GetCurrentDir(), "C:\\MENU");
}

TEST_F(FileMaskTest, TheRealSelectorPicksOrBacksOut) {
    fs::remove(root_ + "/C/MENU/TAVREN.OV4");
    fs::create_symlink(TAV_BIN_DIR "/TAVREN.OV4", root_ + "/C/MENU/TAVREN.OV4");
    Make("C/MENU/A.TXT");
    Make("C/MENU/B.TXT");
    Make("C/MENU/C.DOC");
    // The real selector reads its keys from the shared keyboard buffer, so they are queued before
    // it starts: the letter moves the bar to B.TXT and Enter picks it.
    ASSERT_TRUE(pc::BiosPushKey(0x3062));  // b
    ASSERT_TRUE(pc::BiosPushKey(0x1C0D));  // Enter
    String255 p = "-f {*.TXT} -q";
    EXPECT_EQ(Expand(p), MaskExpansion::Expanded);
    EXPECT_EQ(p.View(), "-f C:\\MENU\\B.TXT -q");
    EXPECT_FALSE(HostExists("C/MENU/PICKFILE.OP"));

    ASSERT_TRUE(pc::BiosPushKey(keys::kEsc));
    p = "-f {*.TXT} -q";
    EXPECT_EQ(Expand(p), MaskExpansion::NothingPicked);
    EXPECT_EQ(p.View(), "-f {*.TXT} -q");
    EXPECT_FALSE(HostExists("C/MENU/PICKFILE.OP"));
}

TEST_F(FileMaskTest, AnAnswerTheItemsDirectoryCannotTakeComesFromTheMenuDirectory) {
    fs::remove(root_ + "/C/MENU/TAVREN.OV4");
    fs::create_symlink(TAV_BIN_DIR "/TAVREN.OV4", root_ + "/C/MENU/TAVREN.OV4");
    Make("D/DOCS/A.TXT");
    Make("D/DOCS/PICKFILE.OP/");                    // the answer cannot be written here: access denied
    Make("C/MENU/PICKFILE.OP", "C:\\OLD.TXT\r\n");  // left by a selector that died earlier
    // The selector starts in D:\DOCS, where a directory blocks the name PICKFILE.OP, so it writes
    // to its home, C:\MENU. The expansion must look there too, and must have removed the old
    // answer first, or it would return C:\OLD.TXT.
    ASSERT_EQ(pc::ChangeDir("D:\\DOCS"), 0);
    ASSERT_TRUE(pc::BiosPushKey(0x1E61));  // a
    ASSERT_TRUE(pc::BiosPushKey(0x1C0D));  // Enter
    String255 p = "{*.TXT}";
    EXPECT_EQ(Expand(p), MaskExpansion::Expanded);
    EXPECT_EQ(p.View(), "D:\\DOCS\\A.TXT");
    EXPECT_FALSE(HostExists("C/MENU/PICKFILE.OP"));  // read and deleted
    EXPECT_TRUE(fs::is_directory(root_ + "/D/DOCS/PICKFILE.OP"));
}

TEST_F(FileMaskTest, QuestionMarkIsJudgedAfterTheExpansion) {
    Make("C/MENU/ED.COM");
    // The answer turns the parameters "{*}" into "?", which then asks for input. The queued "z"
    // and Enter answer that prompt, so the tail is "z" and not "?".
    Make("C/MENU/ANSWER.TXT", "?\r\n");
    SetItems({"Edit||ED|{*}|N"});
    Outcome outcome = Launch(1, {uint16_t('z'), 0x1C0D});
    EXPECT_EQ(outcome.exitCode, 122);
    EXPECT_EQ(Buffer(kBuffer2), "z");
}

}  // namespace

namespace {

// Locked menus: every item that would start the command interpreter is refused with a message
// box before anything is asked or handed over; batch files and other programs run as written.
TEST_F(LaunchTest, LockedMenusRefuseTheCommandInterpreter) {
    Make("C/SHELL.EXE");
    Make("C/COMMAND.COM");
    Make("C/SAVE.BAT");
    Make("C/BIN/LS.EXE");
    // Another name of the interpreter's file: a link, through another drive.
    fs::create_directories(root_ + "/D/ALIAS");
    fs::create_symlink(root_ + "/C/SHELL.EXE", root_ + "/D/ALIAS/SH.EXE");
    setenv("COMSPEC", "C:\\SHELL.EXE", 1);
    pc::Machine().settings.locked = true;
    const std::string kRefused = "The menus are locked - no command shell!";
    struct Case {
        const char* line;
        bool refused;
        const char* program;  // handed over when not refused
    };
    // "*" is refused whatever the command is, and COMMAND even though COMSPEC names another
    // program. SHELL is recognised without its extension and through the link on D:, so comparing
    // names would not be enough. SAVE is a batch file and still goes out through COMSPEC. The "?"
    // case has no keys queued, so asking before refusing would run into the deadline.
    const Case cases[] = {
        {"Shell||C:\\BIN\\LS|*", true, ""},
        {"Shell||COMMAND|*", true, ""},
        {"Shell||COMMAND|", true, ""},
        {"Shell||C:\\SHELL.EXE|", true, ""},
        {"Shell||C:\\SHELL|-i", true, ""},
        {"Shell|D:\\ALIAS|SH|", true, ""},
        {"Shell||D:\\ALIAS\\SH.EXE|?", true, ""},
        {"Backup||SAVE|A:", false, "C:\\SHELL.EXE"},
        {"List||C:\\BIN\\LS|-l", false, "C:\\BIN\\LS.EXE"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        // Filled again for each case, since a launch that is allowed overwrites the marker.
        FillBuffer(kBuffer1, "untouched-1");
        SetItems({c.line});
        Outcome outcome = Launch(1);
        if (c.refused) {
            EXPECT_TRUE(outcome.returned());
            ASSERT_EQ(outcome.messages.size(), 1u);
            EXPECT_EQ(outcome.messages[0], kRefused);
            EXPECT_EQ(Buffer(kBuffer1), "untouched-1");
            EXPECT_EQ(pc::GetCurrentDir(), "C:\\");  // back where it started
        } else {
            EXPECT_EQ(outcome.exitCode, 122);
            EXPECT_TRUE(outcome.messages.empty());
            EXPECT_EQ(Buffer(kBuffer1), c.program);
        }
    }
    // Unlocked, the same "*" item runs.
    pc::Machine().settings.locked = false;
    SetItems({"Shell||COMMAND|*"});
    EXPECT_EQ(Launch(1).exitCode, 122);
    EXPECT_EQ(Buffer(kBuffer1), "COMMAND.COM");
}

}  // namespace
