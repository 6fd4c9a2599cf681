#include "selector/pickkeys.h"

#include <vector>

#include "selector_fixture.h"

using namespace selector;

namespace {

using PickKeysTest = SelectorTest;
using namespace keys;

struct Got {
    uint8_t command;
    uint16_t lastKey;
};

// Reads exactly the given number of commands, not keys: a two-key sequence counts once. Asking for
// more than the queue holds is no error, since an empty keyboard reads as Esc and gives Quit.
std::vector<Got> ReadAll(size_t commands) {
    std::vector<Got> out;
    for (size_t i = 0; i < commands; ++i) {
        Got r{};
        r.command = ReadPickCommand(r.lastKey);
        out.push_back(r);
    }
    return out;
}

// Each key the table binds, and the keys that it does not: one command per row; the Esc after
// the keys shows that each row took exactly the keys it should.
TEST_F(PickKeysTest, KeySequencesGiveTheirCommands) {
    struct Case {
        const char* what;
        std::vector<uint16_t> keys;
        uint8_t command;
    };
    const Case cases[] = {
        {"Up", {kUp}, kPickUp},
        {"Down", {kDown}, kPickDown},
        {"PgUp", {kPgUp}, kPickPageUp},
        {"PgDn", {kPgDn}, kPickPageDown},
        {"Left", {kLeft}, kPickLeft},
        {"Right", {kRight}, kPickRight},
        {"F1", {kF1}, kPickHelp},
        {"Home", {kHome}, kPickHome},
        {"End", {kEnd}, kPickEnd},
        {"Ctrl+E", {kCtrlE}, kPickUp},
        {"Ctrl+W", {kCtrlW}, kPickUp},
        {"Ctrl+X", {kCtrlX}, kPickDown},
        {"Ctrl+Z", {kCtrlZ}, kPickDown},
        {"Ctrl+R", {kCtrlR}, kPickPageUp},
        {"Ctrl+C", {kCtrlC}, kPickPageDown},
        {"Ctrl+S", {kCtrlS}, kPickLeft},
        {"Ctrl+D", {kCtrlD}, kPickRight},
        {"Enter", {kEnter}, kPickSelect},
        {"Ctrl+Q r", {kCtrlQ, Key('r')}, kPickHome},
        {"Ctrl+Q R", {kCtrlQ, Key('R')}, kPickHome},
        {"Ctrl+Q Ctrl+R", {kCtrlQ, kCtrlR}, kPickHome},
        {"Ctrl+Q Ctrl+C", {kCtrlQ, kCtrlC}, kPickEnd},
        {"Ctrl+Q c", {kCtrlQ, Key('c')}, kPickEnd},
        {"Ctrl+Q X: dropped after two keys", {kCtrlQ, Key('X')}, kPickNone},
        {"Ctrl+Q Up: dropped", {kCtrlQ, kUp}, kPickNone},
        {"Ctrl+Q Esc: dropped, not Quit", {kCtrlQ, kEsc}, kPickNone},
        {"a", {Key('a')}, kPickCharacter},
        {"space", {Key(' ')}, kPickCharacter},
        {"~", {Key('~')}, kPickCharacter},
        {"?", {Key('?')}, kPickCharacter},
        {"F2", {kF2}, kPickNone},
        {"Ctrl+Backspace (7Fh)", {kCtrlBackspace}, kPickNone},
        {"Del", {kDel}, kPickNone},
        {"a Latin-1 byte", {0x00E9}, kPickNone},
        {"a mouse word from the keyboard source", {0xEF00}, kPickMouseClick},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A row that took too few keys leaves some behind; without the flush they would make the
        // following rows fail too.
        pc::BiosFlushKeys();
        for (uint16_t key : c.keys) ASSERT_TRUE(pc::BiosPushKey(key));
        ASSERT_TRUE(pc::BiosPushKey(kEsc));
        // For Ctrl+Q X the first read must take both keys and give None with X as the last key.
        // Had it dropped only Ctrl+Q, the second read would give Character for X instead of Quit.
        std::vector<Got> got = ReadAll(2);
        EXPECT_EQ(got[0].command, c.command);
        EXPECT_EQ(got[0].lastKey, c.keys.back());
        EXPECT_EQ(got[1].command, kPickQuit);
        EXPECT_EQ(got[1].lastKey, kEsc);
    }
}

TEST_F(PickKeysTest, QuestionMarkIsHelpOnceAdded) {
    Keys({Key('?')});
    EXPECT_EQ(ReadAll(1)[0].command, kPickCharacter);
    ASSERT_TRUE(AddPickKey(kPickHelp, 1, 0x003F, 0));
    Keys({Key('?'), Key('a')});
    std::vector<Got> got = ReadAll(2);
    EXPECT_EQ(got[0].command, kPickHelp);
    EXPECT_EQ(got[1].command, kPickCharacter);
    // The cast keeps the character byte and drops the scan code in the high byte.
    EXPECT_EQ(uint8_t(got[1].lastKey), 0x61);
}

TEST_F(PickKeysTest, TwoKeyBindingsCanBeAddedAndFollowTheSequenceRule) {
    // Ctrl+K then h: stored as 0B 08, so Ctrl+K H and Ctrl+K Ctrl+H give it too.
    ASSERT_TRUE(AddPickKey(kPickHelp, 2, 0x250B, Key('h')));
    ASSERT_TRUE(AddPickKey(kPickEnd, 2, 0x1000 | 'g', kDown));  // a printable first key, kept as it is
    // Eleven key words make six commands: three Ctrl+K pairs, g with Down, G alone, then Down
    // alone. The unmatched Ctrl+K j is used up as a pair, and the closing Esc stays unread.
    Keys({0x250B, Key('H'), 0x250B, 0x2308, 0x250B, Key('j'), Key('g'), kDown, Key('G'), kDown, kEsc});
    std::vector<Got> got = ReadAll(6);
    EXPECT_EQ(got[0].command, kPickHelp);
    EXPECT_EQ(got[1].command, kPickHelp);
    EXPECT_EQ(got[2].command, kPickNone);
    EXPECT_EQ(got[3].command, kPickEnd);
    EXPECT_EQ(got[4].command, kPickCharacter);  // G is not g as a first key: a letter to search
    EXPECT_EQ(got[5].command, kPickDown);
}

TEST_F(PickKeysTest, AddingStopsWhereTheTableEndsAndNeverWritesPastIt) {
    const uint8_t* table = PickKeyTable();
    // A binding has one or two keys; any other count is refused.
    for (int bad : {0, 3, -1}) EXPECT_FALSE(AddPickKey(kPickHelp, bad, 'q', 'q'));
    // Serves as the count and as the offset of the next character, so 1 to 4 get bound and 5 is
    // the one refused.
    int added = 0;
    while (AddPickKey(kPickEnd, 1, uint16_t('1' + added), 0)) ++added;
    // 86 bytes of bindings at start and 3 for each of these; the end mark always stays.
    EXPECT_EQ(added, 4);
    // Two keys need more room than the single key that has just failed to fit.
    EXPECT_FALSE(AddPickKey(kPickHome, 2, kF1, kF2));
    size_t at = 0;
    // Each binding starts with the number of bytes that follow it, and a zero ends the table. A
    // one-character binding has length 2, then the character and the command, so the walk ends at
    // 86 + 4 * 3 = 98.
    while (table[at] != 0) {
        at += size_t(table[at]) + 1;
        ASSERT_LT(at, kPickKeyTableSize);
    }
    EXPECT_EQ(at, 98u);
    Keys({Key('1'), Key('4'), Key('5')});
    std::vector<Got> got = ReadAll(3);
    EXPECT_EQ(got[0].command, kPickEnd);
    EXPECT_EQ(got[1].command, kPickEnd);
    EXPECT_EQ(got[2].command, kPickCharacter);  // the fifth never made it
    ResetPickKeys();
    Keys({Key('1')});
    EXPECT_EQ(ReadAll(1)[0].command, kPickCharacter);
}

TEST_F(PickKeysTest, MouseButtonsAreKeysWhenTheMouseIsASource) {
    AttachMouse();
    // Needed for the row that holds left and presses right to come out as one Help command.
    tk::SetTwoButtonDetection(true);
    SetKeySource(KeySource::KeyboardAndMouse);
    struct Case {
        const char* what;
        std::vector<uint16_t> presses, releases;  // buttons in order
        uint8_t command;
    };
    const Case cases[] = {
        {"left", {0}, {0}, kPickMouseClick},
        {"right", {2}, {2}, kPickQuit},
        {"left held, right pressed, both released", {0, 2}, {0, 2}, kPickHelp},
        {"middle", {1}, {1}, kPickNone},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        for (uint16_t b : c.presses) Press(20, 10, b);
        // Released one cell away from the press, so that 21, 11 below can only be the cell of the
        // release.
        for (uint16_t b : c.releases) Release(21, 11, b);
        uint16_t last = 0;
        EXPECT_EQ(ReadPickCommand(last), c.command);
        int col = 0, row = 0;
        tk::LastButtonCell(col, row);
        EXPECT_EQ(col, 21);
        EXPECT_EQ(row, 11);
    }
    SetKeySource(KeySource::Keyboard);
    // A right click would give Quit as well, so the command alone cannot show which source was
    // read; the last key does.
    Click(5, 5, 2);
    uint16_t last = 0;
    EXPECT_EQ(ReadPickCommand(last), kPickQuit);  // the keyboard's Esc: the click was not read
    EXPECT_EQ(last, kEsc);
}

TEST_F(PickKeysTest, LookUpTellsWholeFromStartedSequences) {
    const uint8_t* table = PickKeyTable();
    struct Case {
        std::vector<uint8_t> sequence;
        uint8_t command;
        bool more;
    };
    // 11h starts a two-key sequence and 00h starts an extended key, so both ask for more. 11h 18h
    // matches nothing and ends there. A lone printable byte without a binding is Character, while
    // 7Fh, 1Fh and two letters together are None.
    const Case cases[] = {
        {{0x11}, kPickNone, true},      {{0x11, 0x12}, kPickHome, false}, {{0x11, 0x18}, kPickNone, false},
        {{0x00, 0x48}, kPickUp, false}, {{0x00}, kPickNone, true},        {{0x41}, kPickCharacter, false},
        {{0x7F}, kPickNone, false},     {{0x1F}, kPickNone, false},       {{0x41, 0x41}, kPickNone, false},
    };
    for (const Case& c : cases) {
        // Starts as the opposite of the expected value, so a call that leaves it unset fails.
        bool more = !c.more;
        EXPECT_EQ(LookUpPickKeys(table, c.sequence.data(), c.sequence.size(), more), c.command);
        EXPECT_EQ(more, c.more);
    }
}

}  // namespace
