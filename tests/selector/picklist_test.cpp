#include "selector/picklist.h"

#include <functional>
#include <string>
#include <vector>

#include "pc/bios.h"
#include "selector_fixture.h"

using namespace common;
using namespace selector;

namespace {

using namespace keys;

constexpr PickColours kColours = {0x1E, 0x1F, 0x4F, 0x5F, 0x13, 0x2F};

// The items of one test; texts that end in "\" are drawn in the alternate colours.
struct Items {
    std::vector<std::string> texts;
    int calls = 0;
};
Items items;

String80 ItemText(uint16_t i) {
    ++items.calls;
    if (i < 1 || i > items.texts.size()) return {};
    const std::string& text = items.texts[i - 1];
    if (!text.empty() && text.back() == '\\') RaisePickAlternate();
    return String80(text);
}

// The help action runs the test's next step while the list is open.
std::vector<std::function<void()>> helpSteps;
int helpCalls = 0;
void HelpAction(uint8_t code, PickItemText itemText, uint16_t choice) {
    EXPECT_EQ(code, 1);
    EXPECT_EQ(itemText, ItemText);
    (void)choice;
    if (size_t(helpCalls) < helpSteps.size()) helpSteps[size_t(helpCalls)]();
    ++helpCalls;
}

class PickListTest : public SelectorTest {
   protected:
    void SetUp() override {
        SelectorTest::SetUp();
        items = Items();
        helpSteps.clear();
        helpCalls = 0;
        SetPickHelp(HelpAction);
    }
    static void Numbered(int count) {
        for (int i = 1; i <= count; ++i) items.texts.push_back(" item" + std::to_string(i));
    }
    // The selector's window on an 80-column screen.
    static bool Show(uint16_t& choice, uint16_t columns = 5) {
        SetPickColumns(columns);
        return PickList(ItemText, uint16_t(items.texts.size()), 2, 3, 78, 22, true, kColours, " Title ",
                        choice);
    }
    static uint16_t Picked(uint16_t start = 1, uint16_t columns = 5) {
        uint16_t choice = start;
        EXPECT_TRUE(Show(choice, columns));
        return LastPickCommand() == kPickSelect ? choice : 0;
    }
};

std::vector<uint8_t> before;

TEST_F(PickListTest, WindowHoldsTheItemsDownTheColumnsAndGoesAwayWithoutATrace) {
    items.texts = {" one", " two", " DIR\\", " four", " five", " six"};
    pc::BiosSetCursorShape(pc::kCursorShapeColour);
    pc::BiosSetCursorPos(5, 5);
    for (int i = 0; i < 80 * 25; ++i) pc::MemoryAt(pc::kColourVideo)[2 * i] = uint8_t('a' + i % 26);
    before = Snapshot();
    helpSteps.push_back([] {
        // 6 items in 5 columns: 2 rows, so the window is 4 rows high (rows 3 to 6).
        EXPECT_EQ(Char(2, 3), 0xD5);
        EXPECT_EQ(Char(78, 3), 0xB8);
        EXPECT_EQ(Char(2, 6), 0xD4);
        EXPECT_EQ(Char(78, 6), 0xBE);
        std::vector<uint8_t> now = Snapshot();
        EXPECT_TRUE(std::equal(now.begin() + 6 * 160, now.end(), before.begin() + 6 * 160));
        EXPECT_EQ(Text(37, 3, 7), " Title ");  // 34 frame cells either side
        EXPECT_EQ(Attr(37, 3), 0x4F);
        EXPECT_EQ(Text(3, 4, 15), " one           ");
        EXPECT_EQ(Attr(3, 4), 0x1E);
        EXPECT_EQ(Text(3, 5, 15), " two           ");
        EXPECT_EQ(Text(18, 4, 15), " DIR\\          ");
        EXPECT_EQ(Attr(18, 4), 0x13);  // the alternate colours
        EXPECT_EQ(Text(18, 5, 15), " four          ");
        EXPECT_EQ(Attr(18, 5), 0x5F);  // the bar, moved down from item 3
        EXPECT_EQ(Attr(32, 5), 0x5F);  // as wide as the column
        EXPECT_EQ(Attr(33, 5), 0x1E);
        EXPECT_EQ(Text(33, 4, 15), " five          ");
        EXPECT_EQ(Text(48, 4, 30), std::string(30, ' '));  // columns 4 and 5 stay empty
        EXPECT_EQ(Attr(60, 5), 0x1E);
        EXPECT_TRUE(pc::CursorShapeHidden(pc::BiosGetCursorShape()));
        EXPECT_FALSE(tk::BreakCheck());
        uint8_t col = 0, row = 0;
        pc::BiosGetCursorPos(col, row);
        EXPECT_EQ(col + 1, 18);  // the cursor on the bar
        EXPECT_EQ(row + 1, 5);
    });
    helpSteps.push_back([] {
        EXPECT_EQ(Attr(18, 4), 0x2F);  // the bar on the alternate item
        EXPECT_EQ(Attr(18, 5), 0x1E);
    });
    Keys({kDown, kF1, kUp, kF1, kEsc});
    SetPickColumns(5);
    uint16_t choice = 3;
    EXPECT_TRUE(PickList(ItemText, 6, 2, 3, 78, 22, true, kColours, " Title ", choice));
    EXPECT_EQ(helpCalls, 2);
    EXPECT_EQ(LastPickCommand(), kPickQuit);
    EXPECT_EQ(choice, 3);
    EXPECT_EQ(Snapshot(), before);
    EXPECT_EQ(pc::BiosGetCursorShape(), pc::kCursorShapeColour);
    uint8_t col = 0, row = 0;
    pc::BiosGetCursorPos(col, row);
    EXPECT_EQ(col, 5);
    EXPECT_EQ(row, 5);
    EXPECT_TRUE(tk::BreakCheck());
    EXPECT_EQ(tk::WindowCount(), 0);
}

TEST_F(PickListTest, EnterPicksTheItemUnderTheBar) {
    Numbered(100);
    Keys({kEnd, kEnter});
    EXPECT_EQ(Picked(), 100);
    Keys({kRight, kRight, kDown, kEnter});
    EXPECT_EQ(Picked(), 42);
    Keys({kCtrlQ, kCtrlC, kCtrlQ, Key('r'), kEnter});
    EXPECT_EQ(Picked(50), 1);
    Keys({kEnter});
    EXPECT_EQ(Picked(0), 1);  // a start outside the items begins at the first
    Keys({kEnter});
    EXPECT_EQ(Picked(101), 1);
}

TEST_F(PickListTest, TypeAheadFindsItemsByTheirFirstLetters) {
    items.texts = {" ..\\", " DATA\\", " DOCS\\", " a.txt"};
    SetPickSearch(true);
    // 4 items in 5 columns: one row, the window rows 3 to 5, DOCS in the third column.
    helpSteps.push_back([] {
        EXPECT_EQ(Attr(33, 4), 0x2F);                                // the bar on DOCS
        EXPECT_EQ(Text(3, 5, 5), std::string(" DO ") + char(0xCD));  // the search text in the frame
        EXPECT_EQ(Attr(3, 5), 0x4F);
    });
    helpSteps.push_back([] {
        EXPECT_EQ(Attr(33, 4), 0x2F);  // X found nothing: the bar stays, the search is over
        EXPECT_EQ(Text(3, 5, 16), std::string(16, char(0xCD)));
        EXPECT_EQ(Attr(3, 5), 0x1F);
    });
    // D finds DATA, O then DOCS; X nothing; a starts anew.
    Keys({Key('D'), Key('o'), kF1, Key('D'), Key('o'), Key('x'), kF1, Key('A'), kEnter});
    EXPECT_EQ(Picked(1), 4);
    EXPECT_EQ(helpCalls, 2);
}

TEST_F(PickListTest, TypeAheadGoesRoundFromTheBarAndHoldsSixteenLetters) {
    items.texts = {" abc", " abd", " xyz", " ab", std::string(" ") + std::string(20, 'q')};
    SetPickSearch(true);
    Keys({Key('a'), Key('b'), kEnter});
    EXPECT_EQ(Picked(3), 4);  // from the bar on: xyz, ab
    Keys({Key('a'), kEnter});
    EXPECT_EQ(Picked(2), 2);  // the item under the bar is tested first
    std::vector<uint16_t> sixteen(15, Key('q'));
    for (uint16_t k : sixteen) ASSERT_TRUE(pc::BiosPushKey(k));
    EXPECT_EQ(Picked(1), 0);  // the keys ran out: Esc
    for (int i = 0; i < 14; ++i) ASSERT_TRUE(pc::BiosPushKey(Key('q')));
    helpSteps.push_back([] {});
    Keys({kEnter});
    EXPECT_EQ(Picked(1), 5);
    SetPickSearch(false);
    Keys({Key('x'), kEnter});
    EXPECT_EQ(Picked(1), 1);  // without the search letters do nothing
}

TEST_F(PickListTest, OnlyWhatChangedIsAskedForAndDrawn) {
    Numbered(100);
    // 90 cells shown; the bar's item is drawn once.
    Keys({kEsc});
    Picked();
    EXPECT_EQ(items.calls, 90);
    // A move inside the page: the old and the new bar cell.
    items.calls = 0;
    Keys({kDown, kEsc});
    Picked();
    EXPECT_EQ(items.calls, 92);
    // A move off the page: the page again.
    items.calls = 0;
    Keys({kDown, kEsc});
    Picked(18);
    EXPECT_EQ(items.calls, 180);
    // Nothing moved (Up on the first item without wrap, an unbound key): the bar cell only.
    items.calls = 0;
    Keys({kUp, kF2, kEsc});
    Picked();
    EXPECT_EQ(items.calls, 92);
}

TEST_F(PickListTest, MoreIndicatorShowsWhichWayTheListGoesOn) {
    Numbered(100);
    helpSteps.push_back(
        [] { EXPECT_EQ(Text(63, 22, 14), std::string("  ") + char(0x19) + " for more " + char(0xCD)); });
    helpSteps.push_back(
        [] { EXPECT_EQ(Text(63, 22, 13), std::string(" ") + char(0x18) + char(0x19) + " for more "); });
    helpSteps.push_back([] { EXPECT_EQ(Text(63, 22, 13), std::string(" ") + char(0x18) + "  for more "); });
    Keys({kF1, kPgDn, kF1, kEnd, kF1, kEsc});
    Picked();
    EXPECT_EQ(helpCalls, 3);
    EXPECT_EQ(Attr(63, 22), 0x07);  // gone with the window
}

TEST_F(PickListTest, NothingToShowGivesFalseAndDrawsNothing) {
    std::vector<uint8_t> start = Snapshot();
    uint16_t choice = 1;
    EXPECT_FALSE(PickList(ItemText, 0, 2, 3, 78, 22, true, kColours, "", choice));
    EXPECT_FALSE(PickList(nullptr, 5, 2, 3, 78, 22, true, kColours, "", choice));
    SetPickColumns(5);
    EXPECT_FALSE(PickList(ItemText, 5, 2, 3, 7, 22, true, kColours, "", choice));   // 4 columns inside
    EXPECT_FALSE(PickList(ItemText, 5, 2, 3, 78, 4, true, kColours, "", choice));   // no row inside
    EXPECT_FALSE(PickList(ItemText, 5, 2, 3, 90, 22, true, kColours, "", choice));  // off the screen
    SetPickColumns(0);
    EXPECT_FALSE(PickList(ItemText, 5, 2, 3, 78, 22, true, kColours, "", choice));
    SetPickColumns(5);
    pc::SetHeapBudget(100);  // no memory for the window
    EXPECT_FALSE(PickList(ItemText, 5, 2, 3, 78, 22, true, kColours, "", choice));
    EXPECT_EQ(Snapshot(), start);
    EXPECT_EQ(items.calls, 0);
}

TEST_F(PickListTest, SettingsComeBackAsTheyWereWhenTheListOpened) {
    Numbered(10);
    SetPickSearch(true);
    helpSteps.push_back([] {
        SetPickColumns(2);
        SetPickSearch(false);
        SetPickHelp(nullptr);
    });
    Keys({kF1, kF1, kEsc});
    Picked();
    EXPECT_EQ(helpCalls, 1);  // help was gone for the rest of that list
    EXPECT_EQ(PickColumns(), 5);
    Keys({kF1, Key('i'), Key('t'), Key('e'), Key('m'), Key('7'), kEnter});
    EXPECT_EQ(Picked(), 7);  // help and search are back
    EXPECT_EQ(helpCalls, 2);
}

TEST_F(PickListTest, MonochromeMapsTheWindowColoursOnly) {
    pc::PokeByte(0x40, pc::kBdaVideoMode, pc::kModeMono);
    tk::InitScreen();
    items.texts = {" one", " DIR\\", " three"};
    helpSteps.push_back([] {
        EXPECT_EQ(Attr(3, 4), 0x0F);   // 1Eh mapped
        EXPECT_EQ(Attr(2, 3), 0x0F);   // the frame, 1Fh mapped
        EXPECT_EQ(Attr(18, 4), 0x13);  // the alternate colours unchanged
        EXPECT_EQ(Attr(33, 4), 0x5F);  // the bar unchanged
    });
    Keys({kF1, kEsc});
    Picked(3);
    EXPECT_EQ(helpCalls, 1);
}

class PickListMouseTest : public PickListTest {
   protected:
    void SetUp() override {
        PickListTest::SetUp();
        AttachMouse();
        EnablePickMouse();
    }
    // The cell of item i in the selector's window, for a list of rows R starting at F = 1.
    static int ItemCol(int i, int rows) { return 3 + 15 * ((i - 1) / rows); }
    static int ItemRow(int i, int rows) { return 4 + (i - 1) % rows; }
};

TEST_F(PickListMouseTest, AClickMovesTheBarAndASecondOnePicks) {
    Numbered(12);  // 3 rows of 5 columns, every row fits
    Click(ItemCol(8, 3), ItemRow(8, 3));
    helpSteps.push_back([] {
        EXPECT_EQ(Attr(ItemCol(8, 3), ItemRow(8, 3)), 0x5F);
        Click(ItemCol(8, 3) + 13, ItemRow(8, 3));
    });
    Keys({kF1});
    EXPECT_EQ(Picked(), 8);
    EXPECT_EQ(helpCalls, 1);

    // The blank last cell of a list column, an empty cell: nothing. (The pointer cannot leave
    // the inside.)
    Click(ItemCol(2, 3) + 14, ItemRow(2, 3));
    helpSteps.push_back([] { Click(ItemCol(13, 3), ItemRow(13, 3)); });
    Keys({kF1, kEnter});
    EXPECT_EQ(Picked(5), 5);
}

TEST_F(PickListMouseTest, RightButtonQuitsAndBothButtonsAskForHelp) {
    Numbered(12);
    Click(ItemCol(4, 3), ItemRow(4, 3), 2);
    EXPECT_EQ(Picked(), 0);
    EXPECT_EQ(LastPickCommand(), kPickQuit);

    // Left held, right pressed, both released over item 4: help, and the bar stays where it was.
    Press(ItemCol(4, 3), ItemRow(4, 3), 0);
    Press(ItemCol(4, 3), ItemRow(4, 3), 2);
    Release(ItemCol(4, 3), ItemRow(4, 3), 0);
    Release(ItemCol(4, 3), ItemRow(4, 3), 2);
    Keys({kEnter});
    EXPECT_EQ(Picked(1), 1);
    EXPECT_EQ(helpCalls, 1);
}

TEST_F(PickListMouseTest, ScrollBarReplacesTheMoreIndicatorAndJumps) {
    Numbered(100);
    tk::MoveMouse(1, 1);
    helpSteps.push_back([] {
        EXPECT_EQ(Char(78, 3), 0x18);
        EXPECT_EQ(Char(78, 22), 0x19);
        EXPECT_EQ(Attr(78, 22), 0x1F);
        EXPECT_EQ(Char(78, 4), 0xB2);  // the slider at row 1
        EXPECT_EQ(Char(78, 5), 0xB3);
        EXPECT_EQ(Char(66, 22), 0xCD);  // no more indicator
        tk::MouseBox box = tk::MouseConfinement();
        EXPECT_EQ(box.left, 3);
        EXPECT_EQ(box.top, 3);
        EXPECT_EQ(box.right, 78);
        EXPECT_EQ(box.bottom, 22);
        int col = 0, row = 0;
        tk::MouseWhere(col, row);
        EXPECT_EQ(col, 3);  // moved into the list, on its first cell
        EXPECT_EQ(row, 4);
        EXPECT_TRUE(tk::MouseVisible());
        EXPECT_TRUE(tk::TwoButtonDetection());
        Click(78, 22);  // the down arrow
    });
    helpSteps.push_back([] {
        EXPECT_EQ(Attr(3, 5), 0x5F);  // item 2
        Click(78, 12);                // the bar: a jump to row 10 of the column
    });
    helpSteps.push_back([] {
        EXPECT_EQ(Attr(3, 11), 0x5F);  // item 10, on window row 8 of rows 3 to 20
        EXPECT_EQ(Text(3, 11, 7), " item10");
        EXPECT_EQ(Char(78, 12), 0xB2);
        EXPECT_EQ(Char(78, 4), 0xB3);
        Click(78, 3);  // the up arrow
    });
    Keys({kF1, kF1, kF1, kEnter});
    EXPECT_EQ(Picked(), 9);
    EXPECT_EQ(helpCalls, 3);
    tk::MouseBox box = tk::MouseConfinement();
    EXPECT_EQ(box.left, 1);
    EXPECT_EQ(box.right, 80);
    EXPECT_EQ(box.bottom, 25);
    EXPECT_FALSE(tk::TwoButtonDetection());
    EXPECT_FALSE(tk::MouseVisible());
}

TEST_F(PickListMouseTest, WithoutTheMouseSettingButtonsAreNotRead) {
    ResetPickSettings();
    SetPickHelp(HelpAction);
    Numbered(12);
    Click(ItemCol(8, 3), ItemRow(8, 3));
    Keys({kEnter});
    EXPECT_EQ(Picked(), 1);
}

}  // namespace
