// Items that name a desktop entry: tavrun runs the entry's command with the picked file where its
// field codes put it, and starts a program for the desktop detached from the terminal and the
// menus (its own session, no controlling terminal, /dev/null for its streams, nobody's child,
// back at once).
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "dos/dos.h"
#include "launcher/launcher.h"
#include "program/program.h"
#include "tests/support/environment.h"
#include "tests/support/temp_folder.h"

namespace {

namespace fs = std::filesystem;

// What the detached program reports about itself, then it waits for the test's word to end.
const char* const kProbe =
    "#!/bin/sh\n"
    "out=$1; shift\n"
    "read -r stat </proc/$$/stat\n"
    "echo \"${stat##*) }\" >\"$out.stat\"\n"
    "printf '%s\\n' \"$(readlink /proc/$$/fd/0)\" \"$(readlink /proc/$$/fd/1)\" \"$(readlink "
    "/proc/$$/fd/2)\" "
    ">\"$out.streams\"\n"
    "for fd in /proc/$$/fd/*; do readlink \"$fd\"; done >\"$out.fds\"\n"
    "printf '%s\\n' \"$@\" >\"$out.args\"\n"
    ": >\"$out.ready\"\n"
    "while [ ! -e \"$out.go\" ]; do sleep 0.01; done\n"
    "echo done >\"$out.done\"\n";

class DetachTest : public ::testing::Test {
   protected:
    void SetUp() override {
        root_ = folder_.Path();
        pc::StartHeadlessMachine(root_.c_str());
        fs::create_directories(root_ + "/apps");
        fs::create_directories(root_ + "/DOCS");
        std::ofstream(root_ + "/probe") << kProbe;
        chmod((root_ + "/probe").c_str(), 0755);
        std::ofstream(root_ + "/DOCS/NOTE.TXT") << "note";
        env_.Set("DISPLAY", ":7");
        env_.Set("WAYLAND_DISPLAY", std::nullopt);
        out_ = root_ + "/report";
    }
    void Entry(const std::string& exec, bool terminal = false) {
        std::ofstream(root_ + "/apps/probe.desktop")
            << "[Desktop Entry]\nType=Application\nName=Probe\nExec=" << exec
            << "\nTerminal=" << (terminal ? "true" : "false") << "\n";
    }
    std::string Read(const std::string& suffix) const {
        std::ifstream in(out_ + suffix);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }
    bool WaitFor(const std::string& suffix) const {
        for (int i = 0; i < 3000 && !fs::exists(out_ + suffix); ++i) usleep(10000);
        return fs::exists(out_ + suffix);
    }

    TempFolder folder_{"tavdetach"};
    std::string root_, out_;
    test::Environment env_;
};

TEST_F(DetachTest, ADesktopProgramStartsDetachedAndTheMenusComeBackAtOnce) {
    Entry(root_ + "/probe " + out_ + " --file=%f \"two words\" 100%%");
    std::string entry;
    ASSERT_TRUE(tavrun::IsDesktopEntry("C:\\apps\\probe.desktop", entry));
    EXPECT_EQ(tavrun::RunDesktopEntry(entry, "C:\\DOCS\\NOTE.TXT", false), "");
    // Back while the program still runs: it waits for the word to end.
    ASSERT_TRUE(WaitFor(".ready"));
    EXPECT_FALSE(fs::exists(out_ + ".done"));
    std::istringstream stat(Read(".stat"));
    std::string state;
    long ppid = 0, group = 0, session = 0, tty = -1;
    stat >> state >> ppid >> group >> session >> tty;
    EXPECT_NE(ppid, long(getpid()));
    EXPECT_NE(session, long(getsid(0)));
    EXPECT_EQ(tty, 0) << "a controlling terminal";
    EXPECT_EQ(Read(".streams"), "/dev/null\n/dev/null\n/dev/null\n");
    // Nothing of ours is open in it: no terminal, pipe, socket or the machine's memory.
    std::istringstream lines(Read(".fds"));
    for (std::string target; std::getline(lines, target);)
        for (const char* ours : {"/dev/pts", "/dev/tty", "/dev/ptmx", "pipe:", "socket:", "memfd:"})
            EXPECT_EQ(target.rfind(ours, 0), std::string::npos) << target;
    EXPECT_EQ(Read(".args"), "--file=" + root_ + "/DOCS/NOTE.TXT\ntwo words\n100%\n");
    std::ofstream(out_ + ".go") << "go";
    EXPECT_TRUE(WaitFor(".done"));
}

// Without a display a desktop program is not started, and the menus say why; a program that
// cannot be executed says so too.
TEST_F(DetachTest, FailuresAreMessages) {
    Entry(root_ + "/probe " + out_);
    std::string entry = root_ + "/apps/probe.desktop";
    env_.Set("DISPLAY", std::nullopt);
    EXPECT_EQ(tavrun::RunDesktopEntry(entry, "", false),
              "Probe is a program for the desktop, and there is no display (DISPLAY, WAYLAND_DISPLAY).");
    EXPECT_FALSE(fs::exists(out_ + ".stat"));
    env_.Set("DISPLAY", ":7");
    tavrun::HostCommand command;
    command.program = root_ + "/DOCS/NOTE.TXT";  // executable, but no program
    chmod(command.program.c_str(), 0755);
    EXPECT_NE(tavrun::RunDetached(command).find("Exec format error"), std::string::npos);
    std::ofstream(entry) << "[Desktop Entry]\nType=Application\nName=Gone\nExec=gone-away\n";
    EXPECT_EQ(tavrun::RunDesktopEntry(entry, "", false),
              "Cannot start " + entry + ": its program gone-away is not here.");
    std::string notEntry;
    EXPECT_FALSE(tavrun::IsDesktopEntry("C:\\DOCS\\NOTE.TXT", notEntry));
}

}  // namespace
