// What a program does with the machine it is handed: it attaches only to a machine of its own
// layout, and anything else in TAVPC_FD, or a file-size limit too small for the machine, ends it
// with a one-line reason instead of a crash.
#include <gtest/gtest.h>
#include <sys/mman.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstddef>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "pc/machine_state.h"
#include "tests/common/tempdir.h"
#include "tests/support/temp_folder.h"

namespace {

const std::string kGenerator = TAV_BIN_DIR "/TAVGEN";

struct Result {
    int status = -1;  // the exit code; 128 + signal when killed
    std::string output;
};

// The command runs in a shell of its own, away from any machine this test process made.
Result RunShell(const std::string& command) {
    Result r;
    FILE* pipe = popen(("unset TAVPC_FD TAVPC; " + command + " 2>&1").c_str(), "r");
    if (!pipe) return r;
    char buffer[512];
    size_t n;
    while ((n = fread(buffer, 1, sizeof buffer, pipe)) > 0) r.output.append(buffer, n);
    int status = pclose(pipe);
    r.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    return r;
}

TEST(MachineAttach, AnythingButAMachineOfThisLayoutIsRefusedWithAReason) {
    TempFolder folder("tavmachine");
    folder.Write("small", std::string(4096, '\0'));
    const struct {
        const char* name;
        std::string setup;
    } cases[] = {
        {"not a number", "TAVPC_FD=abc"},
        {"no open descriptor", "TAVPC_FD=77"},
        {"a terminal or pipe", "TAVPC_FD=0"},
        {"a file of the wrong size", "exec 9<>'" + folder.Host("small") + "'; TAVPC_FD=9"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Result r = RunShell("cd '" + folder.Path() + "' && " + c.setup + " '" + kGenerator + "' </dev/null");
        EXPECT_EQ(r.status, 1) << r.output;
        EXPECT_NE(r.output.find("TAVGEN: TAVPC_FD="), std::string::npos) << r.output;
        EXPECT_NE(r.output.find("does not name a machine of this build"), std::string::npos) << r.output;
    }
}

TEST(MachineAttach, AFileSizeLimitBelowTheMachineIsNamed) {
    TempFolder folder("tavmachine");
    Result r = RunShell("cd '" + folder.Path() + "' && ulimit -f 512 && '" + kGenerator + "' </dev/null");
    EXPECT_EQ(r.status, 1) << r.output;
    EXPECT_NE(r.output.find("file size limit (ulimit -f)"), std::string::npos) << r.output;
}

TEST(MachineSettings, BadItemsAreNamedByTheProgramThatReadsThem) {
    TempFolder folder("tavmachine");
    folder.Write("plain", "a file\n");
    const struct {
        std::string item;
        const char* why;
    } cases[] = {
        {"speaker=junk", "unknown speaker back end"},
        {"wav=", "no path"},
        {"nonsense", "unknown setting"},
        {"Q=/no/such/dir", "no such directory"},
        {"Q=" + folder.Host("plain"), "not a directory"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.item);
        Result r =
            RunShell("cd '" + folder.Path() + "' && TAVPC='" + c.item + "' '" + kGenerator + "' </dev/null");
        EXPECT_EQ(r.status, 1) << r.output;
        EXPECT_EQ(r.output.rfind("TAVGEN: TAVPC: " + c.item + ": " + c.why, 0), 0u) << r.output;
    }
    std::string longWav = "wav=/" + std::string(1100, 'w');
    Result r =
        RunShell("cd '" + folder.Path() + "' && TAVPC='" + longWav + "' '" + kGenerator + "' </dev/null");
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.output.find("path too long"), std::string::npos) << r.output.substr(0, 200);
}

// A path that holds ";" goes in quotes: the program maps the drive and writes the trace there.
// (The folder holds no generator table: the program runs as far as looking for it, and ends with
// the status that says it found none.)
TEST(MachineSettings, QuotedPathsReachTheProgram) {
    TempFolder folder("tavmachine");
    const std::string dir = folder.Host("a;b=c d ü");
    folder.MakeFolder("a;b=c d ü/trace;1");
    const std::string trace = dir + "/trace;1/run;1.log";
    Result r = RunShell("cd '" + dir + "' && TAVPC='C=\"" + dir + "\";trace=\"" + trace + "\"' '" +
                        kGenerator + "' </dev/null");
    EXPECT_EQ(r.status, 1) << r.output;
    EXPECT_EQ(r.output, "TAVGEN: Unable to open file 'TAVGEN.TBL'!\n");
    std::ifstream in(trace);
    std::string text((std::istreambuf_iterator<char>(in)), {});
    // C: is the folder: the generator's start there is C:\ itself.
    EXPECT_NE(text.find("TAVGEN["), std::string::npos) << text;
    EXPECT_NE(text.find("DOS chdir C:\\ -> 0 C:\\\n"), std::string::npos) << text;
}

}  // namespace

namespace {

// A child of ours enters itself in the chain of running programs as it attaches, so that the
// owner's signal handlers find it in front even before the parent's start has returned.
TEST(MachineChain, AChildEntersItselfWhenItAttaches) {
    TempDrive drive;
    pc::Machine().programs.depth = 0;
    std::string command = "cd '" + drive.Root() + "' && exec '" + kGenerator + "' </dev/null >/dev/null 2>&1";
    pid_t child = fork();
    if (child == 0) {
        execl("/bin/sh", "sh", "-c", command.c_str(), static_cast<char*>(nullptr));
        _exit(127);
    }
    int status = 0;
    waitpid(child, &status, 0);
    // It ran to its end: no generator table there, which its status says.
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 1) << status;
    // Nobody took it out again: this test started it behind the machine's back.
    EXPECT_EQ(pc::Machine().programs.depth, 1);
    EXPECT_EQ(pc::ProgramInFront(), child);
}

}  // namespace

// Power-on writes only what is not zero into the fresh state, so that the pages of it that hold
// nothing else are never touched; every part still reads as initialised.
TEST(MachinePowerOn, OnlyThePagesThatHoldSomethingAreTouched) {
    pc::StartHeadlessMachine();
    const pc::MachineState& m = pc::Machine();
    const size_t page = size_t(sysconf(_SC_PAGESIZE));
    const size_t header = offsetof(pc::MachineState, memory) / page;
    std::vector<unsigned char> resident(header);
    ASSERT_EQ(mincore(const_cast<pc::MachineState*>(&m), header * page, resident.data()), 0);
    size_t touched = 0;
    for (unsigned char r : resident) touched += r & 1;
    std::printf("[ pages    ] %zu of %zu touched\n", touched, header);
    EXPECT_LE(touched, header * 2 / 3) << touched << " of the " << header << " pages before video memory";
    EXPECT_EQ(m.display.shownCursorCol, -1);
    EXPECT_EQ(m.display.termCols, 80);
    EXPECT_EQ(m.display.colourDepth, 16);
    EXPECT_EQ(m.mouse.maxX, 632);
    EXPECT_EQ(m.mouse.screenMask, pc::kDefaultScreenMask);
    EXPECT_EQ(m.mouse.visible, -1);
    EXPECT_EQ(m.dos.currentDrive, 'C' - 'A');
    EXPECT_EQ(m.speaker.ownerPid, getpid());
    EXPECT_EQ(m.memory[pc::kColourVideo], ' ');
    EXPECT_EQ(m.memory[pc::kColourVideo + 2 * (pc::kRows * pc::kColumns) - 1], 0x07);
}
