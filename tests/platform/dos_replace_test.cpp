// Replacing a file whole or not at all: the old file or the new one and nothing beside them, the
// read-only attribute, the file's mode, symbolic links written through to files of ours only,
// unique temporary files, runs at the same time, a full disk.
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <set>

#include "dos_internal.h"
#include "tests/platform/dos_fixture.h"
#include "tests/support/small_disk.h"

namespace {

int Replace(const char* dos, const std::string& text) {
    return pc::ReplaceTextFile(dos, text.data(), text.size());
}

// Every host name in a folder.
std::set<std::string> Entries(const std::string& dir) {
    std::set<std::string> names;
    for (const auto& e : std::filesystem::directory_iterator(dir)) names.insert(e.path().filename().string());
    return names;
}

mode_t ModeOf(const std::string& path) {
    struct stat st {};
    EXPECT_EQ(lstat(path.c_str(), &st), 0) << path;
    return st.st_mode;
}

TEST_F(DosTest, ReplaceTextFileReplacesWholeAndLeavesNothingElse) {
    Dir("menus");
    EXPECT_EQ(Replace("C:\\MENUS\\TAVREN.TMU", "Main\r\n"), pc::kErrNone);
    EXPECT_EQ(Read("menus/TAVREN.TMU"), "Main\r\n");
    EXPECT_EQ(Replace("c:\\menus\\tavren.tmu", "Second\r\nItem|C:\\|ED|\r\n"), pc::kErrNone);
    EXPECT_EQ(Read("menus/TAVREN.TMU"), "Second\r\nItem|C:\\|ED|\r\n");
    EXPECT_EQ(Replace("C:\\MENUS\\TAVREN.TMU", ""), pc::kErrNone);
    EXPECT_EQ(Read("menus/TAVREN.TMU"), "");
    // The host file the DOS name means, whatever its case; no twin beside it.
    File("menus/tools.tmu", "old");
    ASSERT_EQ(pc::ChangeDir("MENUS"), pc::kErrNone);
    EXPECT_EQ(Replace("TOOLS.TMU", "new"), pc::kErrNone);  // relative to the current directory
    EXPECT_EQ(Read("menus/tools.tmu"), "new");
    EXPECT_EQ(Entries(Host("menus")), (std::set<std::string>{"TAVREN.TMU", "tools.tmu"}));
    // The DOS view shows the new sizes at once.
    std::vector<Listed> listed = List("C:\\MENUS\\*.TMU", pc::kAttrAny);
    ASSERT_EQ(listed.size(), 2u);
    EXPECT_EQ(listed[1].name, "TOOLS.TMU");
    EXPECT_EQ(listed[1].size, 3u);

    struct Case {
        const char* dos;
        int error;
    };
    Dir("menus/sub");
    const Case errors[] = {
        {"C:\\MENUS\\SUB", pc::kErrAccessDenied},   {"C:\\", pc::kErrAccessDenied},
        {"C:\\NODIR\\X.TMU", pc::kErrPathNotFound}, {"Q:\\X.TMU", pc::kErrPathNotFound},
        {"C:\\MENUS\\*.TMU", pc::kErrPathNotFound},
    };
    for (const Case& c : errors) EXPECT_EQ(Replace(c.dos, "x"), c.error) << c.dos;
    EXPECT_EQ(Entries(Host("menus")), (std::set<std::string>{"TAVREN.TMU", "sub", "tools.tmu"}));
}

TEST_F(DosTest, ReplaceTextFileKeepsTheMode) {
    for (mode_t mode : {0600, 0640, 0604, 0660, 0444 | 0200}) {
        File("menu.tmu", "old", mode);
        chmod(Host("menu.tmu").c_str(), mode);
        EXPECT_EQ(Replace("C:\\MENU.TMU", "new"), pc::kErrNone);
        EXPECT_EQ(ModeOf(Host("menu.tmu")) & 07777, mode) << std::oct << mode;
        EXPECT_EQ(Read("menu.tmu"), "new");
    }
    // A new file gets the mode any new file gets.
    mode_t old = umask(027);
    EXPECT_EQ(Replace("C:\\FRESH.TMU", "new"), pc::kErrNone);
    umask(old);
    EXPECT_EQ(ModeOf(Host("FRESH.TMU")) & 07777, mode_t(0640));
}

// Root may write whatever the mode says, and the DOS view shows no read-only bit then; the check
// runs as a user without that power.
TEST_F(DosTest, ReplaceTextFileRefusesAReadOnlyFile) {
    chmod(root_.c_str(), 0777);  // the folder itself stays writable: only the file is read-only
    File("TAVREN.TMU", "old", 0444);
    EXPECT_EXIT(
        {
            if (geteuid() == 0 && (setgid(65534) != 0 || setuid(65534) != 0)) _exit(2);
            pc::dosimpl::ForgetIdentity();
            pc::dosimpl::ForgetViews();
            uint8_t attr = 0;
            if (pc::GetFileAttr("C:\\TAVREN.TMU", attr) != pc::kErrNone || !(attr & pc::kAttrReadOnly))
                _exit(3);
            if (Replace("C:\\TAVREN.TMU", "new") != pc::kErrAccessDenied) _exit(4);
            if (Read("TAVREN.TMU") != "old") _exit(5);
            if (Entries(root_) != std::set<std::string>{"TAVREN.TMU"}) _exit(6);
            _exit(0);
        },
        testing::ExitedWithCode(0), "");
}

TEST_F(DosTest, ReplaceTextFileWritesThroughALinkToItsTarget) {
    Dir("menus");
    File("store/real.tmu", "old", 0640);
    Link("../store/real.tmu", "menus/TAVREN.TMU");
    Link("/" + root_ + "/menus/TAVREN.TMU", "menus/CHAIN.TMU");  // a link to the link
    EXPECT_EQ(Replace("C:\\MENUS\\TAVREN.TMU", "new"), pc::kErrNone);
    EXPECT_EQ(Read("store/real.tmu"), "new");
    EXPECT_TRUE(S_ISLNK(ModeOf(Host("menus/TAVREN.TMU"))));
    EXPECT_EQ(ModeOf(Host("store/real.tmu")) & 07777, mode_t(0640));
    EXPECT_EQ(Replace("C:\\MENUS\\CHAIN.TMU", "newer"), pc::kErrNone);
    EXPECT_EQ(Read("store/real.tmu"), "newer");
    EXPECT_TRUE(S_ISLNK(ModeOf(Host("menus/CHAIN.TMU"))));
    EXPECT_EQ(Entries(Host("menus")), (std::set<std::string>{"CHAIN.TMU", "TAVREN.TMU"}));
    EXPECT_EQ(Entries(Host("store")), (std::set<std::string>{"real.tmu"}));
}

// A link leads a write only to a regular, non-executable file of ours with the link's extension;
// never to a program, a device, a FIFO, a folder, a file of another kind, or nowhere.
TEST_F(DosTest, WritesThroughLinksOnlyToFilesOfOurs) {
    File("store/shell", "#!/bin/sh\n", 0755);
    File("store/run.tmu", "#!/bin/sh\n", 0755);
    File("store/passwd", "root:x:0:0\n");
    File("store/notes.txt", "notes\n");
    File("store/other.hlp", "help\n");
    Dir("store/folder.tmu");
    ASSERT_EQ(mkfifo(Host("store/pipe.tmu").c_str(), 0644), 0);
    struct Case {
        const char* link;  // in the root
        std::string target;
    };
    const Case cases[] = {
        {"TAVREN.EXE", Host("store/shell")},     {"PROGRAM.TMU", Host("store/run.tmu")},
        {"TAVREN.TMU", Host("store/passwd")},    {"NOTES.TXT", Host("store/notes.txt")},
        {"MENU.TMU", Host("store/other.hlp")},   {"FOLDER.TMU", Host("store/folder.tmu")},
        {"PIPE.TMU", Host("store/pipe.tmu")},    {"NULL.TMU", "/dev/null"},
        {"NOWHERE.TMU", Host("store/gone.tmu")},
    };
    for (const Case& c : cases) Link(c.target, c.link);
    for (const Case& c : cases) {
        std::string dos = std::string("C:\\") + c.link;
        int handle = 0;
        EXPECT_EQ(Replace(dos.c_str(), "overwritten"), pc::kErrAccessDenied) << c.link;
        EXPECT_EQ(pc::FileOpen(dos.c_str(), pc::OpenMode::Rewrite, handle), pc::kErrAccessDenied) << c.link;
        EXPECT_EQ(pc::FileOpen(dos.c_str(), pc::OpenMode::Append, handle), pc::kErrAccessDenied) << c.link;
        EXPECT_TRUE(S_ISLNK(ModeOf(Host(c.link)))) << c.link;
    }
    EXPECT_EQ(Read("store/shell"), "#!/bin/sh\n");
    EXPECT_EQ(Read("store/run.tmu"), "#!/bin/sh\n");
    EXPECT_EQ(Read("store/passwd"), "root:x:0:0\n");
    EXPECT_EQ(Read("store/notes.txt"), "notes\n");
    EXPECT_EQ(Read("store/other.hlp"), "help\n");
    EXPECT_FALSE(std::filesystem::exists(Host("store/gone.tmu")));
    EXPECT_EQ(Entries(Host("store")).size(), 7u);
}

// The temporary file has a unique name and is created exclusively: what a crash or an attacker
// left under the old fixed name is neither written through nor in the way.
TEST_F(DosTest, ReplaceTextFileIgnoresLeftoversUnderTheOldTemporaryName) {
    File("outside/victim.tmu", "victim");
    File("TAVREN.TMU", "old");
    Link(Host("outside/victim.tmu"), "TAVREN.$$$");
    Dir("TOOLS.$$$");
    EXPECT_EQ(Replace("C:\\TAVREN.TMU", "new"), pc::kErrNone);
    EXPECT_EQ(Replace("C:\\TOOLS.TMU", "tools"), pc::kErrNone);
    EXPECT_EQ(Read("TAVREN.TMU"), "new");
    EXPECT_EQ(Read("TOOLS.TMU"), "tools");
    EXPECT_EQ(Read("outside/victim.tmu"), "victim");
    EXPECT_TRUE(S_ISLNK(ModeOf(Host("TAVREN.$$$"))));
    EXPECT_EQ(Entries(root_),
              (std::set<std::string>{"TAVREN.$$$", "TAVREN.TMU", "TOOLS.$$$", "TOOLS.TMU", "outside"}));
}

// Several programs replacing one file at once all succeed; the file is always one of the texts
// written, whole.
TEST_F(DosTest, ReplaceTextFileRunsAtTheSameTime) {
    constexpr int kWriters = 8, kRounds = 30;
    auto text = [](int writer) { return std::string(size_t(1000 + 997 * writer), char('a' + writer)); };
    File("TAVREN.TMU", text(0));
    std::vector<pid_t> children;
    for (int w = 0; w < kWriters; ++w) {
        pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            int failures = 0;
            for (int round = 0; round < kRounds; ++round) {
                failures += Replace("C:\\TAVREN.TMU", text(w)) != pc::kErrNone;
                std::string now = Read("TAVREN.TMU");
                bool whole = false;
                for (int k = 0; k < kWriters; ++k) whole |= now == text(k);
                failures += !whole;
            }
            _exit(failures > 100 ? 100 : failures);
        }
        children.push_back(child);
    }
    for (pid_t child : children) {
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "failures: " << WEXITSTATUS(status);
    }
    EXPECT_EQ(Entries(root_), std::set<std::string>{"TAVREN.TMU"});
}

TEST_F(DosTest, ReplaceTextFileOnAFullDiskKeepsTheOldFile) {
    if (!testdisk::SmallDiskPossible()) GTEST_SKIP() << "no small file system can be mounted here";
    Dir("disk");
    EXPECT_EXIT(
        {
            if (!testdisk::MountSmallDisk(Host("disk"), 64 * 1024)) _exit(2);
            File("disk/TAVREN.TMU", "old menu\r\n");
            testdisk::FillDisk(Host("disk"));
            int error = Replace("C:\\DISK\\TAVREN.TMU", std::string(32 * 1024, 'n'));
            if (error != pc::kErrDiskFull) _exit(10 + error);
            if (Read("disk/TAVREN.TMU") != "old menu\r\n") _exit(3);
            if (Entries(Host("disk")) != std::set<std::string>{"TAVREN.TMU", "filler.bin"}) _exit(4);
            _exit(0);
        },
        testing::ExitedWithCode(0), "");
}

// A DOS name means one file: a host entry found under another DOS name (TAVREN, which shows as
// TAVREN.EXE; a long name with its alias) is never created, truncated or deleted under it, and a
// new file gets only a name DOS could give.
TEST_F(DosTest, WritesKeepToTheFileTheDosNameMeans) {
    File("store/shell", "#!/bin/sh\n", 0755);
    Link(Host("store/shell"), "TAVREN");
    File("tool", "#!/bin/sh\n", 0755);
    File("Long Menu Name.tmu", "long");
    struct Case {
        const char* dos;
        int error;
    };
    const Case cases[] = {
        {"C:\\TAVREN", pc::kErrAccessDenied},
        {"C:\\tavren", pc::kErrAccessDenied},
        {"C:\\TOOL", pc::kErrAccessDenied},
        {"C:\\Long Menu Name.tmu", pc::kErrAccessDenied},
        {"C:\\LONGMENUNAME.TMU", pc::kErrPathNotFound},
        {"C:\\A+B.TMU", pc::kErrPathNotFound},
        {"C:\\TWO.DOTS.TMU", pc::kErrPathNotFound},
        {"C:\\MENU.TMUX", pc::kErrPathNotFound},
        {"C:\\\x01MENU.TMU", pc::kErrPathNotFound},
    };
    for (const Case& c : cases) {
        int handle = 0;
        EXPECT_EQ(Replace(c.dos, "menu text"), c.error) << c.dos;
        EXPECT_EQ(pc::FileOpen(c.dos, pc::OpenMode::Rewrite, handle), c.error) << c.dos;
    }
    for (const char* dos : {"C:\\TAVREN", "C:\\TOOL", "C:\\Long Menu Name.tmu"})
        EXPECT_EQ(pc::FileDelete(dos), pc::kErrFileNotFound) << dos;
    EXPECT_EQ(Read("store/shell"), "#!/bin/sh\n");
    EXPECT_EQ(Read("tool"), "#!/bin/sh\n");
    EXPECT_EQ(Read("Long Menu Name.tmu"), "long");
    EXPECT_EQ(Entries(root_), (std::set<std::string>{"Long Menu Name.tmu", "TAVREN", "store", "tool"}));
    // Under their own DOS names they are what those names mean; a long name reads as it is.
    EXPECT_EQ(Replace("C:\\LONGME~1.TMU", "replaced"), pc::kErrNone);
    EXPECT_EQ(Read("Long Menu Name.tmu"), "replaced");
    int handle = 0;
    ASSERT_EQ(pc::FileOpen("C:\\Long Menu Name.tmu", pc::OpenMode::Read, handle), pc::kErrNone);
    EXPECT_EQ(pc::FileClose(handle), pc::kErrNone);
    EXPECT_EQ(pc::FileDelete("C:\\TOOL.EXE"), pc::kErrNone);
}

}  // namespace
