// DOS paths: resolution through the DOS view without regard to case, "." and "..", names created
// as given, the drive map, and the current drive and directories.
#include <climits>

#include "tests/platform/dos_fixture.h"

namespace {

// Exercises path resolution, the drive map and the current directories against real folders on the
// host. Most tests feed a table of inputs to one pc call and compare the result with a host path
// under root_ or with a DOS path. HostCwd shows the process's own working directory, which has to
// follow the DOS one after each successful ChangeDir or SetCurrentDrive. The steps within a test
// build on each other, because the current drive and directories carry over from call to call.
std::string HostCwd() {
    char cwd[PATH_MAX];
    return getcwd(cwd, sizeof cwd) ? cwd : "";
}

TEST_F(DosTest, ResolvesWithoutRegardToCase) {
    File("Docs/Letter.txt");
    File("Docs/longfilename.txt");
    File("Docs/noext");
    struct Case {
        const char* dos;
        // nullptr in the rows that expect an error; the resolved path is not checked for them.
        const char* host;  // below the fixture root
        int error;
    };
    // A missing last name still resolves, so that a file can be created there, but a missing
    // folder, a plain file used as a folder, or a step above the root is an error.
    const Case cases[] = {
        {"C:\\DOCS\\LETTER.TXT", "Docs/Letter.txt", 0},
        {"c:\\docs\\letter.txt", "Docs/Letter.txt", 0},
        {"c:/Docs/Letter.TXT", "Docs/Letter.txt", 0},
        {"C:\\DOCS\\LONGFI~1.TXT", "Docs/longfilename.txt", 0},
        {"C:\\DOCS\\longfilename.txt", "Docs/longfilename.txt", 0},  // a host name as it is
        {"C:\\DOCS\\NOEXT.", "Docs/noext", 0},                       // one trailing dot is ignored
        {"C:\\DOCS\\.\\..\\DOCS\\LETTER.TXT", "Docs/Letter.txt", 0},
        {"C:\\DOCS\\NEW.TXT", "Docs/NEW.TXT", 0},  // to be created: as given
        {"C:\\DOCS\\New.Txt", "Docs/New.Txt", 0},
        {"DOCS\\LETTER.TXT", "Docs/Letter.txt", 0},  // relative to C:\ (current)
        {"\\DOCS", "Docs", 0},
        {"C:\\NOWHERE\\NEW.TXT", nullptr, pc::kErrPathNotFound},
        {"C:\\DOCS\\LETTER.TXT\\X", nullptr, pc::kErrPathNotFound},
        {"C:\\..", nullptr, pc::kErrPathNotFound},
        {"C:\\DOCS\\*.TXT\\X", nullptr, pc::kErrPathNotFound},
        {"Q:\\X", nullptr, pc::kErrPathNotFound},
    };
    for (const Case& c : cases) {
        std::string host;
        EXPECT_EQ(pc::ResolvePath(c.dos, host), c.error) << c.dos;
        if (c.host) {
            EXPECT_EQ(host, Host(c.host)) << c.dos;
        }
    }
    std::string host;
    ASSERT_EQ(pc::ResolvePath("C:\\", host), pc::kErrNone);
    // The drive root gives the mapped folder itself, with no slash added at the end.
    EXPECT_EQ(host, root_);
}

TEST_F(DosTest, GetFileAttr) {
    File("a.txt");
    Dir("sub");
    // Starts with a value no call here should return, so a success that leaves attr untouched
    // fails the test.
    uint8_t attr = 0xFF;
    EXPECT_EQ(pc::GetFileAttr("C:\\A.TXT", attr), pc::kErrNone);
    EXPECT_EQ(attr, pc::kAttrArchive);
    EXPECT_EQ(pc::GetFileAttr("c:\\sub", attr), pc::kErrNone);
    EXPECT_EQ(attr, pc::kAttrDirectory);
    EXPECT_EQ(pc::GetFileAttr("C:\\SUB\\..\\SUB\\.", attr), pc::kErrNone);
    EXPECT_EQ(attr, pc::kAttrDirectory);
    // A missing file in an existing folder and a missing folder on the way to it give different
    // errors.
    EXPECT_EQ(pc::GetFileAttr("C:\\B.TXT", attr), pc::kErrFileNotFound);
    EXPECT_EQ(pc::GetFileAttr("C:\\NO\\B.TXT", attr), pc::kErrPathNotFound);
    // Removed on the host behind the DOS layer's back after the name was found once: the next
    // lookup must notice and not answer from what it remembers.
    std::filesystem::remove(Host("a.txt"));
    EXPECT_EQ(pc::GetFileAttr("C:\\A.TXT", attr), pc::kErrFileNotFound);
}

TEST_F(DosTest, CurrentDirectoryPerDrive) {
    Dir("util/bin");
    std::string other = MakeTemp();
    std::filesystem::create_directories(other + "/data/old");
    // The letter is mapped in lower case but reported as 'D' further down.
    ASSERT_TRUE(pc::MapDrive('d', other.c_str()));
    EXPECT_EQ(pc::GetCurrentDrive(), 'C');
    EXPECT_EQ(pc::GetCurrentDir(), "C:\\");

    EXPECT_EQ(pc::ChangeDir("util"), pc::kErrNone);
    EXPECT_EQ(pc::GetCurrentDir(), "C:\\UTIL");
    EXPECT_EQ(HostCwd(), Host("util"));
    // Walked from C:\UTIL: into BIN, back up to UTIL, then into bin, which ends in C:\UTIL\BIN.
    EXPECT_EQ(pc::ChangeDir("BIN\\..\\bin"), pc::kErrNone);
    EXPECT_EQ(pc::GetCurrentDir(), "C:\\UTIL\\BIN");
    std::string host;
    ASSERT_EQ(pc::ResolvePath("X.TXT", host), pc::kErrNone);
    EXPECT_EQ(host, Host("util/bin/X.TXT"));
    ASSERT_EQ(pc::ResolvePath("..\\X.TXT", host), pc::kErrNone);
    EXPECT_EQ(host, Host("util/X.TXT"));

    // A path naming a drive makes it current (as the run time's ChDir); C: keeps its directory.
    EXPECT_EQ(pc::ChangeDir("D:\\DATA\\OLD"), pc::kErrNone);
    EXPECT_EQ(pc::GetCurrentDrive(), 'D');
    EXPECT_EQ(pc::GetCurrentDir(), "D:\\DATA\\OLD");
    EXPECT_EQ(pc::GetCurrentDir('C'), "C:\\UTIL\\BIN");
    EXPECT_EQ(HostCwd(), other + "/data/old");
    // No backslash after the colon, so the name is relative to C:'s own directory, UTIL\BIN,
    // although D: is current.
    ASSERT_EQ(pc::ResolvePath("C:X.TXT", host), pc::kErrNone);
    EXPECT_EQ(host, Host("util/bin/X.TXT"));

    EXPECT_EQ(pc::SetCurrentDrive('C'), pc::kErrNone);
    EXPECT_EQ(pc::GetCurrentDir(), "C:\\UTIL\\BIN");
    // Switching the drive alone also moves the host directory, back to where C: was left.
    EXPECT_EQ(HostCwd(), Host("util/bin"));
    EXPECT_EQ(pc::ChangeDir("D:"), pc::kErrNone);  // a bare drive only makes it current
    EXPECT_EQ(pc::GetCurrentDir(), "D:\\DATA\\OLD");
    EXPECT_EQ(pc::ChangeDir("\\"), pc::kErrNone);
    EXPECT_EQ(pc::GetCurrentDir(), "D:\\");
    EXPECT_EQ(HostCwd(), other);

    // Failures change nothing.
    EXPECT_EQ(pc::ChangeDir("C:\\NOWHERE"), pc::kErrPathNotFound);
    // D: stands at its root here, so going up has nowhere to lead.
    EXPECT_EQ(pc::ChangeDir("..\\.."), pc::kErrPathNotFound);
    File("plain.txt");
    EXPECT_EQ(pc::ChangeDir("C:\\PLAIN.TXT"), pc::kErrPathNotFound);
    // An unmapped letter is an invalid drive here, whereas ResolvePath reports path not found for
    // it.
    EXPECT_EQ(pc::ChangeDir("Q:\\"), pc::kErrInvalidDrive);
    EXPECT_EQ(pc::SetCurrentDrive('Q'), pc::kErrInvalidDrive);
    EXPECT_EQ(pc::GetCurrentDir(), "D:\\");
    EXPECT_EQ(pc::GetCurrentDir('C'), "C:\\UTIL\\BIN");
    EXPECT_EQ(pc::GetCurrentDir('Q'), "");
    // The state is the machine's, so a program started next sees it.
    EXPECT_STREQ(pc::Machine().dos.drive['C' - 'A'].cwd, "\\UTIL\\BIN");
    // Drives count from 0 for A:, so D: is 3.
    EXPECT_EQ(pc::Machine().dos.currentDrive, 'D' - 'A');
}

TEST_F(DosTest, ChangeDirStoresDosNames) {
    Dir("Program Files/tools");
    // Entered by its long host name, but kept as the alias PROGRA~1, while the host directory
    // keeps the real name.
    EXPECT_EQ(pc::ChangeDir("\\program files\\TOOLS"), pc::kErrNone);
    EXPECT_EQ(pc::GetCurrentDir(), "C:\\PROGRA~1\\TOOLS");
    EXPECT_EQ(HostCwd(), Host("Program Files/tools"));
}

// A host folder can lie below several mapped roots. sub/deep is both C:\SUB\DEEP and D:\DEEP, and
// the drive with the longer root, D:, names it.
TEST_F(DosTest, DriveMapLongestRootWins) {
    Dir("sub/deep");
    Dir("other");
    Dir("long name dir");
    Dir("back\\slash");
    Dir("..\\.]D/x");
    ASSERT_TRUE(pc::MapDrive('E', Host("sub").c_str()));
    // Mapped after E: to the same folder, so D: winning the tie shows that the letter decides and
    // not the order of mapping.
    ASSERT_TRUE(pc::MapDrive('D', Host("sub").c_str()));
    // A folder that does not exist is refused, and the letter stays free.
    EXPECT_FALSE(pc::MapDrive('F', Host("missing").c_str()));
    EXPECT_FALSE(pc::DriveExists('F'));
    EXPECT_TRUE(pc::DriveExists('Z'));
    struct Case {
        std::string host;
        const char* dos;
    };
    const Case cases[] = {
        {Host("sub/deep"), "D:\\DEEP"},  // D: and E: tie: the earlier letter
        {Host("sub"), "D:\\"},
        {Host("other"), "C:\\OTHER"},
        {Host("long name dir"), "C:\\LONGNA~1"},
        {Host("sub/../other/."), "C:\\OTHER"},
        {root_, "C:\\"},
        // A backslash is part of a host name, not a separator (found by fuzzing).
        {Host("back\\slash"), "C:\\BACK_S~1"},
        {Host("..\\.]D/x"), "C:\\_~1._D\\X"},
    };
    for (const Case& c : cases) {
        std::string dos;
        EXPECT_TRUE(pc::HostToDos(c.host.c_str(), dos)) << c.host;
        EXPECT_EQ(dos, c.dos) << c.host;
    }
    std::string dos;
    ASSERT_TRUE(pc::HostToDos("/", dos));
    EXPECT_EQ(dos, "Z:\\");  // C: is elsewhere, Z: is the host root
    // Only host paths that exist can be turned into DOS names.
    EXPECT_FALSE(pc::HostToDos(Host("missing/file").c_str(), dos));
    // Z: stays the host root even when unmapped; other drives go away.
    pc::UnmapDrive('Z');
    EXPECT_TRUE(pc::DriveExists('Z'));
    pc::UnmapDrive('D');
    EXPECT_FALSE(pc::DriveExists('D'));
    // With D: gone, the equal root of E: takes over, still ahead of the shorter root of C:.
    ASSERT_TRUE(pc::HostToDos(Host("sub/deep").c_str(), dos));
    EXPECT_EQ(dos, "E:\\DEEP");
}

TEST_F(DosTest, FullDosPathIsSyntaxOnly) {
    Dir("cur");
    // CUR is the only folder made here; names such as X\Y and NOPE do not exist, yet they come out
    // as full paths.
    ASSERT_EQ(pc::ChangeDir("CUR"), pc::kErrNone);
    struct Case {
        const char* in;
        const char* out;
    };
    const Case cases[] = {
        {"x\\y", "C:\\CUR\\X\\Y"}, {"\\a\\..\\b", "C:\\B"},
        {"..\\z", "C:\\Z"},        {"c:file.txt", "C:\\CUR\\FILE.TXT"},
        {"Z:\\tmp\\.", "Z:\\TMP"}, {"Z:nope", "Z:\\NOPE"},
        {"", "C:\\CUR"},
    };
    // Relative names start from the directory of their drive: ..\z climbs from C:\CUR to C:\Z,
    // Z:nope starts at the root of Z:, and an empty path gives the current directory itself.
    for (const Case& c : cases) EXPECT_EQ(pc::FullDosPath(c.in), c.out) << c.in;
}

}  // namespace
