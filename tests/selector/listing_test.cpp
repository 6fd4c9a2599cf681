#include "selector/listing.h"

#include <fcntl.h>
#include <sys/socket.h>
#include <sys/un.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "selector/entries.h"
#include "selector_fixture.h"

using namespace selector;

namespace {

using namespace keys;

constexpr PickColours kColours = {0x1E, 0x1F, 0x1F, 0x5F, 0x13, 0x5F};

std::vector<std::function<void()>> helpSteps;
int helpCalls = 0;
void HelpAction(uint8_t, PickItemText, uint16_t) {
    if (size_t(helpCalls) < helpSteps.size()) helpSteps[size_t(helpCalls)]();
    ++helpCalls;
}

class ListingTest : public SelectorTest {
   protected:
    void SetUp() override {
        SelectorTest::SetUp();
        helpSteps.clear();
        helpCalls = 0;
        SetPickHelp(HelpAction);
        SetPickSearch(true);
    }
    // SelectFile as the program calls it, with these keys waiting.
    static std::string Select(const std::string& mask, std::initializer_list<uint16_t> keys = {}) {
        pc::BiosFlushKeys();
        Keys(keys);
        PathString result = "not cleared";
        SelectFile(mask, 0x3F, 2, 3, 22, 5, kColours, result);
        pc::BiosFlushKeys();
        return result.Str();
    }
    // What the list shows, column after column (each text led by its blank).
    static std::vector<std::string> Shown() {
        int bottom = 4;
        while (bottom <= 25 && Char(2, bottom) != 0xD4) ++bottom;
        std::vector<std::string> texts;
        for (int col = 3; col + 14 <= 78; col += 15) {
            for (int row = 4; row < bottom; ++row) {
                std::string text = Text(col, row, 14);
                text.erase(text.find_last_not_of(' ') + 1);
                if (!text.empty()) texts.push_back(text);
            }
        }
        return texts;
    }
    // The shown text of the entry under the bar.
    static std::string UnderBar() {
        for (int row = 4; row < 22; ++row) {
            for (int col = 3; col + 14 <= 78; col += 15) {
                if (Attr(col, row) == 0x5F) {
                    std::string text = Text(col, row, 14);
                    return text.erase(text.find_last_not_of(' ') + 1);
                }
            }
        }
        return "(no bar)";
    }
    void Docs() const {
        Make("DOCS/OLD/");
        Make("DOCS/NEW/");
        Make("DOCS/B.TXT");
        Make("DOCS/A.TXT");
        Make("DOCS/NOTES.DOC");
        Make("DOCS/OLD/X.TXT");
    }
    void Files(const std::string& dir, int count) const {
        Make(dir + "/");
        for (int i = 0; i < count; ++i) {
            char name[32];
            std::snprintf(name, sizeof name, "/F%05d.TXT", i);
            int fd = open((Host(dir) + name).c_str(), O_CREAT | O_WRONLY, 0644);
            ASSERT_GE(fd, 0);
            close(fd);
        }
    }
};

TEST_F(ListingTest, DirectoriesComeFirstAndTheBarStartsOnTheFirstFile) {
    Docs();
    helpSteps.push_back([] {
        EXPECT_EQ(Shown(), (std::vector<std::string>{" ..\\", " NEW\\", " OLD\\", " a.txt", " b.txt"}));
        EXPECT_EQ(UnderBar(), " a.txt");
        EXPECT_EQ(Attr(3, 4), 0x13);  // directories in the alternate colours
        EXPECT_EQ(Text(29, 3, 22), " Tavren File Selector ");
    });
    EXPECT_EQ(Select("c:\\docs\\*.txt", {kF1, kEnter}), "C:\\DOCS\\A.TXT");
    EXPECT_EQ(helpCalls, 1);
}

TEST_F(ListingTest, WalkingIntoADirectoryAndBackKeepsTheFilePart) {
    Docs();
    ASSERT_EQ(pc::ChangeDir("C:\\DOCS"), 0);
    helpSteps.push_back([] { EXPECT_EQ(Shown(), (std::vector<std::string>{" ..\\", " x.txt"})); });
    helpSteps.push_back([] {
        EXPECT_EQ(Shown(), (std::vector<std::string>{" ..\\", " NEW\\", " OLD\\", " a.txt", " b.txt"}));
    });
    helpSteps.push_back([] { EXPECT_EQ(Shown(), (std::vector<std::string>{" DOCS\\"})); });  // a root: no ..
    // OLD, .. back to DOCS, .. up to the root, DOCS again, b.txt.
    EXPECT_EQ(Select("*.TXT", {Key('o'), kEnter, kF1, kHome, kEnter, kF1, kHome, kEnter, kF1, kEnter,
                               Key('b'), kEnter}),
              "C:\\DOCS\\B.TXT");
    EXPECT_EQ(helpCalls, 3);
    EXPECT_EQ(pc::GetCurrentDir(), "C:\\DOCS");  // the process never moved
}

TEST_F(ListingTest, OnlyDirectoriesPutTheBarOnTheFirst) {
    Make("ONLY/SUB1/");
    Make("ONLY/SUB2/");
    helpSteps.push_back([] { EXPECT_EQ(UnderBar(), " ..\\"); });
    EXPECT_EQ(Select("C:\\ONLY", {kF1, kEsc}), "");
    EXPECT_EQ(helpCalls, 1);
}

TEST_F(ListingTest, MasksWithoutWildcardsAnswerDirectlyOrList) {
    Docs();
    Make("AUTOEXEC.BAT");
    Make("README");
    Make("EMPTY/");  // mapped as E: below
    Make("FLOPPY/");
    ASSERT_TRUE(pc::MapDrive('A', Host("FLOPPY").c_str()));
    ASSERT_TRUE(pc::MapDrive('E', Host("EMPTY").c_str()));
    ASSERT_EQ(pc::ChangeDir("C:\\DOCS"), 0);
    struct Case {
        const char* mask;
        const char* result;  // with F1 and Esc waiting: a list shown is left with Esc
        bool listed;
    };
    const Case cases[] = {
        {"C:\\AUTOEXEC.BAT", "C:\\AUTOEXEC.BAT", false},
        {"c:\\autoexec.bat", "C:\\AUTOEXEC.BAT", false},
        {"C:\\README", "C:\\README", false},  // no dot added to a direct answer
        {"C:\\NOFILE.TXT", "C:\\NOFILE.TXT", false},
        {"NOFILE.TXT", "C:\\DOCS\\NOFILE.TXT", false},
        {"..\\AUTOEXEC.BAT", "C:\\AUTOEXEC.BAT", false},
        {"C:\\NODIR\\X.TXT", "", false},
        {"A:", "", false},  // an empty floppy
        {"A:\\", "", false},
        {"E:NOTHING", "E:\\NOTHING", false},
        {"B:", "", false},  // not mapped
        {"Q:\\X.TXT", "", false},
        {"1:\\X", "", false},
        {"C:\\DOCS", "", true},
        {"C:\\DOCS\\", "", true},
        {"OLD", "", true},
        {"..", "", true},
        {"\\\\", "", true},
        {"C:", "", true},
        {"", "", true},
        {"*?*?*.*?*", "", true},
        {"C:\\DOCS\\*.NONE", "", true},  // subdirectories and .. are there
        {"C:\\*.NONE", "", true},        // DOCS and the rest
        {"E:*.*", "", false},            // an empty root: nothing at all
        {"C:\\NODIR\\*.*", "", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mask);
        helpCalls = 0;
        EXPECT_EQ(Select(c.mask, {kF1, kEsc}), c.result);
        EXPECT_EQ(helpCalls, c.listed ? 1 : 0);
        EXPECT_EQ(pc::GetCurrentDir(), "C:\\DOCS");
        EXPECT_EQ(tk::WindowCount(), 0);
    }
}

TEST_F(ListingTest, BadMasksEndQuietly) {
    Docs();
    struct Case {
        std::string mask;
        std::string result;
    };
    const Case cases[] = {
        {"C:\\" + std::string(197, 'A'), "C:\\AAAAAAAAAAAAA"},  // a name that is not there: its first 13
        {std::string(200, '\\'), ""},
        {std::string(100, '*') + "." + std::string(99, '?'), ""},
        {"C:\\<>|\".TXT", "C:\\<>|\".TXT"},
        {"C:\\DOCS\\..\\..\\..\\*.*", ""},
        {std::string("C:\\\x01\x7f\xff"), std::string("C:\\\x01\x7f\xff")},
        {"C:\\DOCS\\A.TXT\\*.*", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mask.substr(0, 20));
        EXPECT_EQ(Select(c.mask, {kEsc}), c.result);
        EXPECT_EQ(pc::GetCurrentDir(), "C:\\");
    }
}

TEST_F(ListingTest, TheListOfAnotherDriveLeavesEveryDriveWhereItWas) {
    Docs();
    Make("D/SUB/");
    Make("D/SUB/HERE.TXT");
    Make("D/THERE.TXT");
    ASSERT_TRUE(pc::MapDrive('D', Host("D").c_str()));
    ASSERT_EQ(pc::ChangeDir("D:\\SUB"), 0);
    ASSERT_EQ(pc::ChangeDir("C:\\DOCS"), 0);
    helpSteps.push_back([] { EXPECT_EQ(Shown(), (std::vector<std::string>{" ..\\", " here.txt"})); });
    EXPECT_EQ(Select("d:", {kF1, kHome, kEnter, kEnd, kEnter}), "D:\\THERE.TXT");
    EXPECT_EQ(pc::GetCurrentDrive(), 'C');
    EXPECT_EQ(pc::GetCurrentDir(), "C:\\DOCS");
    EXPECT_EQ(pc::GetCurrentDir('D'), "D:\\SUB");
}

TEST_F(ListingTest, PickedNamesComeBackInUpperCaseWithADotWhenTheyHaveNone) {
    Make("R/README");
    Make("R/\xc3\xa9t\xc3\xa9.txt");  // "été.txt": a valid 8.3 name with code page 437 letters
    helpSteps.push_back([] {
        EXPECT_EQ(Shown(), (std::vector<std::string>{" ..\\", " readme", " \x82t\x82.txt"}));
    });
    EXPECT_EQ(Select("C:\\R", {kF1, kEnter}), "C:\\R\\README.");
    EXPECT_EQ(Select("C:\\R\\*.*", {kEnd, kEnter}), "C:\\R\\\x90T\x90.TXT");
    std::string host;
    ASSERT_EQ(pc::ResolvePath("C:\\R\\\x90T\x90.TXT", host), 0);
    EXPECT_EQ(host, Host("R/\xc3\xa9t\xc3\xa9.txt"));
    Make("README");
    EXPECT_EQ(Select("C:\\*.*", {kEnd, kEnter}), "C:\\README.");  // a file at the root
}

TEST_F(ListingTest, HostNamesShowAsTheirDosNamesAndAPickedAliasLeadsBackToItsFile) {
    Make("N/Long name.txt");
    Make("N/readme.txt");
    Make("N/README.TXT");  // case twins: one keeps the name, the other gets an alias
    Make("N/tool");
    chmod(Host("N/tool").c_str(), 0755);
    Make("N/.hidden");
    Make("N/realdir/");
    symlink("realdir", Host("N/linkdir").c_str());
    symlink("readme.txt", Host("N/linkfile").c_str());
    symlink("nowhere", Host("N/dangling").c_str());
    symlink("loop2", Host("N/loop1").c_str());
    symlink("loop1", Host("N/loop2").c_str());
    ASSERT_EQ(mkfifo(Host("N/fifo").c_str(), 0644), 0);
    int sock = socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::snprintf(address.sun_path, sizeof address.sun_path, "%s", Host("N/sock").c_str());
    ASSERT_EQ(bind(sock, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    helpSteps.push_back([] {
        EXPECT_EQ(Shown(),
                  (std::vector<std::string>{" ..\\", " LINKDIR\\", " REALDIR\\", " dangling", " fifo",
                                            " hidden~1", " linkfile", " longna~1.txt", " loop1", " loop2",
                                            " readme.txt", " readme~1.txt", " sock", " tool.exe"}));
    });
    std::string picked = Select("C:\\N", {kF1, Key('l'), Key('o'), Key('n'), kEnter});
    close(sock);
    EXPECT_EQ(picked, "C:\\N\\LONGNA~1.TXT");
    std::string host;
    ASSERT_EQ(pc::ResolvePath(picked.c_str(), host), 0);
    EXPECT_EQ(host, Host("N/Long name.txt"));
    picked = Select("C:\\N", {Key('t'), kEnter});
    EXPECT_EQ(picked, "C:\\N\\TOOL.EXE");
    ASSERT_EQ(pc::ResolvePath(picked.c_str(), host), 0);
    EXPECT_EQ(host, Host("N/tool"));
    // Into the linked directory and out again: .. is the DOS parent, not the link's.
    EXPECT_EQ(Select("C:\\N", {kHome, kDown, kEnter, kHome, kEnter, kEnd, kEnter}), "C:\\N\\TOOL.EXE");
}

TEST_F(ListingTest, DevicesAreListedByNameAndNeverOpened) {
    // The host's /dev: the list comes and goes, and a device found by type-ahead is an answer.
    EXPECT_EQ(Select("Z:\\DEV", {Key('n'), Key('u'), Key('l'), Key('l'), kEnter}), "Z:\\DEV\\NULL.");
    EXPECT_EQ(Select("Z:\\DEV\\NULL", {kF1, kEsc}), "Z:\\DEV\\NULL");  // a device named: the direct answer
    EXPECT_EQ(helpCalls, 0);
}

TEST_F(ListingTest, CapacityFollowsTheLargestFreeBlock) {
    struct Case {
        long largest;
        size_t capacity;
    };
    // The selector's window: 77 x 20 cells saved, 3080 bytes, and 100 bytes beside it.
    const Case cases[] = {
        {9008, 342},
        {64 * 1024, 500},
        {3180 + 500 * 17, 500},
        {3180 + 500 * 17 - 1, 499},
        {3180 + 34, 2},
        {3180 + 33, 0},
        {3180, 0},
        {100, 0},
        {0, 0},
    };
    for (const Case& c : cases) EXPECT_EQ(EntryCapacity(c.largest, 2, 3, 78, 22), c.capacity) << c.largest;
}

// The top frame line, as the help action sees it while the list is open.
std::string TopFrame() {
    return ToolkitScreen::Text(2, 3, 77);
}
std::string BottomFrame() {
    int bottom = 4;
    while (bottom <= 25 && ToolkitScreen::Char(2, bottom) != 0xD4) ++bottom;
    return ToolkitScreen::Text(2, bottom, 77);
}

// A directory with more entries than the table holds: the directories are read first and always
// listed, the files that sort first fill the rest, the frame says how many of how many, and
// type-ahead of a name past the cut finds it in the directory.
TEST_F(ListingTest, TheTableHoldsWhatFitsAndShowsThat) {
    Files("BIG", 400);
    Make("BIG/ZDIR/");
    // With the heap of the program's original budget, 342 entries: .., ZDIR and 340 files.
    pc::SetHeapBudget(9008);
    std::string top;
    helpSteps = {[&] { top = TopFrame(); }};
    EXPECT_EQ(Select("C:\\BIG", {kF1, kHome, kDown, kEnter, kEsc}), "");
    EXPECT_NE(top.find(" first 340 of 400 "), std::string::npos) << top;
    EXPECT_NE(top.find(" Tavren File Selector "), std::string::npos) << top;
    EXPECT_EQ(Select("C:\\BIG", {kHome, kEnd, kEnter}), "C:\\BIG\\F00339.TXT");
    // ZDIR is there, and reached.
    EXPECT_EQ(Select("C:\\BIG", {kHome, kDown, kEnter, kEnd, kEnter}), "");
    // Past the cut: typed, found in the directory, and the list shows from there.
    std::vector<std::string> shown;
    helpSteps = {[&] {
        shown = ListingTest::Shown();
        top = TopFrame();
    }};
    helpCalls = 0;
    EXPECT_EQ(Select("C:\\BIG", {Key('f'), Key('0'), Key('0'), Key('3'), Key('9'), Key('7'), kF1, kEnter}),
              "C:\\BIG\\F00397.TXT");
    // F0039 was the first text that no entry shown began with: the list goes on from F00390.
    EXPECT_NE(top.find(" 391-400 of 400 "), std::string::npos) << top;
    std::vector<std::string> expected = {" ..\\", " ZDIR\\"};
    for (int i = 390; i < 400; ++i) expected.push_back(" f00" + std::to_string(i) + ".txt");
    EXPECT_EQ(shown, expected);
    // And back before it: a new search looks up the files before the ones shown.
    EXPECT_EQ(Select("C:\\BIG", {Key('f'), Key('0'), Key('0'), Key('3'), Key('9'), Key('7'), kHome, Key('f'),
                                 Key('0'), Key('0'), Key('0'), Key('0'), Key('5'), kEnter}),
              "C:\\BIG\\F00005.TXT");
    EXPECT_EQ(pc::HeapFree(), 9008u);
    pc::SetHeapBudget(3080 + 100 + 33);  // room for one entry only
    helpCalls = 0;
    helpSteps.clear();
    EXPECT_EQ(Select("C:\\BIG", {kF1, kEnter}), "");
    EXPECT_EQ(helpCalls, 0);
}

TEST_F(ListingTest, DirectoriesOfEverySize) {
    struct Case {
        int files;
        const char* last;  // what End and Enter pick
        const char* note;  // in the top frame line
    };
    const Case cases[] = {
        {0, "", ""},
        {1, "F00000.TXT", ""},
        {499, "F00498.TXT", ""},  // .. and 499 files: 500, all of them
        {500, "F00498.TXT", " first 499 of 500 "},
        {501, "F00498.TXT", " first 499 of 501 "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.files);
        std::string dir = "S" + std::to_string(c.files);
        Files(dir, c.files);
        std::string expected = *c.last ? "C:\\" + dir + "\\" + c.last : "";
        std::string top;
        helpCalls = 0;
        helpSteps = {[&] { top = TopFrame(); }};
        std::string got = Select("C:\\" + dir + "\\*.TXT", {kF1, kEnd, kEnter});
        EXPECT_EQ(got, expected);  // none: only .., and Enter on it lists the root, left with Esc
        if (*c.note) {
            EXPECT_NE(top.find(c.note), std::string::npos) << top;
        } else {
            EXPECT_EQ(top.find(" of "), std::string::npos) << top;
        }
        if (c.files >= 500) {
            // The last file is past the cut, and still found.
            char name[16];
            std::snprintf(name, sizeof name, "F%05d", c.files - 1);
            PathString result;
            pc::BiosFlushKeys();
            for (const char* p = name; *p; ++p) Keys({Key(*p)});
            Keys({kEnter});
            SelectFile("C:\\" + dir + "\\*.TXT", 0x3F, 2, 3, 22, 5, kColours, result);
            EXPECT_EQ(result.Str(), "C:\\" + dir + "\\" + name + ".TXT");
        }
    }
    ASSERT_TRUE(pc::MapDrive('R', Host("S0").c_str()));
    EXPECT_EQ(Select("R:\\*.*", {kEnd, kEnter}), "");  // an empty root shows nothing at all
    ASSERT_TRUE(pc::MapDrive('R', Host("S1").c_str()));
    EXPECT_EQ(Select("R:\\*.*", {kEnter}), "R:\\F00000.TXT");
}

TEST_F(ListingTest, AHundredThousandEntriesKeepTheirDirectoriesAndEveryFileIsFound) {
    Files("HUGE", 100000);
    Make("HUGE/SUB/");
    Make("HUGE/SUB/INNER.TXT");
    // .. and SUB first, then the files that sort first.
    EXPECT_EQ(Select("C:\\HUGE", {kHome, kDown, kEnter, kEnd, kEnter}), "C:\\HUGE\\SUB\\INNER.TXT");
    EXPECT_EQ(Select("C:\\HUGE", {kEnd, kEnter}), "C:\\HUGE\\F00497.TXT");
    EXPECT_EQ(Select("C:\\HUGE", {Key('F'), Key('9'), Key('9'), Key('9'), Key('9'), Key('9'), kEnter}),
              "C:\\HUGE\\F99999.TXT");
    EXPECT_EQ(Select("C:\\HUGE\\F9*.*", {kEnd, kEnter}), "C:\\HUGE\\F90497.TXT");
    // A name that is nowhere: the bar stays where it was.
    EXPECT_EQ(Select("C:\\HUGE", {Key('Q'), kEnter}), "C:\\HUGE\\F00000.TXT");
}

// More directories than the table holds: the list is a window over them too, says so, and a
// directory past the cut is found by typing its name.
TEST_F(ListingTest, MoreDirectoriesThanTheTableHolds) {
    for (int i = 0; i < 600; ++i) {
        char name[24];
        std::snprintf(name, sizeof name, "MANY/D%04d/", i);
        Make(name);
    }
    Make("MANY/D0599/INSIDE.TXT");
    Make("MANY/LOOSE.TXT");
    std::string top;
    helpSteps = {[&] { top = TopFrame(); }};
    EXPECT_EQ(Select("C:\\MANY", {kF1, kEnd, kEnter, kEsc}), "");
    EXPECT_NE(top.find(" 1-500 of 602 "), std::string::npos) << top;
    EXPECT_EQ(Select("C:\\MANY", {Key('D'), Key('0'), Key('5'), Key('9'), Key('9'), kEnter, kEnd, kEnter}),
              "C:\\MANY\\D0599\\INSIDE.TXT");
    EXPECT_EQ(Select("C:\\MANY", {Key('L'), kEnter}), "C:\\MANY\\LOOSE.TXT");
}

// The list shows DOS names; the bottom frame line shows the host name of the entry under the
// bar, so the user knows which file an alias stands for.
TEST_F(ListingTest, TheHostNameOfTheEntryUnderTheBarIsInTheFrame) {
    Make("LONG/a file with spaces.txt");
    Make("LONG/Café Menü.txt");
    Make("LONG/Some Folder/");
    std::vector<std::string> frames;
    auto look = [&] { frames.push_back(BottomFrame()); };
    helpSteps = {look, look, look};
    Select("C:\\LONG", {kF1, kDown, kF1, kHome, kDown, kF1, kEsc});
    ASSERT_EQ(frames.size(), 3u);
    EXPECT_NE(frames[0].find(" a file with spaces.txt "), std::string::npos) << frames[0];
    EXPECT_NE(frames[1].find(" Caf\x82 Men\x81.txt "), std::string::npos) << frames[1];  // in code page 437
    EXPECT_NE(frames[2].find(" Some Folder/ "), std::string::npos) << frames[2];
}

TEST_F(ListingTest, ADirectoryRemovedWhileTheListIsOpen) {
    Docs();
    helpSteps.push_back([this] { std::filesystem::remove_all(Host("DOCS/OLD")); });
    // Choosing it then lists it under the path as built, which holds nothing: no answer.
    EXPECT_EQ(Select("C:\\DOCS", {kF1, kHome, kDown, kDown, kEnter, kF1, kEnter}), "");
    helpSteps.clear();
    helpCalls = 0;
    helpSteps.push_back([this] { std::filesystem::remove_all(Host("DOCS")); });
    // A file picked from a directory gone meanwhile is still the answer the user saw.
    EXPECT_EQ(Select("C:\\DOCS", {kF1, kEnter}), "C:\\DOCS\\A.TXT");
    EXPECT_EQ(pc::GetCurrentDir(), "C:\\");
}

TEST_F(ListingTest, ScreenWidthDecidesTheColumns) {
    Files("W", 30);
    helpSteps.push_back([] {
        EXPECT_EQ(Char(2, 3), 0xD5);
        EXPECT_EQ(Char(78, 3), 0xB8);  // five columns: 2 to 78
    });
    EXPECT_EQ(Select("C:\\W", {kF1, kEsc}), "");
    pc::PokeWord(0x40, pc::kBdaColumns, 40);
    tk::InitScreen();
    helpSteps.push_back([] {
        const uint8_t* video = pc::MemoryAt(pc::kColourVideo);
        EXPECT_EQ(video[2 * (2 * 40 + 1)], 0xD5);
        EXPECT_EQ(video[2 * (2 * 40 + 32)], 0xB8);  // two columns: 2 to 33
        EXPECT_EQ(video[2 * (3 * 40 + 17)], ' ');
        EXPECT_EQ(video[2 * (3 * 40 + 18)], 'f');  // the second column starts at 18
    });
    EXPECT_EQ(Select("C:\\W", {kF1, kEsc}), "");
    EXPECT_EQ(helpCalls, 2);
    pc::PokeWord(0x40, pc::kBdaColumns, 80);
    tk::InitScreen();
    PathString result = "x";
    SelectFile("C:\\W", 0x3F, 70, 3, 22, 5, kColours, result);  // no column fits from column 70
    EXPECT_EQ(result.View(), "");
}

}  // namespace
