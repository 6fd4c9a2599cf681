// Menus in UTF-8, as Linux writes them, beside the code page 437 menus of DOS: the editor shows
// their characters as glyphs, writes what the user typed in the file's encoding and every byte the
// user did not change as it was.
#include <string>
#include <vector>

#include "editor_fixture.h"

namespace edtest {
namespace {

const std::string kE = "\xC3\xA9";         // é in UTF-8; 82h in code page 437
const std::string kU = "\xC3\xBC";         // ü; 81h
const std::string kEuro = "\xE2\x82\xAC";  // €, which code page 437 lacks

using Utf8Test = EditorTest;

TEST_F(Utf8Test, TypedTextGoesInInTheFilesEncodingAndTheRestStaysAsItWas) {
    struct Case {
        const char* name;
        std::string before;
        char command;
        int slot;
        const char* keys;  // code page 437, as the keyboard gives it
        std::string after;
    };
    const std::string utf8 = "Caf" + kE + "\r\nTh" + kE + "|C:|TEA|\r\n" + kEuro + " uro\r\n";
    const Case cases[] = {
        {"UTF-8: a typed letter", utf8, '3', 1, "\x82<Enter>",
         "Caf" + kE + "\r\n" + kE + "Th" + kE + "|C:|TEA||\r\n" + kEuro + " uro\r\n"},
        {"UTF-8: the title", utf8, '1', 1, "\x81<Enter>",
         kU + "Caf" + kE + "\r\nTh" + kE + "|C:|TEA|\r\n" + kEuro + " uro\r\n"},
        {"UTF-8: a character without a glyph survives an edit beside it", utf8, '3', 2, "<Right*2>x<Enter>",
         "Caf" + kE + "\r\nTh" + kE + "|C:|TEA|\r\n" + kEuro + " xuro||||\r\n"},
        {"UTF-8: ... and a delete of another item", utf8, '2', 1, "y",
         "Caf" + kE + "\r\n" + kEuro + " uro\r\n"},
        {"UTF-8: an edit over the glyph writes what is typed", utf8, '3', 2, "<Del>E<Enter>",
         "Caf" + kE + "\r\nTh" + kE + "|C:|TEA|\r\nE uro||||\r\n"},
        {"code page 437 stays code page 437", "Caf\x82\r\nTh\x82\r\n", '3', 1, "\x81<Enter>",
         "Caf\x82\r\n\x81Th\x82||||\r\n"},
        {"plain ASCII takes UTF-8", "Main\r\nTea\r\n", '4', 1, "Th\x82<Enter>",
         "Main\r\nTh" + kE + "||||\r\nTea\r\n"},
        {"box drawing of code page 437 typed into UTF-8", utf8, '1', 1, "\xC9\xCD<Enter>",
         "\xE2\x95\x94\xE2\x95\x90"
         "Caf" +
             kE + "\r\nTh" + kE + "|C:|TEA|\r\n" + kEuro + " uro\r\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Write("TAVREN.TMU", c.before);
        Keys(c.keys);
        EXPECT_TRUE(Edit(c.command, c.slot));
        EXPECT_EQ(Read("TAVREN.TMU"), c.after);
    }
}

TEST_F(Utf8Test, ANewEmptyMenuTakesTheEncodingOfItsParent) {
    struct Case {
        std::string parent;
        std::string line;     // the link item written
        std::string created;  // TAV1.TMU
    };
    const Case cases[] = {
        {"Caf" + kE + "\r\n", "Men" + kU + "||TAVREN|TAV1.TMU|", "Men" + kU + "\r\n"},
        {"Main\r\n", "Men" + kU + "||TAVREN|TAV1.TMU|", "Men" + kU + "\r\n"},
        {"Caf\x82\r\n", "Men\x81||TAVREN|TAV1.TMU|", "Men\x81\r\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.parent);
        std::filesystem::remove(Host("TAV1.TMU"));
        Write("TAVREN.TMU", c.parent);
        Keys("Men\x81<Down*2>TAVREN<Enter>");
        EXPECT_TRUE(Edit('4', 1));
        EXPECT_EQ(Read("TAVREN.TMU"), c.parent + c.line + "\r\n");
        EXPECT_EQ(Read("TAV1.TMU"), c.created);
    }
}

TEST_F(Utf8Test, TheDialogsShowTheCharactersAsGlyphs) {
    UseViewerProbe();
    Write("TAVREN.TMU", "Caf" + kE + " Men" + kU + "\r\n" + kEuro + " uro|C:\\Caf" + kE + "|X|\r\n");
    Keys("?<Esc>");
    EXPECT_FALSE(Edit('1', 1));
    Keys("?<Down>?<Esc>");
    EXPECT_FALSE(Edit('3', 1));
    std::vector<Snapshot> shots = Snapshots();
    ASSERT_EQ(shots.size(), 3u);
    EXPECT_EQ(shots[0].Text(DialogCol(9), DialogRow(3), 9), "Caf\x82 Men\x81");
    EXPECT_EQ(shots[1].Text(DialogCol(2), DialogRow(2), 5), "\xFE uro");
    EXPECT_EQ(shots[2].Text(DialogCol(2), DialogRow(4), 8), "C:\\Caf\x82 ");
}

}  // namespace
}  // namespace edtest
