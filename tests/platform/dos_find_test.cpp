// Find first / find next: attributes of every kind of host entry, the attribute rule, 8.3
// wildcards, "." and "..", errors, and listings that never block or hold anything.
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>

#include <set>

#include "dos_internal.h"
#include "tests/platform/dos_fixture.h"

namespace {

using pc::kAttrAny;

class DosFind : public DosTest {
   protected:
    // One of every kind of entry.
    void Population() {
        Dir("d");
        File("d/plain.txt", "12345");
        File("d/locked.txt", "1", 0444);
        File("d/.profile", "p");
        Dir("d/sub");
        Dir("d/.git");
        ASSERT_EQ(mkfifo(Host("d/pipe").c_str(), 0644), 0);
        Link("plain.txt", "d/tofile");
        Link("sub", "d/todir");
        Link("nowhere", "d/dangling");
        Link("loop", "d/loop");
    }
};

TEST_F(DosFind, AttributesOfEveryKindOfEntry) {
    Population();
    std::map<std::string, uint8_t> attrs = Attrs("C:\\D\\*.*");
    bool root = geteuid() == 0;  // root may write everything: no read-only files then
    std::map<std::string, uint8_t> expected = {
        {".", 0x10},        {"..", 0x10},    {"PLAIN.TXT", 0x20}, {"LOCKED.TXT", uint8_t(root ? 0x20 : 0x21)},
        {"PROFIL~1", 0x22}, {"SUB", 0x10},   {"GIT~1", 0x12},     {"PIPE", 0x04},
        {"TOFILE", 0x20},   {"TODIR", 0x14}, {"DANGLING", 0x04},  {"LOOP", 0x04},
    };
    EXPECT_EQ(attrs, expected);
    // A link to a file is the file: its size too.
    for (const Listed& e : List("C:\\D\\TOFILE", kAttrAny)) EXPECT_EQ(e.size, 5u);
}

TEST_F(DosFind, AttributeMaskSelectsAsDos) {
    Population();
    struct Case {
        uint8_t mask;
        std::set<std::string> names;
    };
    std::set<std::string> normal = {"PLAIN.TXT", "LOCKED.TXT", "TOFILE"};
    auto with = [&](std::set<std::string> more) {
        more.insert(normal.begin(), normal.end());
        return more;
    };
    const Case cases[] = {
        {0x00, normal},
        {0x21, normal},  // read-only and archive files always match anyway
        {0x02, with({"PROFIL~1"})},
        {0x04, with({"PIPE", "DANGLING", "LOOP"})},
        {0x10, with({".", "..", "SUB"})},
        {0x12, with({".", "..", "SUB", "GIT~1", "PROFIL~1"})},
        {0x14, with({".", "..", "SUB", "TODIR", "PIPE", "DANGLING", "LOOP"})},
        {0x08, {}},  // volume labels only: there are none
        {kAttrAny, with({".", "..", "SUB", "TODIR", "PIPE", "DANGLING", "LOOP", "GIT~1", "PROFIL~1"})},
    };
    for (const Case& c : cases) {
        std::vector<std::string> got = Names("C:\\D\\*.*", c.mask);
        EXPECT_EQ(std::set<std::string>(got.begin(), got.end()), c.names) << "mask " << int(c.mask);
    }
}

TEST_F(DosFind, WildcardsMatchNameAndExtensionSeparately) {
    Dir("w");
    for (const char* name : {"readme.txt", "read.me", "a.b", "noext", "ab", "letter.doc", "readmore.txt"})
        File(std::string("w/") + name);
    struct Case {
        const char* pattern;
        std::set<std::string> names;
    };
    const Case cases[] = {
        {"*.*", {"README.TXT", "READ.ME", "A.B", "NOEXT", "AB", "LETTER.DOC", "READMORE.TXT"}},
        {"*", {"NOEXT", "AB"}},
        {"*.", {"NOEXT", "AB"}},
        {"*.TXT", {"README.TXT", "READMORE.TXT"}},
        {"*.t?t", {"README.TXT", "READMORE.TXT"}},
        {"READ*.*", {"README.TXT", "READ.ME", "READMORE.TXT"}},
        {"READ*", {}},
        {"?.B", {"A.B"}},
        {"A?", {"AB"}},
        {"??", {"AB"}},  // '?' matches the blank padding too
        {"?", {}},
        {"R?AD*.T*", {"README.TXT", "READMORE.TXT"}},
        {"READ*XX.TXT", {"README.TXT", "READMORE.TXT"}},  // after '*' the name part is done
        {"readme.txt", {"README.TXT"}},
        {"*.*X", {"README.TXT", "READ.ME", "A.B", "NOEXT", "AB", "LETTER.DOC", "READMORE.TXT"}},
        {"noext.", {"NOEXT"}},  // one trailing dot of a name without wildcards is ignored
    };
    // A listing of *.* picks out the same with the file part, parsed for each name or once.
    std::vector<std::string> all = Names("C:\\W\\*.*", 0x21);
    for (const Case& c : cases) {
        std::vector<std::string> got = Names(std::string("C:\\W\\") + c.pattern, 0x21);
        EXPECT_EQ(std::set<std::string>(got.begin(), got.end()), c.names) << c.pattern;
        std::set<std::string> picked, pickedOnce;
        pc::FileMask mask = pc::ParseFileMask(c.pattern);
        for (const std::string& name : all) {
            if (pc::MatchesFileMask(name.c_str(), c.pattern)) picked.insert(name);
            if (pc::MatchesFileMask(name.c_str(), mask)) pickedOnce.insert(name);
        }
        EXPECT_EQ(picked, c.names) << c.pattern;
        EXPECT_EQ(pickedOnce, c.names) << c.pattern;
    }
    EXPECT_FALSE(pc::MatchesFileMask("NOEXT", ""));
    EXPECT_FALSE(pc::MatchesFileMask("NOEXT", pc::ParseFileMask("")));
}

TEST_F(DosFind, DotEntriesInEveryDirectoryButRoot) {
    Dir("sub/deeper");
    File("top.txt");
    std::vector<std::string> sub = Names("C:\\SUB\\*.*", kAttrAny);
    ASSERT_GE(sub.size(), 3u);
    EXPECT_EQ(sub[0], ".");
    EXPECT_EQ(sub[1], "..");
    EXPECT_EQ(sub[2], "DEEPER");
    EXPECT_EQ(Names("C:\\*.*", kAttrAny), (std::vector<std::string>{"SUB", "TOP.TXT"}));
    EXPECT_EQ(Names("C:*.*", kAttrAny), (std::vector<std::string>{"SUB", "TOP.TXT"}));
    // The same host folder is no root when reached below another drive's root.
    ASSERT_TRUE(pc::MapDrive('D', Host("sub").c_str()));
    EXPECT_EQ(Names("D:\\*.*", kAttrAny), (std::vector<std::string>{"DEEPER"}));
    std::string dos;
    ASSERT_TRUE(pc::HostToDos(Host("sub").c_str(), dos));
    EXPECT_EQ(dos, "D:\\");
    // "." and ".." follow the attribute rule like any directory.
    EXPECT_EQ(Names("C:\\SUB\\*.*", 0x21, nullptr).size(), 0u);
}

TEST_F(DosFind, Errors) {
    Dir("empty");
    File("file.txt");
    struct Case {
        const char* mask;
        uint8_t attr;
        int error;
    };
    const Case cases[] = {
        {"C:\\MISSING\\*.*", kAttrAny, pc::kErrPathNotFound},
        {"C:\\FILE.TXT\\*.*", kAttrAny, pc::kErrPathNotFound},
        {"C:\\MISSING\\DEEP\\*.*", kAttrAny, pc::kErrPathNotFound},
        {"Q:\\*.*", kAttrAny, pc::kErrPathNotFound},  // no such drive
        {"C:\\EMPTY\\*.*", 0x21, pc::kErrNoMoreFiles},
        {"C:\\*.BAK", kAttrAny, pc::kErrNoMoreFiles},
        {"C:\\NOFILE.TXT", kAttrAny, pc::kErrFileNotFound},
        {"C:\\EMPTY\\*.*", kAttrAny, pc::kErrNone},  // "." and ".."
        {"C:\\FILE.TXT", 0, pc::kErrNone},
        {"C:\\EMPTY", 0x21, pc::kErrFileNotFound},  // a directory without the directory bit
        {"C:\\EMPTY", 0x10, pc::kErrNone},
    };
    for (const Case& c : cases) {
        pc::SearchRec rec;
        EXPECT_EQ(pc::FindFirst(c.mask, c.attr, rec), c.error) << c.mask;
    }
    pc::SearchRec rec;
    ASSERT_EQ(pc::FindFirst("C:\\FILE.TXT", 0, rec), pc::kErrNone);
    EXPECT_EQ(pc::FindNext(rec), pc::kErrNoMoreFiles);
    EXPECT_EQ(pc::FindNext(rec), pc::kErrNoMoreFiles);
}

int OpenDescriptors() {
    int n = 0;
    if (DIR* d = opendir("/proc/self/fd")) {
        while (readdir(d)) ++n;
        closedir(d);
    }
    return n;
}

TEST_F(DosFind, AbandonedSearchHoldsNothingAndFifoNeverBlocks) {
    Population();
    for (int i = 0; i < 50; ++i) File("d/sub/f" + std::to_string(i));
    int before = OpenDescriptors();
    {
        pc::SearchRec a, b;
        ASSERT_EQ(pc::FindFirst("C:\\D\\*.*", kAttrAny, a), pc::kErrNone);
        ASSERT_EQ(pc::FindFirst("C:\\D\\SUB\\*.*", kAttrAny, b), pc::kErrNone);
        ASSERT_EQ(pc::FindNext(b), pc::kErrNone);
        EXPECT_EQ(OpenDescriptors(), before);
        // A record used again starts a new search and lets the old one go.
        ASSERT_EQ(pc::FindFirst("C:\\D\\PIPE", pc::kAttrSystem, a), pc::kErrNone);
        EXPECT_STREQ(a.name, "PIPE");
    }
    EXPECT_EQ(OpenDescriptors(), before);
    uint8_t attr = 0;
    EXPECT_EQ(pc::GetFileAttr("C:\\D\\PIPE", attr), pc::kErrNone);
    EXPECT_EQ(attr, pc::kAttrSystem);
}

// A walk that enters only directories whose attribute is exactly 10h ends, even with links back
// to a parent, and never enters a link.
TEST_F(DosFind, ExactDirectoryWalkNeverLoops) {
    Dir("a/b/c");
    Link("..", "a/b/up");
    Link(root_, "a/b/c/top");
    File("a/b/c/x.exe");
    std::vector<std::string> pending = {"C:\\"}, visited;
    while (!pending.empty() && visited.size() < 100) {
        std::string path = pending.back();
        pending.pop_back();
        visited.push_back(path);
        std::string prefix = path.size() == 3 ? path : path + "\\";
        pc::SearchRec rec;
        for (int r = pc::FindFirst((prefix + "*.*").c_str(), 0x31, rec); r == 0; r = pc::FindNext(rec))
            if (rec.attr == pc::kAttrDirectory && rec.name[0] != '.') pending.push_back(prefix + rec.name);
    }
    EXPECT_EQ(visited, (std::vector<std::string>{"C:\\", "C:\\A", "C:\\A\\B", "C:\\A\\B\\C"}));
}

// The pseudo file systems of the host are system directories, so walks pass them by.
TEST_F(DosFind, PseudoFileSystemMountsAreSystem) {
    struct stat root, proc;
    if (stat("/", &root) != 0 || stat("/proc", &proc) != 0 || root.st_dev == proc.st_dev)
        GTEST_SKIP() << "no /proc mount";
    std::map<std::string, uint8_t> attrs = Attrs("Z:\\*.*");
    EXPECT_EQ(attrs["PROC"], pc::kAttrDirectory | pc::kAttrSystem);
    struct stat sys;
    if (stat("/sys", &sys) == 0 && sys.st_dev != root.st_dev) {
        EXPECT_EQ(attrs["SYS"], 0x14);
    }
    if (attrs.count("USR") && lstat("/usr", &sys) == 0 && sys.st_dev == root.st_dev && S_ISDIR(sys.st_mode)) {
        EXPECT_EQ(attrs["USR"], pc::kAttrDirectory);
    }
}

// A directory with few subdirectories finds its mount points by stat before the mount table has
// been read; one with many reads the table. Both must mark a pseudo file system.
TEST_F(DosFind, MountPointsAreSystemWhetherOrNotTheTableIsRead) {
    struct stat dev, pts;
    if (stat("/dev", &dev) != 0 || stat("/dev/pts", &pts) != 0 || dev.st_dev == pts.st_dev)
        GTEST_SKIP() << "no /dev/pts mount";
    for (bool tableFirst : {false, true}) {
        SCOPED_TRACE(tableFirst ? "table read first" : "table not read");
        ASSERT_TRUE(pc::MapDrive('Y', "/dev"));  // a path through the root would read the table
        pc::dosimpl::ForgetViews();
        pc::dosimpl::ForgetMountTable();
        if (tableFirst) Attrs("Z:\\*.*");  // the root has many subdirectories
        std::map<std::string, uint8_t> attrs = Attrs("Y:\\*.*");
        EXPECT_EQ(attrs["PTS"], pc::kAttrDirectory | pc::kAttrSystem);
    }
    pc::UnmapDrive('Y');
}

// The view of a directory may be kept, but it never hides a change made since.
TEST_F(DosFind, ListingsFollowChanges) {
    Dir("c/inner");
    File("c/one.txt", "1");
    usleep(150000);  // let the folder's last change age past the file system's clock tick
    EXPECT_EQ(Names("C:\\C\\*.*", 0x21), (std::vector<std::string>{"ONE.TXT"}));
    File("c/two.txt", "22");
    EXPECT_EQ(Names("C:\\C\\*.*", 0x21), (std::vector<std::string>{"ONE.TXT", "TWO.TXT"}));
    std::filesystem::rename(Host("c/inner"), Host("c/outer"));
    EXPECT_EQ(Names("C:\\C\\OUTER\\*.*", 0x10).size(), 2u);
    int error = 0;
    Names("C:\\C\\INNER\\*.*", 0x10, &error);
    EXPECT_EQ(error, pc::kErrPathNotFound);
    std::filesystem::remove(Host("c/one.txt"));
    EXPECT_EQ(Names("C:\\C\\*.*", 0x21), (std::vector<std::string>{"TWO.TXT"}));
    // A file written through DOS shows its new size at once.
    int handle = 0;
    ASSERT_EQ(pc::FileOpen("C:\\C\\TWO.TXT", pc::OpenMode::Append, handle), pc::kErrNone);
    ASSERT_EQ(pc::FileWrite(handle, "333", 3), pc::kErrNone);
    ASSERT_EQ(pc::FileClose(handle), pc::kErrNone);
    std::vector<Listed> two = List("C:\\C\\TWO.TXT", 0);
    ASSERT_EQ(two.size(), 1u);
    EXPECT_EQ(two[0].size, 5u);
}

// Changes that come faster than the file system's clock ticks leave the folder's mtime as it was;
// they must show all the same.
TEST_F(DosFind, ListingsFollowChangesWithinOneClockTick) {
    Dir("fast");
    for (int i = 1; i <= 20; ++i) {
        File("fast/f" + std::to_string(i));
        EXPECT_EQ(Names("C:\\FAST\\*.*", 0x21).size(), size_t(i));
        uint8_t attr = 0;
        EXPECT_EQ(pc::GetFileAttr(("C:\\FAST\\F" + std::to_string(i)).c_str(), attr), pc::kErrNone);
    }
}

TEST_F(DosFind, TimesAreDosPackedLocalTimes) {
    File("t.txt");
    struct tm when = {};
    when.tm_year = 2021 - 1900;
    when.tm_mon = 5;
    when.tm_mday = 17;
    when.tm_hour = 13;
    when.tm_min = 45;
    when.tm_sec = 31;
    when.tm_isdst = -1;
    struct timespec times[2] = {{mktime(&when), 0}, {mktime(&when), 0}};
    ASSERT_EQ(utimensat(AT_FDCWD, Host("t.txt").c_str(), times, 0), 0);
    pc::SearchRec rec;
    ASSERT_EQ(pc::FindFirst("C:\\T.TXT", 0, rec), pc::kErrNone);
    uint32_t date = (2021 - 1980) << 9 | 6 << 5 | 17;
    uint32_t clock = 13 << 11 | 45 << 5 | 31 / 2;
    EXPECT_EQ(rec.time, date << 16 | clock);
}

}  // namespace
