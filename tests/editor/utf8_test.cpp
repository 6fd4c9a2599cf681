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
const std::string kDash = "\xE2\x80\x94";  // —, which it lacks too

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

// However the field was edited (a full field pushing its last character out, Del, Backspace,
// edits at both ends, several passes over one field), a character the user neither
// typed nor deleted goes back as its own bytes, also where code page 437 has no glyph for it and
// the screen showed the same stand-in for several characters.
TEST_F(Utf8Test, EveryCharacterTheUserLeftKeepsItsBytes) {
    struct Case {
        const char* name;
        std::string line;  // the title, or the item line of slot 1
        char command;
        const char* keys;
        bool changed;
        std::string after;
    };
    const std::string fullItem = "Item " + kDash + " " + kEuro + " 456789012345678901234";  // 30 characters
    const Case cases[] = {
        {"a full title: the last character is pushed out, nothing else changes",
         "Ab " + kDash + " cdefghijklm", '1', "X<Enter>", true, "XAb " + kDash + " cdefghijkl"},
        {"a full title, typed in the middle", kDash + "bcdefghijklmn" + kEuro + "p", '1', "<Right*5>X<Enter>",
         true, kDash + "bcdeXfghijklmn" + kEuro},
        {"a full item field", fullItem + "|||", '3', "X<Enter>", true,
         "XItem " + kDash + " " + kEuro + " 45678901234567890123||||"},
        {"Del takes the stand-in it stands on, not the one beside it", "a" + kDash + kEuro + "b||X|", '3',
         "<Right><Del><Enter>", true, "a" + kEuro + "b||X||"},
        {"Backspace likewise", "a" + kDash + kEuro + "b||X|", '3', "<Right*2><BS><Enter>", true,
         "a" + kEuro + "b||X||"},
        {"edits at both ends", kDash + "ab" + kEuro + "c||X|", '3', "X<Right*4><Del><Enter>", true,
         "X" + kDash + "ab" + kEuro + "||X||"},
        {"two passes over a full field", fullItem + "|C:|X|", '3', "X<Down><Up>Y<Enter>", true,
         "YXItem " + kDash + " " + kEuro + " 4567890123456789012|C:|X||"},
        {"the Yes/No answer after an edit of a full field", fullItem + "||X|" + kEuro + "|", '3',
         "X<Down*4>n<Enter>", true,
         "XItem " + kDash + " " + kEuro + " 45678901234567890123||X|" + kEuro + "|"},
        {"moving the cursor only", fullItem + "|||", '3', "<Right*9><Left*3><Right><Enter>", false,
         fullItem + "|||"},
        {"Esc after typing into a full title", "Ab " + kDash + " cdefghijklm", '1', "X<Del><Esc>", false,
         "Ab " + kDash + " cdefghijklm"},
        {"Esc after typing into a full item field", fullItem + "|||", '3', "X<Down>Y<Esc>", false,
         fullItem + "|||"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string before =
            c.command == '1' ? c.line + "\r\nTea||TEA|\r\n" : "Menu\r\n" + c.line + "\r\n";
        const std::string after =
            c.command == '1' ? c.after + "\r\nTea||TEA|\r\n" : "Menu\r\n" + c.after + "\r\n";
        Write("TAVREN.TMU", before);
        Keys(c.keys);
        EXPECT_EQ(Edit(c.command, 1), c.changed);
        EXPECT_EQ(Read("TAVREN.TMU"), after);
        EXPECT_FALSE(KeysLeft());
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
