// The field editors, key by key: (text, width, start column, keys) -> (text, cursor, key, changed).
#include "editor/fieldedit.h"

#include <string>
#include <vector>

#include "editor_fixture.h"
#include "pc/mouse.h"

namespace edtest {
namespace {

class FieldTest : public EditorTest {
   protected:
    struct Outcome {
        std::string text;
        int cursor;  // screen column of the cursor when editing ended
        // The character code for Enter (13) and Esc (27), the scan code for Up (72) and Down (80):
        // 0x4800 has 0x48, or 72, in its high byte.
        int16_t key;
        bool changed;
    };
    Outcome Run(const std::string& text, int width, int column, bool inForm, std::string_view script) {
        return Run(text, width, column, inForm, keyscript::Script(script));
    }
    Outcome Run(const std::string& text, int width, int column, bool inForm,
                const std::vector<uint16_t>& keys) {
        for (uint16_t k : keys) EXPECT_TRUE(pc::BiosPushKey(k));
        SetTextRegion(1, 1, 80, 25);
        FieldText value = LoadFieldText(text);
        int16_t key = -1;
        Editor().changed = false;
        EditField(value, int16_t(column), kRow, int16_t(width), inForm, key);
        EXPECT_FALSE(KeysLeft()) << "keys left over";
        edited_ = value;
        return {value.text.Str(), WhereX(), key, Editor().changed};
    }
    static constexpr uint8_t kRow = 2;
    FieldText edited_;  // the field as the last Run left it
};

TEST_F(FieldTest, KeysEditTheText) {
    struct Case {
        const char* name;
        std::string text;
        int width, column;
        bool inForm;
        const char* keys;
        std::string result;
        int cursor;  // offset from the field column; -1: not looked at (Esc writes the old text)
        int16_t key;
        bool changed;
    };
    const std::string five = "abcde";
    const Case cases[] = {
        {"the cursor starts on the first character", "abc", 5, 3, false, "x<Enter>", "xabc", 1, 13, true},
        {"full field: typing in the middle pushes the last out", five, 5, 3, false, "<Right*2>x<Enter>",
         "abxcd", 3, 13, true},
        {"full field: typing at the last position replaces the last", five, 5, 3, false, "<Right*5>x<Enter>",
         "abcdx", 5, 13, true},
        {"Right stops one cell behind the field", "ab", 5, 3, false, "<Right*7><Enter>", "ab", 5, 13, false},
        {"Left stops on the first cell", "ab", 5, 3, false, "<Right><Left*3><Enter>", "ab", 0, 13, false},
        {"typing behind the text, the blanks between stay", "ab", 5, 3, false, "<Right*4>x<Enter>", "ab  x",
         5, 13, true},
        {"Del at the last position does nothing", five, 5, 3, false, "<Right*5><Del><Enter>", five, 5, 13,
         false},
        {"Del takes the character under the cursor", "abc", 5, 3, false, "<Right><Del><Enter>", "ac", 1, 13,
         true},
        {"Backspace at the first position does nothing", "abc", 5, 3, false, "<BS><Enter>", "abc", 0, 13,
         false},
        {"Backspace takes the character before the cursor", "abc", 5, 3, false, "<Right*2><BS><Enter>", "ac",
         1, 13, true},
        {"? is never typed", "ab", 5, 3, false, "?<Enter>", "ab", 0, 13, false},
        {"Esc restores the text", "abc", 5, 3, false, "x<Del><Esc>", "abc", -1, 27, false},
        {"trailing blanks go when the field is left", "ab  ", 5, 3, false, "<Enter>", "ab", 0, 13, true},
        {"... also after Esc, which counts as a change", "ab  ", 5, 3, false, "x<Esc>", "ab", -1, 27, true},
        {"leading blanks stay", "  ab", 6, 3, false, "<Enter>", "  ab", 0, 13, false},
        {"case counts for the change", "abc", 5, 3, false, "<Del>A<Enter>", "Abc", 1, 13, true},
        {"a longer text is not cut and typing drops nothing", "abcdefgh", 5, 3, false, "x<Enter>",
         "xabcdefgh", 1, 13, true},
        {"... and the cursor goes on to its end, behind the field's last cell", "abcdefgh", 5, 3, false,
         "<Right*9><Enter>", "abcdefgh", 5, 13, false},
        {"other control characters are ignored", "ab", 5, 3, false,
         "\x01"
         "<Tab>\x1f"
         "<Enter>",
         "ab", 0, 13, false},
        {"code page 437 characters are typed", "", 5, 3, false,
         "\x82"
         "\xdb"
         "<Enter>",
         "\x82\xdb", 2, 13, true},
        {"outside a form Up and Down do nothing", "ab", 5, 3, false, "<Up><Down><Enter>", "ab", 0, 13, false},
        {"in a form Up leaves the field", "ab ", 5, 3, true, "x<Up>", "xab", 1, 72, true},
        {"in a form Down leaves the field", "ab", 5, 9, true, "<Down>", "ab", 0, 80, false},
        {"a field at another column", "", 3, 20, false, "abcd<Enter>", "abd", 3, 13, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Outcome o = Run(c.text, c.width, c.column, c.inForm, c.keys);
        EXPECT_EQ(o.text, c.result);
        if (c.cursor >= 0) {
            EXPECT_EQ(o.cursor, c.column + c.cursor);
        }
        EXPECT_EQ(o.key, c.key);
        EXPECT_EQ(o.changed, c.changed);
    }
}

TEST_F(FieldTest, ExtendedKeysWithoutAMeaningBeep) {
    // The low byte of each of these is zero, which marks an extended key with no character to
    // type.
    for (uint16_t key : {kHome, kEnd, kIns, kF1, uint16_t(0x5400), uint16_t(0x1100)}) {
        SCOPED_TRACE(key);
        // Cleared for every key, so that one beep is counted per key and entries 0 and 1 belong to
        // this one.
        pc::SpeakerClearRecord();
        Outcome o = Run("ab", 5, 3, false, {key, kEnter});
        EXPECT_EQ(o.text, "ab");
        EXPECT_EQ(Beeps(), 1);
        ASSERT_GE(pc::SpeakerRecord().size(), 2u);
        const pc::ToneEvent& on = pc::SpeakerRecord()[0];
        const pc::ToneEvent& off = pc::SpeakerRecord()[1];
        // Frequency 0 is the entry for switching the tone off, so the difference of the two times
        // is the length of the beep, 100 ms.
        EXPECT_EQ(off.frequency, 0u);
        EXPECT_EQ(off.atMs - on.atMs, 100u);
    }
    pc::SpeakerClearRecord();
    // Keys with a meaning stay silent even where they have no effect, such as Left on the first
    // cell or Up and Down outside a form.
    Run("ab", 5, 3, false, "<Left><Right><Del><Up><Down><Enter>");
    EXPECT_EQ(Beeps(), 0);
}

// Keys refused together (a paste, a key held down) beep once, not once each: 100 ms a key froze
// the form for seconds. With the speaker set to silence a beep does not wait at all.
TEST_F(FieldTest, RefusedKeysThatComeTogetherBeepOnce) {
    struct Case {
        const char* name;
        std::string text;
        const char* keys;
    };
    const Case cases[] = {
        {"extended keys", "ab", "<Home*5><End*5><Ins*4><Enter>"},
        {"typing into a full text", std::string(255, 'a'), "xxxxxxxxxxxxxx<Enter>"},
        {"refusals with keys between", std::string(255, 'a'), "x<Home>y<Left><Right>z<End><Enter>"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        pc::SpeakerClearRecord();
        Outcome o = Run(c.text, 16, 3, false, c.keys);
        EXPECT_EQ(o.text, c.text);
        EXPECT_EQ(Beeps(), 1);
    }
    std::string error;
    ASSERT_TRUE(pc::ApplySettings({.speaker = pc::Speaker::Off}, error)) << error;
    pc::SpeakerClearRecord();
    Run("ab", 5, 3, false, "<Home><Enter>");
    ASSERT_EQ(pc::SpeakerRecord().size(), 2u);
    EXPECT_EQ(pc::SpeakerRecord()[0].frequency, 856u);
    EXPECT_EQ(pc::SpeakerRecord()[1].atMs, pc::SpeakerRecord()[0].atMs);  // no delay
}

TEST_F(FieldTest, FieldIsDrawnPaddedInWhiteOnMagenta) {
    Outcome o = Run("ab", 5, 3, false, "<Enter>");
    EXPECT_EQ(o.text, "ab");
    EXPECT_EQ(Text(3, kRow, 5), "ab   ");
    for (int col = 3; col < 8; ++col) EXPECT_EQ(At(col, kRow), 0x5F) << col;
    EXPECT_NE(At(8, kRow), 0x5F);
    // A value longer than the field shows its start in the field and nothing beyond.
    FillBlock(kRow, 1, 1, 80, '.', 0x07);
    Run("abcdefghij", 4, 3, false, "<Enter>");
    EXPECT_EQ(Text(3, kRow, 4), "abcd");
    EXPECT_EQ(Text(7, kRow, 6), "......");
}

// A text longer than its field scrolls sideways under the cursor, within the field's cells: the
// field shows the part around the cursor, and the cursor may stand one cell behind it only at the
// end of the text.
TEST_F(FieldTest, ALongTextScrollsThroughTheField) {
    struct Case {
        const char* keys;
        std::string shown;  // the field's 4 cells when editing ended
        int cursor;         // offset from the field column
        std::string result;
    };
    const Case cases[] = {
        {"<Enter>", "abcd", 0, "abcdefghij"},
        {"<Right*3><Enter>", "abcd", 3, "abcdefghij"},
        {"<Right*4><Enter>", "bcde", 3, "abcdefghij"},
        {"<Right*6><Enter>", "defg", 3, "abcdefghij"},
        {"<Right*11><Enter>", "ghij", 4, "abcdefghij"},         // the end: one cell behind
        {"<Right*9><Left*5><Enter>", "efgh", 0, "abcdefghij"},  // back: the window follows
        {"<Right*10>xy<Enter>", "ijxy", 4, "abcdefghijxy"},     // typing at the end scrolls on
        {"<Right*10><BS*3><Enter>", "defg", 4, "abcdefg"},      // shorter: the window closes up
        {"<Right*8><Del*6><Enter>", "efgh", 4, "abcdefgh"},
        {"<Right*10><Left*2><Esc>", "abcd", -1, "abcdefghij"},  // Esc shows the start again
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.keys);
        FillBlock(kRow, 1, 1, 80, '.', 0x07);
        Outcome o = Run("abcdefghij", 4, 3, false, c.keys);
        EXPECT_EQ(o.text, c.result);
        EXPECT_EQ(Text(3, kRow, 4), c.shown);
        EXPECT_EQ(Text(1, kRow, 2), "..");  // nothing is written outside the field
        EXPECT_EQ(Text(8, kRow, 10), "..........");
        if (c.cursor >= 0) {
            EXPECT_EQ(o.cursor, 3 + c.cursor);
        }
    }
}

// The bytes of a UTF-8 text after each kind of edit, in fields narrow enough to be full or to
// scroll: every character the user did not type or delete keeps its own bytes, where the screen
// showed one stand-in for the euro sign and the dash alike.
TEST_F(FieldTest, EditsKeepTheBytesOfWhatTheUserLeft) {
    const std::string euro = "\xE2\x82\xAC", dash = "\xE2\x80\x94";
    struct Case {
        const char* name;
        std::string raw;
        int width;
        const char* keys;
        std::string bytes;
    };
    const Case cases[] = {
        {"a full field pushes out its last character, and only that", euro + "ab" + dash + "cd", 6,
         "<Right>X<Enter>", euro + "Xab" + dash + "c"},
        {"typing on the last cell of a full field replaces the last", euro + "ab" + dash + "cd", 6,
         "<Right*6>X<Enter>", euro + "ab" + dash + "cX"},
        {"a longer text, edited at its start and where it scrolled to", euro + "ab" + dash + "cd", 3,
         "X<Right*4>Y<Enter>", "X" + euro + "ab" + dash + "Ycd"},
        {"Del takes the stand-in under the cursor", euro + dash + "ab", 6, "<Del><Enter>", dash + "ab"},
        {"Backspace the one before it", euro + dash + "ab", 6, "<Right><BS><Enter>", dash + "ab"},
        {"the cursor moved only", euro + dash + "ab", 3, "<Right*4><Left*2><Enter>", euro + dash + "ab"},
        {"Esc gives back the text as it was", euro + dash + "ab", 4, "X<Del><Right>Y<Esc>",
         euro + dash + "ab"},
        {"trailing blanks go, the rest stays", euro + " " + dash + "  ", 8, "<Right*2><BS><Enter>",
         euro + dash},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Run(textcode::Utf8ToCp437(c.raw), c.width, 3, false, c.keys);
        EXPECT_EQ(EditedBytes(c.raw, edited_, textcode::Encoding::Utf8), c.bytes);
    }
}

// The string type holds at most 255 characters, so one more would not fit. The key is refused with
// a beep, and the text and the changed flag stay as they were.
TEST_F(FieldTest, TypingIntoAFullShortStringBeepsInsteadOfCuttingIt) {
    std::string full(255, 'a');
    Outcome o = Run(full, 16, 3, false, "x<Enter>");
    EXPECT_EQ(o.text, full);
    EXPECT_FALSE(o.changed);
    EXPECT_EQ(Beeps(), 1);
}

// A letter answers at once and comes back as the code of its capital, 89 or 78. Both letters set
// the changed flag, even n where "No" is already shown; leaving with Enter, Esc, Up or Down does
// not.
TEST_F(FieldTest, YesNoAnswers) {
    struct Case {
        const char* keys;
        int16_t key;
        bool changed;
    };
    const Case cases[] = {
        {"y", 89, true},
        {"Y", 89, true},
        {"n", 78, true},
        {"N", 78, true},
        {"<Enter>", 13, false},
        {"<Esc>", 27, false},
        {"<Up>", 72, false},
        {"<Down>", 80, false},
        {"<Left><F1>x?<Enter>", 13, false},  // ignored, help, then Enter
    };
    for (const Case& c : cases) {
        Keys(c.keys);
        // An earlier y or n leaves the flag set, so without this the Enter and Esc cases would see
        // it.
        Editor().changed = false;
        int16_t key = 0;
        SetTextRegion(1, 1, 80, 25);
        AskYesNo(26, 9, "No", key);
        EXPECT_EQ(key, c.key);
        EXPECT_EQ(Editor().changed, c.changed);
        EXPECT_FALSE(KeysLeft());
    }
    EXPECT_EQ(Text(26, 9, 2), "No");
    EXPECT_EQ(At(26, 9), 0x5F);
    // The text field beeps for F1, so this is a difference between the two editors.
    EXPECT_EQ(Beeps(), 0);  // keys without a meaning are ignored here
}

// The mouse: a button held when the field waits for input.
TEST_F(FieldTest, MouseButtonsAreEnterAndEsc) {
    pc::MouseAttachHeadless();
    Editor().mouseInUse = true;
    struct Case {
        std::vector<uint16_t> buttons;  // as the terminal numbers them: 0 left, 1 middle, 2 right
        int16_t key;
        std::string text;
    };
    const Case cases[] = {
        {{0}, 13, "ab"},
        {{2}, 27, "ab"},
        {{1}, 27, "ab"},
        {{0, 2}, 27, "ab"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.buttons.size() == 1 ? c.buttons[0] : 9);
        pc::MouseReport(5, 5, 3, false, true);  // every button up
        for (uint16_t b : c.buttons) pc::MouseReport(5, 5, b, true, false);
        Keys("x");  // the button is looked at first: the key still waits afterwards
        FieldText value = LoadFieldText("ab ");
        int16_t key = 0;
        EditField(value, 3, 2, 5, true, key);
        EXPECT_EQ(key, c.key);
        EXPECT_EQ(value.text, c.text);
        EXPECT_TRUE(Editor().changed);  // the blank behind "ab" went
        EXPECT_EQ(ReadKeyChar(), 'x');
        for (uint16_t b : c.buttons) pc::MouseReport(5, 5, b, true, false);
        AskYesNo(26, 9, "Yes", key);
        EXPECT_EQ(key, c.key);
    }
}

}  // namespace
}  // namespace edtest
