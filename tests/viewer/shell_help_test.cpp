// "?" in the shell: the real TAVREN.OV3 runs as its child on the same machine, and the shell gets
// its screen and its keyboard back exactly as it left them.
#include <filesystem>
#include <fstream>
#include <memory>

#include "dos/dos.h"
#include "shell/launch.h"
#include "tests/viewer/viewer_fixture.h"

namespace viewertest {
namespace {

namespace fs = std::filesystem;

class ShellHelpTest : public ViewerTest {
   protected:
    void InstallViewer() {
        fs::create_symlink(TAV_BIN_DIR "/TAVREN.OV3", dir_ / "TAVREN.OV3");
        fs::copy_file(TAV_SOURCE_DIR "/install/TAVREN1.HLP", dir_ / "TAVREN1.HLP");
    }
};

TEST_F(ShellHelpTest, TheViewerShowsTheShellHelpAndGivesEverythingBack) {
    InstallViewer();
    Pattern();
    pc::BiosSetCursorPos(3, 20);
    std::string before = Screen();
    // What the user will type in the help: a page down, then Esc; and two keys typed ahead of
    // the shell, which the help throws away.
    for (uint16_t key : {kPgDn, pc::kKeyEsc, uint16_t('x'), uint16_t('y')}) ASSERT_TRUE(pc::BiosPushKey(key));
    ShowShellHelp();
    EXPECT_EQ(Screen(), before);
    EXPECT_EQ(KeysWaiting(), 0);
    uint8_t col = 0, row = 0;
    pc::BiosGetCursorPos(col, row);
    EXPECT_EQ(col, 3);
    EXPECT_EQ(row, 20);
}

// On the menus' machine the command line is a DOS program's: argument 1 is the help file and the
// rest is ignored, options of the Linux command line among it; a file that cannot be read ends
// the viewer with its DOS error and leaves the screen and the keys as they were.
TEST_F(ShellHelpTest, AsAChildTheViewerTakesADosCommandLine) {
    InstallViewer();
    struct Case {
        const char* tail;
        int code;
        int keysLeft;  // of Esc and one key typed ahead
    } cases[] = {
        {"TAVREN1.HLP --help more words", 0, 0},
        {"TAVREN1.HLP --version", 0, 0},
        {"MISSING.HLP", 2, 2},
        {"MISSING.TXT --help", 2, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.tail);
        Pattern();
        std::string before = Screen();
        for (uint16_t key : {pc::kKeyEsc, uint16_t('x')}) ASSERT_TRUE(pc::BiosPushKey(key));
        int exitCode = -1;
        ASSERT_EQ(pc::Exec("TAVREN.OV3", c.tail, exitCode), pc::kErrNone);
        EXPECT_EQ(exitCode, c.code);
        EXPECT_EQ(Screen(), before);
        EXPECT_EQ(KeysWaiting(), c.keysLeft);
        while (KeysWaiting() > 0) ReadKeyChar();
    }
}

TEST_F(ShellHelpTest, WithoutTheViewerNothingHappens) {
    Pattern();
    std::string before = Screen();
    ASSERT_TRUE(pc::BiosPushKey(uint16_t('k')));
    ShowShellHelp();
    EXPECT_EQ(Screen(), before);
    EXPECT_EQ(KeysWaiting(), 1) << "the shell's own keys stay when no help ran";
}

// The help files the installation ships are in the help file format: every line counts whole
// (45 columns), code page 437 text with CR LF line ends, and each fits the line store, headings
// on page starts and never a blank page at the end.
TEST(ShippedHelp, EveryHelpFileFitsTheViewer) {
    for (const char* name :
         {"TAVREN1.HLP", "TAVED1.HLP", "TAVED2.HLP", "TAVED3.HLP", "TAVED4.HLP", "TAVPICK1.HLP"}) {
        SCOPED_TRACE(name);
        std::ifstream in(std::string(TAV_SOURCE_DIR) + "/install/" + name, std::ios::binary);
        ASSERT_TRUE(in) << "not installed";
        std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        size_t start = 0, lines = 0, titles = 0;
        while (start < text.size()) {
            size_t end = text.find("\r\n", start);
            ASSERT_NE(end, std::string::npos) << "every line ends in CR LF";
            std::string line = text.substr(start, end - start);
            EXPECT_LE(line.size(), size_t(kHelpWidth)) << line;
            EXPECT_EQ(line.find_first_of("\r\n\t\x1A"), std::string::npos) << line;
            if (line.rfind(".h1", 0) == 0) ++titles;
            start = end + 2;
            ++lines;
        }
        EXPECT_GT(lines, 10u);
        EXPECT_EQ(titles, 1u) << "one title";
        auto store = std::make_unique<HelpStore>();
        LoadHelpBytes(reinterpret_cast<const uint8_t*>(text.data()), text.size(), *store);
        EXPECT_FALSE(store->full) << "the whole text is shown";
        // The last page holds text (a text of a multiple of 18 lines would end on a blank page).
        bool lastPageHasText = false;
        for (int i = store->lineCount - kHelpPageLines + 2; i <= store->lineCount; ++i)
            lastPageHasText |= store->slot[i].View() != " ";
        EXPECT_TRUE(lastPageHasText);
        for (int i = 1; i <= store->lineCount; ++i)
            if (store->attr[i] == kHelpHeadingAttr) {
                EXPECT_EQ(i % kHelpPageLines, 1) << store->slot[i].Str();
            }
    }
}

}  // namespace
}  // namespace viewertest
