// The launcher's parts on a headless machine: options, the menu directory, the hand-off
// buffers, turning a hand-off into a host command, and running it (through the emulator or
// directly), with no terminal of the user's involved.
#include "launcher/launcher.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "dos/dos.h"
#include "pc/bios.h"
#include "pc/machine_state.h"
#include "program/program.h"
#include "shell/launch.h"
#include "shell/shell.h"
#include "tests/support/temp_folder.h"

namespace {

namespace fs = std::filesystem;

const std::string kArgDump = TAV_BIN_DIR "/../test-programs/launch_argdump";

class LauncherTest : public ::testing::Test {
   protected:
    void SetUp() override {
        root_ = folder_.Path();
        pc::StartHeadlessMachine(root_.c_str());
        dump_ = root_ + "/args.out";
        setenv("ARGDUMP_FILE", dump_.c_str(), 1);
        unsetenv("ARGDUMP_CRASH");
        fs::create_directories(root_ + "/BIN");
        fs::copy_file(kArgDump, root_ + "/BIN/ARGDUMP");
        fs::permissions(root_ + "/BIN/ARGDUMP", fs::perms::owner_all);
    }
    void TearDown() override {
        unsetenv("ARGDUMP_FILE");
        unsetenv("ARGDUMP_CRASH");
    }
    void Make(const std::string& relative, const std::string& bytes = "") {
        fs::create_directories(fs::path(root_ + "/" + relative).parent_path());
        std::ofstream(root_ + "/" + relative, std::ios::binary) << bytes;
    }
    std::string HostRead(const std::string& relative) const {
        std::ifstream in(root_ + "/" + relative, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }
    // The argument dump of the last run: working directory first, then one line per argument.
    std::vector<std::string> Dump() const {
        std::vector<std::string> lines;
        std::ifstream in(dump_);
        for (std::string line; std::getline(in, line);) lines.push_back(line);
        return lines;
    }
    static std::string Row(int row) {
        std::string s;
        const uint8_t* video = tavrun::VideoMemory();
        for (int col = 0; col < 80; ++col) s += char(video[2 * ((row - 1) * 80 + col)]);
        return s;
    }
    static bool ScreenHas(const std::string& text, int* foundRow = nullptr) {
        for (int row = 1; row <= 25; ++row) {
            if (Row(row).find(text) != std::string::npos) {
                if (foundRow) *foundRow = row;
                return true;
            }
        }
        return false;
    }

    TempFolder folder_{"tavrun"};
    std::string root_;
    std::string dump_;
};

TEST(LauncherOptions, Parse) {
    struct Case {
        std::vector<const char*> args;
        bool ok;
        int drives;
        pc::Adapter adapter;
        pc::Pace pace;
        const char* menus;
    };
    using pc::Adapter, pc::Pace;
    const Case cases[] = {
        {{}, true, 0, Adapter::Default, Pace::Default, ""},
        {{"--drive", "d=/tmp", "--drive=E=/"}, true, 2, Adapter::Default, Pace::Default, ""},
        {{"--mono", "--pace=off", "--menus", "/x"}, true, 0, Adapter::Mono, Pace::Off, "/x"},
        {{"--pace", "on", "--menus=/y"}, true, 0, Adapter::Default, Pace::On, "/y"},
        {{"--pace=fast"}, false, 0, Adapter::Default, Pace::Default, ""},
        {{"--drive", "C=/no/such/dir/here"}, false, 0, Adapter::Default, Pace::Default, ""},
        {{"--drive", "CC=/tmp"}, false, 0, Adapter::Default, Pace::Default, ""},
        {{"--drive"}, false, 0, Adapter::Default, Pace::Default, ""},
        {{"--menus"}, false, 0, Adapter::Default, Pace::Default, ""},
        {{"--frobnicate"}, false, 0, Adapter::Default, Pace::Default, ""},
        {{"--trace"}, false, 0, Adapter::Default, Pace::Default, ""},
    };
    for (const Case& c : cases) {
        std::vector<char*> argv = {const_cast<char*>("tavrun")};
        for (const char* a : c.args) argv.push_back(const_cast<char*>(a));
        tavrun::Options options;
        std::string error;
        bool ok = tavrun::ParseOptions(int(argv.size()), argv.data(), options, error);
        std::string trace;
        for (const char* a : c.args) trace += std::string(a) + " ";
        SCOPED_TRACE(trace);
        EXPECT_EQ(ok, c.ok) << error;
        EXPECT_EQ(error.empty(), c.ok);
        if (!ok) continue;
        EXPECT_EQ(std::count_if(options.settings.drives.begin(), options.settings.drives.end(),
                                [](const std::string& root) { return !root.empty(); }),
                  c.drives);
        EXPECT_EQ(options.settings.adapter, c.adapter);
        EXPECT_EQ(options.settings.pace, c.pace);
        EXPECT_EQ(options.menus, c.menus);
    }
    tavrun::Options options;
    std::string error;
    char* argv[] = {const_cast<char*>("tavrun"), const_cast<char*>("--drive"), const_cast<char*>("d=/tmp/")};
    ASSERT_TRUE(tavrun::ParseOptions(3, argv, options, error));
    EXPECT_EQ(options.settings.drives['D' - 'A'], "/tmp");

    // The trace file is one for every program of the run, wherever each one runs.
    char* trace[] = {const_cast<char*>("tavrun"), const_cast<char*>("--trace"), const_cast<char*>("run.log")};
    ASSERT_TRUE(tavrun::ParseOptions(3, trace, options, error)) << error;
    EXPECT_EQ(options.settings.trace, fs::current_path().string() + "/run.log");
    char* absolute[] = {const_cast<char*>("tavrun"), const_cast<char*>("--trace=/var/tmp/t.log")};
    ASSERT_TRUE(tavrun::ParseOptions(2, absolute, options, error)) << error;
    EXPECT_EQ(options.settings.trace, "/var/tmp/t.log");
    // Any path goes to every program, ";" and all; one longer than a machine holds is refused here.
    std::string separated = "--trace=/tmp/a;b=c d/t.log";
    char* withSeparator[] = {const_cast<char*>("tavrun"), separated.data()};
    ASSERT_TRUE(tavrun::ParseOptions(2, withSeparator, options, error)) << error;
    EXPECT_EQ(options.settings.trace, "/tmp/a;b=c d/t.log");
    std::string tooLong = "--trace=/" + std::string(pc::kHostPathMax, 'x');
    char* longTrace[] = {const_cast<char*>("tavrun"), tooLong.data()};
    EXPECT_FALSE(tavrun::ParseOptions(2, longTrace, options, error));
    EXPECT_EQ(error, "--trace /" + std::string(59, 'x') + "...: path too long (1025 bytes, at most 1023)");
}

// A drive's directory that is missing, or there but a file, is refused with a line that says
// which of the two.
TEST(LauncherOptions, ADriveThatIsNoDirectorySaysWhy) {
    TempFolder folder("tavdrive");
    folder.Write("plain", "a file\n");
    const struct {
        std::string value;
        const char* why;
    } cases[] = {
        {"C=" + folder.Host("missing"), "no such directory"},
        {"C=" + folder.Host("plain"), "not a directory"},
        {"C=" + folder.Host("plain/below"), "no such directory"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.value);
        std::vector<char*> argv = {const_cast<char*>("tavrun"), const_cast<char*>("--drive"),
                                   const_cast<char*>(c.value.c_str())};
        tavrun::Options options;
        std::string error;
        EXPECT_FALSE(tavrun::ParseOptions(int(argv.size()), argv.data(), options, error));
        EXPECT_EQ(error, "--drive " + c.value + ": " + c.why);
    }
}

TEST_F(LauncherTest, BuffersAreWhatTheShellAccepts) {
    std::string arguments = tavrun::ProvideHandoffBuffers();
    std::vector<std::string> words = pc::SplitCommandTail(arguments);
    ASSERT_EQ(words.size(), 2u);
    // The shell converts its two arguments and accepts them as the launcher's buffers.
    Shell().launcherMode = true;
    Shell().handoff[0] = ConvertAddress(words[0]);
    Shell().handoff[1] = ConvertAddress(words[1]);
    EXPECT_TRUE(HandoffAddressesValid());
    WriteHandoff("LS.EXE", "-l");
    EXPECT_EQ(tavrun::ReadHandoffBuffer(0), "LS.EXE");
    EXPECT_EQ(tavrun::ReadHandoffBuffer(1), "-l");
    // Providing them again empties them, so an old hand-off is never run twice.
    tavrun::ProvideHandoffBuffers();
    EXPECT_EQ(tavrun::ReadHandoffBuffer(0), "");
}

// A command tail is split into the same words whichever way it goes in: DOS EXEC (a program of
// the machine starting another) or a hand-off that tavrun runs.
TEST_F(LauncherTest, TailSplitsAlikeThroughExecAndTavrun) {
    using V = std::vector<std::string>;
    struct Case {
        const char* tail;
        V words;
    } cases[] = {
        {"", {}},
        {"   ", {}},
        {"one", {"one"}},
        {" a  b ", {"a", "b"}},
        {"a\tb", {"a", "b"}},
        {"\t a \t\t b\t", {"a", "b"}},
        {" a  b;c 'd e' \"f\" $(g) *", {"a", "b;c", "'d", "e'", "\"f\"", "$(g)", "*"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string("tail \"") + c.tail + "\"");
        EXPECT_EQ(pc::SplitCommandTail(c.tail), c.words);
        int code = -1;
        ASSERT_EQ(pc::Exec("C:\\BIN\\ARGDUMP.EXE", c.tail, code), pc::kErrNone);
        ASSERT_EQ(code, 0);
        std::vector<std::string> byExec = Dump();
        ASSERT_FALSE(byExec.empty());
        byExec.erase(byExec.begin());  // the working directory
        EXPECT_EQ(byExec, c.words);

        tavrun::HostCommand command;
        ASSERT_EQ(tavrun::BuildHostCommand("C:\\BIN\\ARGDUMP.EXE", c.tail, command), "");
        EXPECT_EQ(command.arguments, c.words);
        ASSERT_EQ(tavrun::RunPassThrough(command), "");
        std::vector<std::string> byTavrun = Dump();
        ASSERT_FALSE(byTavrun.empty());
        byTavrun.erase(byTavrun.begin());
        EXPECT_EQ(byTavrun, c.words);
    }
}

// In DOS a word that begins with "/" is a switch, on Linux an absolute path: either way it goes
// to the program as it is, even where the current drive holds a directory of that name.
TEST_F(LauncherTest, WordsBeginningWithASlashPassUnchanged) {
    Make("D/BIN/x");
    Make("D/OTHER/y");
    Make("D/ETC/PASSWD");
    ASSERT_TRUE(pc::MapDrive('D', (root_ + "/D").c_str()));
    ASSERT_EQ(pc::SetCurrentDrive('D'), pc::kErrNone);
    tavrun::HostCommand command;
    ASSERT_EQ(tavrun::BuildHostCommand("C:\\BIN\\ARGDUMP.EXE", "/bin /other /etc/passwd /S /W BIN", command),
              "");
    EXPECT_EQ(command.arguments,
              (std::vector<std::string>{"/bin", "/other", "/etc/passwd", "/S", "/W", root_ + "/D/BIN"}));
}

// A NUL would end the word it is in as the program gets it: such a tail is refused, not cut.
TEST_F(LauncherTest, TailWithANulIsRefused) {
    const std::string tail("one tw\0o three", 14);
    tavrun::HostCommand command;
    EXPECT_NE(tavrun::BuildHostCommand("C:\\BIN\\ARGDUMP.EXE", tail, command), "");
    EXPECT_TRUE(command.arguments.empty());
    EXPECT_NE(tavrun::RunOnMachine("C:\\BIN\\ARGDUMP.EXE", tail, false), "");
    EXPECT_FALSE(fs::exists(dump_)) << "nothing ran";
    EXPECT_TRUE(ScreenHas("NUL"));
}

TEST_F(LauncherTest, UnsafeWordsStayData) {
    // A picked file whose host name is full of shell syntax, and typed words that look like it.
    std::string nasty = "my file;$(touch PWNED) 'q' *.txt";
    Make("DOCS/" + nasty, "x");
    std::string dosName;
    ASSERT_TRUE(pc::HostToDos((root_ + "/DOCS/" + nasty).c_str(), dosName));
    ASSERT_EQ(dosName.find(' '), std::string::npos);  // the DOS view names it in one word
    ASSERT_EQ(pc::ChangeDir("C:\\DOCS"), 0);

    std::string tail = dosName + " ; $(touch PWNED) `touch PWNED` * && \"q\" |x";
    tavrun::HostCommand command;
    ASSERT_EQ(tavrun::BuildHostCommand("C:\\BIN\\ARGDUMP.EXE", tail, command), "");
    EXPECT_EQ(command.program, root_ + "/BIN/ARGDUMP");
    EXPECT_EQ(tavrun::RunPassThrough(command), "");
    std::vector<std::string> expected = {root_ + "/DOCS",
                                         root_ + "/DOCS/" + nasty,
                                         ";",
                                         "$(touch",
                                         "PWNED)",
                                         "`touch",
                                         "PWNED`",
                                         "*",
                                         "&&",
                                         "\"q\"",
                                         "|x"};
    EXPECT_EQ(Dump(), expected);
    EXPECT_FALSE(fs::exists(root_ + "/DOCS/PWNED"));
    EXPECT_FALSE(fs::exists(root_ + "/PWNED"));
    EXPECT_TRUE(ScreenHas("argdump: 10 arguments"));
}

TEST_F(LauncherTest, WordsNamingDosFilesBecomeHostPaths) {
    Make("DOCS/Long Name.txt");
    Make("DOCS/SUB/A.TXT");
    Make("DOCS/readme");
    ASSERT_EQ(pc::ChangeDir("C:\\DOCS"), 0);
    std::string alias;
    ASSERT_TRUE(pc::HostToDos((root_ + "/DOCS/Long Name.txt").c_str(), alias));
    tavrun::HostCommand command;
    // The file selector's answer for a name without an extension ends in a dot.
    std::string tail = "SUB\\A.TXT " + alias + " C:\\DOCS\\README. SUB nothing.txt -l \x84";
    ASSERT_EQ(tavrun::BuildHostCommand("C:\\BIN\\ARGDUMP.EXE", tail, command), "");
    std::vector<std::string> expected = {root_ + "/DOCS/SUB/A.TXT",
                                         root_ + "/DOCS/Long Name.txt",
                                         root_ + "/DOCS/readme",
                                         root_ + "/DOCS/SUB",
                                         "nothing.txt",
                                         "-l",
                                         "\xC3\xA4"};
    EXPECT_EQ(command.arguments, expected);
    EXPECT_EQ(command.directory, root_ + "/DOCS");
}

TEST_F(LauncherTest, BatchFileRunsWithTheHostShell) {
    Make("WORK/SAVE.BAT", "echo \"batch:$1:$2\" > out.txt\n");
    Make("WORK/DATA.TXT");
    ASSERT_EQ(pc::ChangeDir("C:\\WORK"), 0);
    unsetenv("COMSPEC");
    tavrun::SetCommandInterpreter();
    const char* comspec = std::getenv("COMSPEC");
    ASSERT_NE(comspec, nullptr);
    std::string shellHost;
    ASSERT_EQ(pc::ResolvePath(comspec, shellHost), 0);
    // Buffer 1 is COMSPEC, buffer 2 "/C NAME tail", as the shell writes them for SAVE.BAT.
    tavrun::HostCommand command;
    ASSERT_EQ(tavrun::BuildHostCommand(comspec, "/C SAVE A: DATA.TXT", command), "");
    EXPECT_EQ(command.arguments.front(), root_ + "/WORK/SAVE.BAT");
    EXPECT_EQ(tavrun::RunPassThrough(command), "");
    std::ifstream in(root_ + "/WORK/out.txt");
    std::string line;
    std::getline(in, line);
    EXPECT_EQ(line, "batch:A::" + root_ + "/WORK/DATA.TXT");
    // A missing batch file is reported, not run.
    EXPECT_NE(tavrun::BuildHostCommand(comspec, "/C NOSUCH", command), "");
    // "/C" for another program is just a word.
    ASSERT_EQ(tavrun::BuildHostCommand("C:\\BIN\\ARGDUMP.EXE", "/C SAVE", command), "");
    EXPECT_EQ(command.arguments, (std::vector<std::string>{"/C", "SAVE"}));
    unsetenv("COMSPEC");
}

TEST_F(LauncherTest, HandOffsThatCannotRunAreReported) {
    tavrun::HostCommand command;
    EXPECT_NE(tavrun::BuildHostCommand("", "/C SAVE", command), "");     // COMSPEC was empty
    EXPECT_NE(tavrun::BuildHostCommand("NOSUCH.EXE", "", command), "");  // no such file
    Make("PLAIN.TXT", "text");
    EXPECT_NE(tavrun::BuildHostCommand("PLAIN.TXT", "", command), "");  // not executable
}

TEST_F(LauncherTest, PassThroughScreenBecomesThePcsScreen) {
    // The program starts on the PC's screen as the shell left it: text on row 1, cursor on row 25.
    tavrun::ClearScreenMemory();
    uint8_t* video = tavrun::VideoMemory();
    video[0] = 'M';
    video[1] = 0x1E;
    pc::BiosSetCursorPos(0, 24);
    tavrun::HostCommand command;
    command.program = "/usr/bin/printf";
    command.directory = root_;
    command.arguments = {"plain\\n\\033[31mRED\\033[0m \\033[1;44mBOLD\\033[0m \\342\\224\\200\\n"};
    ASSERT_EQ(tavrun::RunPassThrough(command), "");
    // Two lines printed from row 25 scroll the screen up by two rows.
    EXPECT_EQ(Row(1).substr(0, 1), " ");
    EXPECT_EQ(Row(23).substr(0, 5), "plain");
    EXPECT_EQ(Row(24).substr(0, 10), "RED BOLD \xC4");
    EXPECT_EQ(video[2 * (23 * 80) + 1], 0x04);      // red on black
    EXPECT_EQ(video[2 * (23 * 80 + 4) + 1], 0x1F);  // bold: bright white on blue
    EXPECT_EQ(video[2 * (23 * 80 + 9) + 1], 0x07);
    uint8_t col = 9, row = 9;
    pc::BiosGetCursorPos(col, row);
    EXPECT_EQ(row, 24);
    EXPECT_EQ(col, 0);

    // The seeded text is kept where nothing overwrote it.
    tavrun::ClearScreenMemory();
    video[2 * 79] = 'Z';
    video[2 * 79 + 1] = 0x4F;
    pc::BiosSetCursorPos(0, 10);
    command.arguments = {"x"};
    ASSERT_EQ(tavrun::RunPassThrough(command), "");
    EXPECT_EQ(video[2 * 79], 'Z');
    EXPECT_EQ(video[2 * 79 + 1], 0x4F);
    EXPECT_EQ(Row(11).substr(0, 2), "x ");
}

TEST_F(LauncherTest, CrashAndFailedStartAreShownUnderThePrompt) {
    tavrun::ClearScreenMemory();
    pc::BiosSetCursorPos(0, 24);
    setenv("ARGDUMP_CRASH", "1", 1);
    tavrun::HostCommand command;
    command.program = root_ + "/BIN/ARGDUMP";
    command.directory = root_;
    std::string message = tavrun::RunPassThrough(command);
    EXPECT_NE(message.find("signal 9"), std::string::npos) << message;
    int row = 0;
    EXPECT_TRUE(ScreenHas("signal 9", &row));
    EXPECT_EQ(row, 24);
    EXPECT_EQ(Row(25), std::string(80, ' '));  // the continue prompt's row is free
    unsetenv("ARGDUMP_CRASH");

    command.program = root_ + "/no-such-program";
    message = tavrun::RunDirect(command);
    EXPECT_NE(message.find("Cannot run"), std::string::npos) << message;
    EXPECT_TRUE(ScreenHas("Cannot run"));
}

// Our messages name host paths in UTF-8; what is no UTF-8 (a lead byte without its continuation)
// shows as "?" and takes no character after it along.
TEST_F(LauncherTest, MessagesAreDecodedAsUtf8OnTheScreen) {
    tavrun::ClearScreenMemory();
    tavrun::ScreenMessage("a\xC3(b \xE2\x94\x80 \xC3\xA4 \xF0\x9F\x98\x80 \x80z\xE2\x94");
    const std::string shown = "a?(b \xC4 \x84 ? ?z??";
    EXPECT_EQ(Row(24).substr(0, shown.size() + 1), shown + " ");
}

// The shell's run-time error stop writes its line over whatever the row held (the menus'
// backdrop): the report is that line alone, as plain UTF-8 text.
TEST_F(LauncherTest, RunTimeErrorLineIsPlainText) {
    tavrun::ClearScreenMemory();
    EXPECT_EQ(tavrun::RunTimeErrorLine(), "");
    uint8_t* video = tavrun::VideoMemory();
    for (int col = 0; col < 80; ++col) video[2 * (22 * 80 + col)] = 0xB0;  // light shade
    std::string line = "Runtime error 003 at 0000:0000.";
    for (size_t i = 0; i < line.size(); ++i) video[2 * (22 * 80 + 3 + i)] = uint8_t(line[i]);
    EXPECT_EQ(tavrun::RunTimeErrorLine(), line);
    // Without its full stop the line runs to the end of the row, glyphs as UTF-8.
    video[2 * (22 * 80 + 3 + line.size() - 1)] = 0xB0;
    std::string shades;
    for (int i = 0; i < 47; ++i) shades += "\u2591";
    EXPECT_EQ(tavrun::RunTimeErrorLine(), line.substr(0, line.size() - 1) + shades);
}

// With a trace file set, every program started leaves a line, and one with how it ended: the
// host programs tavrun runs and the programs DOS EXEC starts.
TEST_F(LauncherTest, ProgramsStartedAreTraced) {
    std::string trace = root_ + "/trace.log";
    std::string error;
    ASSERT_TRUE(pc::ApplySettings({.trace = trace}, error)) << error;
    tavrun::HostCommand command;
    ASSERT_EQ(tavrun::BuildHostCommand("C:\\BIN\\ARGDUMP.EXE", "one two", command), "");
    ASSERT_EQ(tavrun::RunPassThrough(command), "");
    setenv("ARGDUMP_CRASH", "1", 1);
    ASSERT_NE(tavrun::RunDirect(command), "");
    unsetenv("ARGDUMP_CRASH");
    int code = -1;
    ASSERT_EQ(pc::Exec("C:\\BIN\\ARGDUMP.EXE", "x", code), pc::kErrNone);
    ASSERT_EQ(pc::Exec("C:\\NOSUCH.EXE", "", code), pc::kErrFileNotFound);
    std::ifstream in(trace);
    std::string text((std::istreambuf_iterator<char>(in)), {});
    std::string host = root_ + "/BIN/ARGDUMP";
    for (const std::string& expected : {
             "run " + host + " [one two] in " + root_ + ", on the pass-through\n",
             "run " + host + ": exit code 0\n",
             "run " + host + " [one two] in " + root_ + ", on the real terminal\n",
             "run " + host + ": ended on signal 9\n",
             std::string("exec C:\\BIN\\ARGDUMP.EXE [x]\n"),
             std::string("exec C:\\BIN\\ARGDUMP.EXE: exit code 0\n"),
             std::string("exec C:\\NOSUCH.EXE: not started, DOS error 2\n"),
         }) {
        EXPECT_NE(text.find(expected), std::string::npos) << expected << "in:\n" << text;
    }
}

TEST_F(LauncherTest, DirectRunLeavesABlankScreen) {
    uint8_t* video = tavrun::VideoMemory();
    video[0] = 'M';
    tavrun::HostCommand command;
    command.program = root_ + "/BIN/ARGDUMP";
    command.directory = root_ + "/BIN";
    command.arguments = {"one", "two words"};
    EXPECT_EQ(tavrun::RunDirect(command), "");
    EXPECT_EQ(Dump(), (std::vector<std::string>{root_ + "/BIN", "one", "two words"}));
    for (int r = 1; r <= 25; ++r) EXPECT_EQ(Row(r), std::string(80, ' '));
}

// A host program never gets the machine itself, but its settings: a program of ours that it
// starts makes a machine of its own with the same drives, adapter and pacing.
TEST_F(LauncherTest, HostProgramsGetTheMachinesSettingsNotTheMachine) {
    ASSERT_TRUE(pc::MapDrive('D', (root_ + "/BIN").c_str()));
    std::string error;
    ASSERT_TRUE(pc::ApplySettings({.adapter = pc::Adapter::Mono}, error)) << error;
    ASSERT_NE(std::getenv("TAVPC_FD"), nullptr);
    setenv("TAVPC", "E=/;pace=on", 1);  // the user's own is replaced by what the machine has
    std::string out = root_ + "/env.out";
    for (bool direct : {false, true}) {
        SCOPED_TRACE(direct ? "direct" : "pass-through");
        tavrun::HostCommand command;
        command.program = "/bin/sh";
        command.directory = root_;
        command.arguments = {"-c", "printf '%s\\n' \"$TAVPC\" \"${TAVPC_FD-none}\" > '" + out + "'"};
        ASSERT_EQ(direct ? tavrun::RunDirect(command) : tavrun::RunPassThrough(command), "");
        std::ifstream in(out);
        std::string settings, fd;
        std::getline(in, settings);
        std::getline(in, fd);
        EXPECT_EQ(fd, "none");
        EXPECT_EQ(settings, "C=" + root_ + ";D=" + root_ + "/BIN;Z=/;mono;pace=off;speaker=record");
    }
    unsetenv("TAVPC");
}

// A program of ours started from the menus (TAVGEN first) runs on the launcher's machine: its
// drives, not the host root as C:, so it finds and writes what the user's map shows.
TEST_F(LauncherTest, ProgramsOfOursRunOnTheLaunchersMachine) {
    Make("UTIL/LS", "#!/bin/sh\n");
    fs::permissions(root_ + "/UTIL/LS", fs::perms::owner_all);
    Make("MENUS/TAVGEN.TBL", "MENU|Main menu|TAVREN\r\nCMD|LS.EXE|List|ls\r\n");
    fs::create_symlink(TAV_BIN_DIR "/TAVGEN", root_ + "/MENUS/TAVGEN");
    ASSERT_EQ(pc::ChangeDir("C:\\MENUS"), pc::kErrNone);
    EXPECT_TRUE(tavrun::IsProgramOfOurs("TAVGEN.EXE"));
    EXPECT_FALSE(tavrun::IsProgramOfOurs("C:\\BIN\\ARGDUMP.EXE"));
    EXPECT_FALSE(tavrun::IsProgramOfOurs("NOSUCH.EXE"));

    tavrun::ClearScreenMemory();
    tavrun::ProvideHandoffBuffers();
    Shell().launcherMode = true;
    std::vector<std::string> words = pc::SplitCommandTail(tavrun::ProvideHandoffBuffers());
    Shell().handoff[0] = ConvertAddress(words[0]);
    Shell().handoff[1] = ConvertAddress(words[1]);
    WriteHandoff("TAVGEN.EXE", "");
    EXPECT_EQ(tavrun::RunHandedOver(false), "");
    std::ifstream in(root_ + "/MENUS/TAVREN.TMU", std::ios::binary);
    std::string menu((std::istreambuf_iterator<char>(in)), {});
    EXPECT_EQ(menu, "Main menu\r\nList|C:\\UTIL|ls|\r\n");
    // Its output is on the PC's screen, where the continue prompt will judge it.
    EXPECT_TRUE(ScreenHas("LS.EXE found."));
}

TEST_F(LauncherTest, MenuDirectoryFirstUseAndLaterRuns) {
    std::string programs = root_ + "/prog", data = root_ + "/share", menus = root_ + "/home/.local/tavren";
    for (const char* p : {"TAVREN", "TAVREN.OV3", "TAVGEN"}) {
        Make(std::string("prog/") + p, "#!/bin/sh\n");
        fs::permissions(programs + "/" + p, fs::perms::owner_all);
    }
    Make("share/TAVREN.TMU", "Main\r\n");
    Make("share/TAVGEN.TBL", "table\r\n");
    Make("share/TAVREN1.HLP", "help\r\n");
    std::string error;
    ASSERT_TRUE(tavrun::PrepareMenuDirectory(menus, programs, data, error)) << error;
    EXPECT_FALSE(fs::is_symlink(menus + "/TAVREN.TMU"));   // the user's own copy, to edit
    EXPECT_FALSE(fs::is_symlink(menus + "/TAVREN1.HLP"));  // copied like the menus
    EXPECT_EQ(HostRead("home/.local/tavren/TAVREN1.HLP"), "help\r\n");
    for (const char* p : {"TAVREN", "TAVREN.OV3", "TAVGEN"}) {
        EXPECT_EQ(fs::read_symlink(menus + "/" + p), programs + "/" + p) << p;
    }
    EXPECT_FALSE(fs::exists(menus + "/TAVREN.OV4"));

    // Later runs keep the user's menus, re-point links to a new installation, and leave a file
    // of the user's alone.
    std::ofstream(menus + "/TAVREN.TMU", std::ios::binary) << "Mine\r\n";
    fs::remove(menus + "/TAVGEN");
    std::ofstream(menus + "/TAVGEN") << "user's own";
    std::string newer = root_ + "/prog2";
    fs::create_directories(newer);
    for (const char* p : {"TAVREN", "TAVREN.OV3", "TAVGEN", "TAVREN.OV4"}) {
        Make(std::string("prog2/") + p, "#!/bin/sh\n");
        fs::permissions(newer + "/" + p, fs::perms::owner_all);
    }
    // A help file the installation brought later arrives; a link an older one made becomes a copy.
    Make("share/TAVPICK1.HLP", "pick\r\n");
    fs::remove(menus + "/TAVREN1.HLP");
    fs::create_symlink(data + "/TAVREN1.HLP", menus + "/TAVREN1.HLP");
    ASSERT_TRUE(tavrun::PrepareMenuDirectory(menus, newer, data, error)) << error;
    EXPECT_EQ(HostRead("home/.local/tavren/TAVPICK1.HLP"), "pick\r\n");
    EXPECT_FALSE(fs::is_symlink(menus + "/TAVREN1.HLP"));
    EXPECT_EQ(HostRead("home/.local/tavren/TAVREN1.HLP"), "help\r\n");
    std::ifstream in(menus + "/TAVREN.TMU");
    std::string title;
    std::getline(in, title);
    EXPECT_EQ(title, "Mine\r");
    EXPECT_EQ(fs::read_symlink(menus + "/TAVREN"), newer + "/TAVREN");
    EXPECT_EQ(fs::read_symlink(menus + "/TAVREN.OV4"), newer + "/TAVREN.OV4");
    EXPECT_FALSE(fs::is_symlink(menus + "/TAVGEN"));

    // Without the shell program there is nothing to start.
    EXPECT_FALSE(tavrun::PrepareMenuDirectory(root_ + "/other", root_ + "/empty", "", error));
    EXPECT_FALSE(error.empty());
}

TEST(LauncherMenuDirectory, DefaultFollowsXdgDataHome) {
    const char* oldXdg = std::getenv("XDG_DATA_HOME");
    std::string saved = oldXdg ? oldXdg : "";
    setenv("XDG_DATA_HOME", "/data/u", 1);
    EXPECT_EQ(tavrun::DefaultMenuDirectory(), "/data/u/tavren");
    unsetenv("XDG_DATA_HOME");
    setenv("HOME", std::getenv("HOME") ? std::getenv("HOME") : "/root", 1);
    EXPECT_EQ(tavrun::DefaultMenuDirectory(), std::string(std::getenv("HOME")) + "/.local/share/tavren");
    if (oldXdg) setenv("XDG_DATA_HOME", saved.c_str(), 1);
}

}  // namespace
