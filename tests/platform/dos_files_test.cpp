// Files by handle: create, append, read, close, delete, and rename that replaces its target.
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>

#include "tests/platform/dos_fixture.h"

namespace {

using pc::OpenMode;

// Opens the file for reading, collects it in chunks until a read fails or returns no bytes, then
// closes the handle. A failed open yields an empty string, the same as an empty file, so a caller
// that must tell the two apart passes error.
std::string ReadAll(const char* dos, int* error = nullptr) {
    int handle = 0;
    int e = pc::FileOpen(dos, OpenMode::Read, handle);
    if (error) *error = e;
    std::string text;
    if (e != pc::kErrNone) return text;
    char buffer[3];  // small, so that reading takes several calls
    size_t got = 0;
    // A read of zero bytes marks the end, not a short one: "replaced" arrives as 3, 3 and 2 bytes,
    // and the fourth read gives 0.
    while (pc::FileRead(handle, buffer, sizeof buffer, got) == pc::kErrNone && got > 0)
        text.append(buffer, got);
    EXPECT_EQ(pc::FileClose(handle), pc::kErrNone);
    return text;
}

// Opens in the given mode, writes the text in one call and closes. It returns void because
// ASSERT_* needs that; a failed ASSERT leaves only this helper, and the calling test runs on.
void WriteAll(const char* dos, OpenMode mode, const std::string& text) {
    int handle = 0;
    ASSERT_EQ(pc::FileOpen(dos, mode, handle), pc::kErrNone) << dos;
    ASSERT_EQ(pc::FileWrite(handle, text.data(), text.size()), pc::kErrNone);
    ASSERT_EQ(pc::FileClose(handle), pc::kErrNone);
}

TEST_F(DosTest, WriteAppendReadBack) {
    Dir("menus");
    WriteAll("C:\\MENUS\\TAVREN.TMU", OpenMode::Rewrite, "Main\r\n");
    EXPECT_EQ(Read("menus/TAVREN.TMU"), "Main\r\n");  // created under the name as given
    // The lower-case path has to reach the upper-case host file made above. Were it taken for
    // another file, the read below would lack "Main".
    WriteAll("c:\\menus\\tavren.tmu", OpenMode::Append, "Item|C:\\|ED|\r\n");
    EXPECT_EQ(ReadAll("C:\\MENUS\\TAVREN.TMU"), "Main\r\nItem|C:\\|ED|\r\n");
    // The new text is shorter than the old, so a rewrite that failed to truncate would leave old
    // bytes behind "New".
    WriteAll("C:\\MENUS\\TAVREN.TMU", OpenMode::Rewrite, "New");
    EXPECT_EQ(ReadAll("C:\\MENUS\\TAVREN.TMU"), "New");
    // An existing host file under another case is the file a DOS name means.
    File("menus/tools.tmu", "old");
    WriteAll("C:\\MENUS\\TOOLS.TMU", OpenMode::Rewrite, "replaced");
    EXPECT_EQ(Read("menus/tools.tmu"), "replaced");
    EXPECT_FALSE(std::filesystem::exists(Host("menus/TOOLS.TMU")));
    ASSERT_EQ(pc::ChangeDir("MENUS"), pc::kErrNone);
    EXPECT_EQ(ReadAll("TOOLS.TMU"), "replaced");  // relative to the current directory
}

TEST_F(DosTest, OpenErrors) {
    Dir("dir");
    File("locked.txt", "x", 0444);
    ASSERT_EQ(mkfifo(Host("pipe").c_str(), 0644), 0);
    int handle = 0;
    struct Case {
        const char* dos;
        OpenMode mode;
        int error;
    };
    // A missing name is an error only for modes that don't create, so the Rewrite rows fail
    // through a missing folder, a directory as target or an unmapped drive instead.
    const Case cases[] = {
        {"C:\\MISSING.TXT", OpenMode::Read, pc::kErrFileNotFound},
        {"C:\\MISSING.TXT", OpenMode::Append, pc::kErrFileNotFound},
        {"C:\\NODIR\\X.TXT", OpenMode::Rewrite, pc::kErrPathNotFound},
        {"C:\\NODIR\\X.TXT", OpenMode::Read, pc::kErrPathNotFound},
        {"C:\\DIR", OpenMode::Read, pc::kErrAccessDenied},
        {"C:\\DIR", OpenMode::Rewrite, pc::kErrAccessDenied},
        {"C:\\PIPE", OpenMode::Read, pc::kErrAccessDenied},  // would block
        {"Q:\\X.TXT", OpenMode::Rewrite, pc::kErrPathNotFound},
    };
    for (const Case& c : cases) EXPECT_EQ(pc::FileOpen(c.dos, c.mode, handle), c.error) << c.dos;
    // Root passes over permission bits, so the 0444 file would open for writing and the check
    // would fail.
    if (geteuid() != 0) {
        EXPECT_EQ(pc::FileOpen("C:\\LOCKED.TXT", OpenMode::Rewrite, handle), pc::kErrAccessDenied);
    }
    size_t got = 0;
    char buffer[4];
    // Numbers that no open has handed out, one of them negative, must be refused and not used as
    // an index.
    EXPECT_EQ(pc::FileRead(42, buffer, sizeof buffer, got), pc::kErrInvalidHandle);
    EXPECT_EQ(pc::FileWrite(-1, buffer, 1), pc::kErrInvalidHandle);
    EXPECT_EQ(pc::FileClose(5), pc::kErrInvalidHandle);
    // Writing a file opened for reading fails; the handle stays usable.
    ASSERT_EQ(pc::FileOpen("C:\\LOCKED.TXT", OpenMode::Read, handle), pc::kErrNone);
    EXPECT_NE(pc::FileWrite(handle, "y", 1), pc::kErrNone);
    // Four bytes are asked for and the file has one, so got is 1: a short read is no error.
    EXPECT_EQ(pc::FileRead(handle, buffer, sizeof buffer, got), pc::kErrNone);
    EXPECT_EQ(got, 1u);
    EXPECT_EQ(pc::FileClose(handle), pc::kErrNone);
    EXPECT_EQ(pc::FileClose(handle), pc::kErrInvalidHandle);
}

// A device, FIFO or socket never ends, or blocks: opened by name, directly or through a link,
// it is refused, whatever the mode.
TEST_F(DosTest, StreamsAreRefusedByName) {
    ASSERT_EQ(mkfifo(Host("pipe").c_str(), 0644), 0);
    int sock = socket(AF_UNIX, SOCK_STREAM, 0);
    ASSERT_GE(sock, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    // Strictly less, to leave room for the terminating zero; a longer path would be cut off and
    // the socket bound under another name.
    ASSERT_LT(Host("sock").size(), sizeof address.sun_path);
    std::snprintf(address.sun_path, sizeof address.sun_path, "%s", Host("sock").c_str());
    // Binding is what creates the socket's entry in the folder.
    ASSERT_EQ(bind(sock, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    Link("/dev/zero", "TAVREN.TMU");
    Link("/dev/null", "TAVGEN.TBL");
    Link(Host("pipe"), "PIPE.TMU");
    Link(Host("sock"), "SOCK.TMU");
    for (const char* dos :
         {"C:\\PIPE", "C:\\SOCK", "C:\\TAVREN.TMU", "C:\\TAVGEN.TBL", "C:\\PIPE.TMU", "C:\\SOCK.TMU"}) {
        for (OpenMode mode : {OpenMode::Read, OpenMode::Rewrite, OpenMode::Append}) {
            int handle = 0;
            EXPECT_EQ(pc::FileOpen(dos, mode, handle), pc::kErrAccessDenied) << dos << " mode " << int(mode);
        }
    }
    close(sock);
}

TEST_F(DosTest, HandlesRunOut) {
    File("a.txt", "a");
    std::vector<int> handles;
    int handle = 0, error = pc::kErrNone;
    // The cap of 100 ends the loop even if handles never run out; error then still holds kErrNone
    // and the check below fails.
    while (handles.size() < 100 &&
           (error = pc::FileOpen("C:\\A.TXT", OpenMode::Read, handle)) == pc::kErrNone)
        handles.push_back(handle);
    EXPECT_EQ(error, pc::kErrTooManyFiles);
    EXPECT_GE(handles.size(), 15u);
    for (int h : handles) EXPECT_EQ(pc::FileClose(h), pc::kErrNone);
    // Opening works again only if the closes above gave their handles back.
    EXPECT_EQ(ReadAll("C:\\A.TXT"), "a");
}

TEST_F(DosTest, DeleteFiles) {
    File("a.txt");
    Dir("sub");
    EXPECT_EQ(pc::FileDelete("C:\\a.TXT"), pc::kErrNone);
    EXPECT_FALSE(std::filesystem::exists(Host("a.txt")));
    // The folder exists and only the file is gone, hence file not found; in the next case the
    // folder itself is missing, hence path not found.
    EXPECT_EQ(pc::FileDelete("C:\\A.TXT"), pc::kErrFileNotFound);
    EXPECT_EQ(pc::FileDelete("C:\\NO\\A.TXT"), pc::kErrPathNotFound);
    EXPECT_EQ(pc::FileDelete("C:\\SUB"), pc::kErrAccessDenied);
    EXPECT_TRUE(std::filesystem::is_directory(Host("sub")));
}

TEST_F(DosTest, RenameReplacesTarget) {
    File("new.tmp", "fresh");
    File("menu.tmu", "stale");
    EXPECT_EQ(pc::FileRename("C:\\NEW.TMP", "C:\\MENU.TMU"), pc::kErrNone);
    EXPECT_EQ(Read("menu.tmu"), "fresh");  // the host file the DOS name means, no twin beside it
    EXPECT_FALSE(std::filesystem::exists(Host("new.tmp")));
    std::vector<std::string> names = Names("C:\\*.*", pc::kAttrAny);
    EXPECT_EQ(names, (std::vector<std::string>{"MENU.TMU"}));

    EXPECT_EQ(pc::FileRename("C:\\MENU.TMU", "C:\\Menu2.Tmu"), pc::kErrNone);
    EXPECT_EQ(Read("Menu2.Tmu"), "fresh");  // a new name as given
    EXPECT_EQ(pc::FileRename("C:\\GONE.TMU", "C:\\X.TMU"), pc::kErrFileNotFound);
    EXPECT_EQ(pc::FileRename("C:\\MENU2.TMU", "C:\\NODIR\\X.TMU"), pc::kErrPathNotFound);
    Dir("sub");
    // Unlike a file, a directory is not replaced as a target, and the source must survive the
    // refusal.
    EXPECT_EQ(pc::FileRename("C:\\MENU2.TMU", "C:\\SUB"), pc::kErrAccessDenied);
    EXPECT_EQ(Read("Menu2.Tmu"), "fresh");
}

}  // namespace

namespace {

TEST_F(DosTest, CreateNewTakesOnlyAFreeName) {
    File("taken.tmu", "keep");
    Dir("sub");
    ASSERT_EQ(symlink("nowhere", Host("dangling.tmu").c_str()), 0);
    int handle = 0;
    struct Case {
        const char* dos;
        int error;
    };
    // The first element names its type so that the list's element type can be deduced; the bare
    // braces after it then convert to Case.
    for (Case c : {Case{"C:\\TAKEN.TMU", pc::kErrFileExists},
                   {"C:\\taken.tmu", pc::kErrFileExists},
                   {"C:\\SUB", pc::kErrFileExists},
                   {"C:\\DANGLING.TMU", pc::kErrFileExists},  // never created through a link
                   {"C:\\NODIR\\NEW.TMU", pc::kErrPathNotFound}}) {
        EXPECT_EQ(pc::FileOpen(c.dos, OpenMode::CreateNew, handle), c.error) << c.dos;
    }
    // The refused opens must not have truncated the file.
    EXPECT_EQ(Read("taken.tmu"), "keep");
    // Creating through the dangling link would have made its target, "nowhere".
    EXPECT_FALSE(std::filesystem::exists(Host("nowhere")));

    WriteAll("C:\\NEW.TMU", OpenMode::CreateNew, "Fresh\r\n");
    EXPECT_EQ(Read("NEW.TMU"), "Fresh\r\n");
    EXPECT_EQ(pc::FileOpen("C:\\NEW.TMU", OpenMode::CreateNew, handle), pc::kErrFileExists);
    EXPECT_EQ(Names("C:\\NEW.*", pc::kAttrAny), (std::vector<std::string>{"NEW.TMU"}));  // seen at once
}

}  // namespace
