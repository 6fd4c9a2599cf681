// The pager on a headless machine: the rows, the status row, the keys, sideways scrolling, the
// search, UTF-8 and code page 437 text, a stream that grows, and the index over a long text.
#include "viewer/pager.h"

#include <signal.h>
#include <sys/statvfs.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <string>

#include "tests/viewer/viewer_fixture.h"
#include "viewer/pagetext.h"

namespace viewertest {
namespace {

class PagerTest : public ViewerTest {
   protected:
    void OpenFile(const std::string& name, const std::string& bytes) {
        Write(name, bytes);
        StartPagerFile(name, name);
        EXPECT_FALSE(PagerLoop(true));
    }
    static bool Key(uint16_t key) {
        EXPECT_TRUE(pc::BiosPushKey(key));
        return PagerLoop(true);
    }
    static void Type(const std::string& text) {
        for (char c : text) Key(uint16_t(uint8_t(c)));
    }
    // A row as text, trailing blanks cut.
    static std::string Row(int row) {
        std::string text = Text(1, row, 80);
        return text.erase(text.find_last_not_of(' ') + 1);
    }
    static std::string Status() { return Text(1, 25, 80); }
    // Standard input becomes a pipe that a child writes `text` into, over and over with `again`;
    // gives the child. RestoreStandardInput puts the one before back.
    pid_t PipeToStandardInput(const std::string& text, bool again) {
        int pipeFds[2];
        if (pipe(pipeFds) != 0) return -1;
        pid_t writer = fork();
        if (writer == 0) {
            close(pipeFds[0]);
            while (write(pipeFds[1], text.data(), text.size()) > 0 && again) {
            }
            _exit(0);
        }
        close(pipeFds[1]);
        savedStdin_ = dup(0);
        dup2(pipeFds[0], 0);
        close(pipeFds[0]);
        return writer;
    }
    void RestoreStandardInput() {
        dup2(savedStdin_, 0);
        close(savedStdin_);
    }
    static std::string NumberedLines(int count) {
        std::string text;
        for (int i = 1; i <= count; ++i) text += "line " + std::to_string(i) + "\n";
        return text;
    }

    int savedStdin_ = -1;
};

TEST_F(PagerTest, TheWholeScreenAndAStatusRow) {
    OpenFile("T.TXT", NumberedLines(100));
    EXPECT_EQ(Row(1), "line 1");
    EXPECT_EQ(Row(24), "line 24");
    EXPECT_EQ(At(1, 1), 0x07);
    EXPECT_NE(Status().find(" T.TXT "), std::string::npos) << Status();
    EXPECT_NE(Status().find("lines 1-24/100 "), std::string::npos) << Status();
    EXPECT_NE(Status().find("sideways"), std::string::npos) << Status();
    EXPECT_EQ(At(1, 25), 0x30);
}

// Each key and where it leaves the first row, from the row before.
TEST_F(PagerTest, KeysMoveByLinePageAndToEitherEnd) {
    OpenFile("T.TXT", NumberedLines(100));
    struct Step {
        uint16_t key;
        const char* top;
        const char* status;
    } steps[] = {
        {kDown, "line 2", "lines 2-25/100"},
        {uint16_t('j'), "line 3", nullptr},
        {kUp, "line 2", nullptr},
        {uint16_t('k'), "line 1", nullptr},
        {kUp, "line 1", nullptr},
        {kPgDn, "line 25", "lines 25-48/100"},
        {uint16_t(' '), "line 49", nullptr},
        {kPgUp, "line 25", nullptr},
        {uint16_t('b'), "line 1", nullptr},
        {kEnd, "line 77", "lines 77-100/100  100%"},
        {kDown, "line 77", nullptr},
        {kPgDn, "line 77", nullptr},
        {kHome, "line 1", "lines 1-24/100"},
        {uint16_t('G'), "line 77", nullptr},
        {uint16_t('g'), "line 1", nullptr},
        {kEnter, "line 2", nullptr},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.top);
        EXPECT_FALSE(Key(s.key));
        EXPECT_EQ(Row(1), s.top);
        if (s.status) {
            EXPECT_NE(Status().find(s.status), std::string::npos) << Status();
        }
    }
    EXPECT_EQ(Row(24), "line 25");
    for (uint16_t quit : {kEsc, uint16_t('q'), uint16_t('Q')}) {
        OpenFile("T.TXT", NumberedLines(3));
        EXPECT_TRUE(Key(quit));
    }
}

TEST_F(PagerTest, ShortTextsAndTheEmptyText) {
    OpenFile("T.TXT", "one\ntwo");  // the last line needs no line end
    EXPECT_EQ(Row(1), "one");
    EXPECT_EQ(Row(2), "two");
    EXPECT_EQ(Row(3), "");
    EXPECT_NE(Status().find("lines 1-2/2  100%"), std::string::npos) << Status();
    Key(kPgDn);
    Key(kEnd);
    EXPECT_EQ(Row(1), "one");
    OpenFile("E.TXT", "");
    EXPECT_NE(Status().find("(empty)"), std::string::npos) << Status();
    EXPECT_FALSE(Key(kEnd));
    EXPECT_FALSE(Key(uint16_t('/')));
    Type("x\r");
    EXPECT_NE(Status().find("Not found: x"), std::string::npos) << Status();
}

// Tabs stop at every eighth column; the CR of a DOS line end is no character; a UTF-8 text shows
// its characters as code page 437 glyphs (a stand-in where there is none); a text that is not
// UTF-8 is code page 437, byte for byte, even when the bytes that say so come late.
TEST_F(PagerTest, TabsLineEndsAndEncodings) {
    OpenFile("T.TXT", "a\tb\tc\r\nabcdefgh\tx\n\tz\n");
    EXPECT_EQ(Row(1), "a       b       c");
    EXPECT_EQ(Row(2), "abcdefgh        x");
    EXPECT_EQ(Row(3), "        z");
    OpenFile("U.TXT", "Caf\xC3\xA9 Men\xC3\xBC \xE2\x82\xAC\n");
    EXPECT_EQ(Row(1), "Caf\x82 Men\x81 \xFE");
    // Glyphs whose codes are control codes stay glyphs: no tab, no line end.
    OpenFile("G.TXT", "\xE2\x99\xAA\xE2\x97\x8B|\n");
    EXPECT_EQ(Row(1), "\x0D\x09|");
    OpenFile("D.TXT", "Caf\x82\n");
    EXPECT_EQ(Row(1), "Caf\x82");
    std::string late = "\xC3\xA9\n" + std::string(300000, 'x') + "\n\xFF\n";
    OpenFile("L.TXT", late);
    EXPECT_EQ(Row(1), "\xC3\xA9");
}

TEST_F(PagerTest, LongLinesScrollSideways) {
    std::string wide;
    for (int i = 0; i < 200; ++i) wide += char('0' + i % 10);
    OpenFile("W.TXT", "short\n" + wide + "\n");
    EXPECT_EQ(Row(2), wide.substr(0, 80));
    Key(kRight);
    EXPECT_EQ(Row(2), wide.substr(40, 80));
    EXPECT_EQ(Row(1), "");
    EXPECT_NE(Status().find("columns 41-120"), std::string::npos) << Status();
    Key(kRight);
    Key(kRight);
    EXPECT_EQ(Row(2), wide.substr(120, 80));
    Key(kRight);  // nothing shown goes on past the edge
    EXPECT_EQ(Row(2), wide.substr(120, 80));
    Key(kLeft);
    Key(kHome);
    EXPECT_EQ(Row(2), wide.substr(0, 80));
    OpenFile("N.TXT", "narrow\n");
    Key(kRight);
    EXPECT_EQ(Row(1), "narrow");
}

TEST_F(PagerTest, SearchFindsHighlightsAndGoesOn) {
    std::string text;
    for (int i = 1; i <= 100; ++i) text += i == 50 || i == 90 || i == 92 ? "a needle here\n" : "hay\n";
    OpenFile("S.TXT", text);
    Key(uint16_t('/'));
    EXPECT_EQ(Status().substr(0, 1), "/");
    Type("needle");
    EXPECT_EQ(Status().substr(0, 7), "/needle");
    Key(kEnter);
    EXPECT_EQ(Row(1), "a needle here");  // line 50 at the top
    EXPECT_NE(Status().find("lines 50-73/100"), std::string::npos) << Status();
    EXPECT_EQ(At(3, 1), 0x70);
    EXPECT_EQ(At(8, 1), 0x70);
    EXPECT_EQ(At(2, 1), 0x07);
    EXPECT_EQ(At(9, 1), 0x07);
    Key(uint16_t('n'));
    EXPECT_NE(Status().find("lines 77-100/100"), std::string::npos) << Status();
    EXPECT_EQ(At(3, 14), 0x70);  // line 90
    EXPECT_EQ(At(3, 16), 0x70);  // and 92, both shown
    Key(uint16_t('n'));          // 92 is on the screen already: the screen stays
    EXPECT_EQ(Row(1), "hay");
    Key(uint16_t('n'));
    EXPECT_NE(Status().find("Not found: needle"), std::string::npos) << Status();
    Key(kHome);
    Key(uint16_t('/'));
    Type("zzz");
    Key(kEsc);  // Esc leaves the prompt, not the pager
    EXPECT_EQ(Status().find("zzz"), std::string::npos);
    Key(uint16_t('/'));
    Key(kEnter);  // an empty pattern repeats the last one
    EXPECT_EQ(Row(1), "a needle here");
}

// The text is read in blocks: a match that lies across the end of one is found all the same.
TEST_F(PagerTest, AMatchAcrossTwoBlocksIsFound) {
    std::string text;
    while (text.size() < kTextBlock - 100) text += "filler line\n";
    text += std::string(kTextBlock - 3 - text.size(), '.') + "needle\n" + NumberedLines(40);
    OpenFile("B.TXT", text);
    Key(uint16_t('/'));
    Type("needle\r");
    EXPECT_EQ(Status().find("Not found"), std::string::npos) << Status();
    std::string first = Row(1);
    EXPECT_NE(first.find("needle"), std::string::npos) << first;
}

// A match far along a wide line: the screen moves sideways to show it.
TEST_F(PagerTest, AMatchPastTheRightEdgeIsBroughtIntoView) {
    OpenFile("W.TXT", "start\n" + std::string(300, '.') + "pin" + std::string(50, '.') + "\n");
    Key(uint16_t('/'));
    Type("pin\r");
    EXPECT_NE(Status().find("columns 241-320"), std::string::npos) << Status();
    EXPECT_EQ(Text(61, 2, 3), "pin");
    EXPECT_EQ(At(61, 2), 0x70);
}

// A stream: the first lines show as soon as they have come, more as they come; End waits for
// its end; the length and the percentage are told once it has ended.
TEST_F(PagerTest, AStreamIsShownAsItComes) {
    StartPagerStream("(standard input)", false);
    PagerLoop(true);
    EXPECT_NE(Status().find("(waiting for input)"), std::string::npos) << Status();
    std::string first = "first\nsec";
    PagerFeed(reinterpret_cast<const uint8_t*>(first.data()), first.size());
    PagerLoop(true);
    EXPECT_EQ(Row(1), "first");
    EXPECT_EQ(Row(2), "sec");
    EXPECT_EQ(Status().find("%"), std::string::npos) << "no length yet";
    std::string rest = "ond\n" + NumberedLines(40);
    PagerFeed(reinterpret_cast<const uint8_t*>(rest.data()), rest.size());
    PagerLoop(true);
    EXPECT_EQ(Row(2), "second");
    EXPECT_EQ(Row(24), "line 22");
    Key(kEnd);
    EXPECT_NE(Status().find("Reading to the end"), std::string::npos) << Status();
    EXPECT_EQ(Row(1), "first");
    std::string more = "the last line\n";
    PagerFeed(reinterpret_cast<const uint8_t*>(more.data()), more.size());
    PagerInputEnded();
    PagerLoop(true);
    EXPECT_EQ(Row(24), "the last line");
    EXPECT_NE(Status().find("lines 20-43/43  100%"), std::string::npos) << Status();
}

// Standard input, a pipe: read as it comes (keys still answered meanwhile), and its lines paged.
TEST_F(PagerTest, StandardInputIsReadAsAStream) {
    std::string text = "from a pipe\n" + std::string(100000, 'p') + "\n" + NumberedLines(30);
    pid_t writer = PipeToStandardInput(text, false);
    ASSERT_GT(writer, 0);
    StartPagerStream("(standard input)");
    PagerLoop(true);
    RestoreStandardInput();
    waitpid(writer, nullptr, 0);
    EXPECT_EQ(Row(1), "from a pipe");
    EXPECT_EQ(Row(2), std::string(80, 'p'));
    EXPECT_EQ(Row(3), "line 1");
    EXPECT_NE(Status().find(" (standard input) "), std::string::npos) << Status();
    EXPECT_NE(Status().find("lines 1-24/32 "), std::string::npos) << Status();
}

uint64_t RoomOfTheSpoolsFileSystem() {
    const char* dir = std::getenv("TMPDIR");
    struct statvfs fs;
    if (statvfs(dir && *dir ? dir : "/tmp", &fs) != 0) return 0;
    return uint64_t(fs.f_bavail) * fs.f_frsize;
}

// Standard input that never ends (yes): End reads on only to a bound of the spool (its size, or
// the room its file system must keep), then shows the end of what was read; the status row says
// the rest was not read, and the keys go on as over any text.
TEST_F(PagerTest, EndOnInputThatNeverEndsStopsAtTheSpoolsBound) {
    struct Case {
        const char* name;
        uint64_t limit;       // the spool's bound, small for the test
        bool roomRunsOut;     // after the first screen, its file system keeps no more room
        const char* stopped;  // the message
    } cases[] = {
        {"the bound of the spool", 4u << 20, false, "Stopped at 4 MiB"},
        {"the room of its file system", kSpoolMax, true, "Stopped at 1 MiB"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string yes;
        for (int i = 0; i < 32768; ++i) yes += "y\n";
        pid_t writer = PipeToStandardInput(yes, true);
        ASSERT_GT(writer, 0);
        StartPagerStream("(standard input)");
        // The spool's own bounds: the room of its file system, half of it kept free.
        EXPECT_LE(::Text().spoolLimit, kSpoolMax);
        EXPECT_GE(::Text().keepFree, ::Text().spoolLimit);
        const double room = double(RoomOfTheSpoolsFileSystem());
        EXPECT_NEAR(double(::Text().spoolLimit + ::Text().keepFree), room, room / 10);
        ::Text().spoolLimit = c.limit;
        PagerLoop(true);  // the first screen, and a little more read ahead of it
        EXPECT_EQ(Row(1), "y");
        const uint64_t first = ::Text().size;
        EXPECT_LT(first, 4u << 20);
        if (c.roomRunsOut) ::Text().keepFree = UINT64_MAX / 2;
        // Returns once nothing is left to do: the input is read no further.
        EXPECT_FALSE(Key(kEnd));
        RestoreStandardInput();
        kill(writer, SIGKILL);
        waitpid(writer, nullptr, 0);
        const uint64_t kept = c.roomRunsOut ? first : c.limit;
        EXPECT_EQ(::Text().size, kept);
        EXPECT_TRUE(::Text().ended);
        // "y" and a line feed, over and over: a read may have stopped between the two.
        const uint64_t count = (kept + 1) / 2;
        const std::string lines = std::to_string(count);
        const std::string end = "lines " + std::to_string(count - 23) + "-" + lines + "/" + lines + "  100%";
        EXPECT_NE(Status().find(end + "  rest not read"), std::string::npos) << Status();
        EXPECT_NE(Status().find(c.stopped), std::string::npos) << Status();
        EXPECT_EQ(Row(24), "y");
        Key(kHome);
        EXPECT_NE(Status().find("lines 1-24/" + lines + "  0%  rest not read"), std::string::npos)
            << Status();
        Key(kEnd);  // at once: the text has ended
        EXPECT_NE(Status().find(end), std::string::npos) << Status();
        EXPECT_EQ(Status().find("Reading to the end"), std::string::npos) << Status();
    }
}

// The index keeps to its fixed table over a long text and still gives every line its number.
TEST_F(PagerTest, TheIndexOfALongTextIsBoundedAndExact) {
    std::string text;
    for (int i = 1; i <= 2000000; ++i) text += i % 1000 == 0 ? "a longer line of the text\n" : "x\n";
    OpenFile("L.TXT", text);
    EXPECT_TRUE(IndexComplete());
    EXPECT_LE(::Text().checkpoints, kCheckpoints);
    EXPECT_EQ(TotalLines(), 2000000u);
    for (uint64_t line : {1u, 2u, 999u, 1000u, 1001u, 123457u, 1999999u, 2000000u}) {
        // The start of that line, counted the slow way.
        uint64_t start = 0, n = 1;
        while (n < line) {
            start = text.find('\n', start) + 1;
            ++n;
        }
        EXPECT_EQ(LineNumberAt(start), line);
    }
    Key(kEnd);
    EXPECT_NE(Status().find("lines 1999977-2000000/2000000  100%"), std::string::npos) << Status();
    EXPECT_EQ(Row(24), "a longer line of the text");
}

TEST_F(PagerTest, QuitGivesTheScreenAndTheCursorBack) {
    Pattern();
    pc::BiosSetCursorPos(7, 9);
    std::string before = Screen();
    Write("T.TXT", NumberedLines(50));
    StartPagerFile("T.TXT", "T.TXT");
    ASSERT_TRUE(pc::BiosPushKey(kPgDn));
    ASSERT_TRUE(pc::BiosPushKey(uint16_t('q')));
    ASSERT_TRUE(pc::BiosPushKey(uint16_t('z')));  // typed ahead: thrown away
    EXPECT_EQ(RunPager(), 0);
    EXPECT_EQ(Screen(), before);
    uint8_t col = 0, row = 0;
    pc::BiosGetCursorPos(col, row);
    EXPECT_EQ(col, 7);
    EXPECT_EQ(row, 9);
    EXPECT_EQ(KeysWaiting(), 0);
}

using PagerDeathTest = PagerTest;

// A file that cannot be read stops the pager before it draws anything, with the DOS error.
TEST_F(PagerDeathTest, AFileThatCannotBeReadDrawsNothing) {
    std::filesystem::create_directories(dir_ / "SUB");
    struct Case {
        const char* name;
        int code;
    } cases[] = {{"MISSING.TXT", 2}, {"NODIR/X.TXT", 3}, {"SUB", 5}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Pattern();
        std::string before = Screen();
        EXPECT_EXIT(StartPagerFile(c.name, c.name), ::testing::ExitedWithCode(c.code), "");
        EXPECT_EQ(Screen(), before);
    }
}

}  // namespace
}  // namespace viewertest
