/*
 * Plays mouse reports into a headless PC and checks what the toolkit makes of them: key words,
 * cells, limits of movement and the drawn pointer. The fixture starts without a mouse, so a test
 * that needs one calls AttachMouse first, which runs InitMouse again. Cells given to and read from
 * the toolkit count from 1; those from pc::MousePointerCell count from 0.
 */
#include "toolkit/mouse.h"

#include "toolkit_fixture.h"

namespace {

using MouseTest = ToolkitTest;

TEST_F(MouseTest, NoDriverMeansNoMouse) {
    EXPECT_FALSE(tk::InitMouse());
    EXPECT_FALSE(tk::MousePresent());
    tk::ShowMouse();
    EXPECT_FALSE(tk::MouseVisible());
    uint16_t word = 0;
    int col = 0, row = 0;
    EXPECT_FALSE(tk::PollMouseKey(word, col, row));
}

TEST_F(MouseTest, ClickComesAsAKeyWordWithTheCellOfTheRelease) {
    AttachMouse();
    tk::SetTwoButtonDetection(true);
    // Press and release lie on different cells, so the result shows which of the two is handed
    // over.
    Press(10, 4, 0);
    Release(12, 5, 0);
    uint16_t word = 0;
    int col = 0, row = 0;
    EXPECT_FALSE(tk::PollMouseKey(word, col, row));  // the press
    EXPECT_TRUE(tk::MousePressPending());
    EXPECT_TRUE(tk::PollMouseKey(word, col, row));  // the release
    EXPECT_EQ(word, tk::kLeftButtonKey);
    EXPECT_EQ(col, 12);
    EXPECT_EQ(row, 5);
    EXPECT_FALSE(tk::MousePressPending());
}

TEST_F(MouseTest, APressSeenByAPositionReadIsNotLost) {
    AttachMouse();
    tk::SetTwoButtonDetection(true);
    Click(3, 3, 2);
    int col = 0, row = 0;
    tk::MouseWhere(col, row);  // this read takes the driver's record of the press
    EXPECT_EQ(col, 3);
    uint16_t word = 0;
    // The press still comes out first, without a word; the second poll, at the release, delivers
    // it.
    EXPECT_FALSE(tk::PollMouseKey(word, col, row));
    EXPECT_TRUE(tk::PollMouseKey(word, col, row));
    EXPECT_EQ(word, tk::kRightButtonKey);
}

TEST_F(MouseTest, ConfinementHoldsThePointerAndIsRemembered) {
    AttachMouse();
    EXPECT_EQ(tk::MouseConfinement().right, 80);
    EXPECT_EQ(tk::MouseConfinement().bottom, 25);
    tk::ConfineMouse({5, 6, 20, 10});
    // The edges belong to the region: 70,24 is pulled back to 20,10, and 1,1 to 5,6.
    tk::MoveMouse(70, 24);
    int col = 0, row = 0;
    tk::MouseWhere(col, row);
    EXPECT_EQ(col, 20);
    EXPECT_EQ(row, 10);
    tk::MoveMouse(1, 1);
    tk::MouseWhere(col, row);
    EXPECT_EQ(col, 5);
    EXPECT_EQ(row, 6);
    EXPECT_EQ(tk::MouseConfinement().left, 5);
    EXPECT_TRUE(tk::MouseConfinement().Holds(20, 10));
    EXPECT_FALSE(tk::MouseConfinement().Holds(21, 10));
}

TEST_F(MouseTest, SoftwarePointerShowsTheCellBlackOnRed) {
    AttachMouse();
    tk::SetTextPointer(0x00FF, 0x4000);
    tk::MoveMouse(7, 8);
    tk::ShowMouse();
    int col = 0, row = 0;
    uint16_t screenMask = 0, pointerMask = 0;
    ASSERT_TRUE(pc::MousePointerCell(col, row, screenMask, pointerMask));
    EXPECT_EQ(col, 6);
    EXPECT_EQ(row, 7);
    const uint16_t cell = 0x1E41;  // 'A' yellow on blue
    // The screen mask keeps the character, 0x0041, and the exclusive or with 0x4000 puts in the
    // new attribute.
    EXPECT_EQ(uint16_t((cell & screenMask) ^ pointerMask), 0x4041);
    tk::HideMouse();
    EXPECT_FALSE(pc::MousePointerCell(col, row, screenMask, pointerMask));
}

TEST_F(MouseTest, DriverStateComesBackAfterAChildResetIt) {
    AttachMouse();
    tk::SetTextPointer(0x00FF, 0x4000);
    tk::ConfineMouse({3, 3, 30, 12});
    tk::ShowMouse();
    int16_t status = 0;
    uint16_t buttons = 0;
    pc::MouseDriverReset(status, buttons);  // what a child program does
    tk::RestoreMouseDriver();
    // ShowMouse is not called again, so finding a pointer cell at all means visibility came back.
    // The move stops at the corner 30,12, which is 29,11 counted from 0.
    tk::MoveMouse(79, 24);
    int col = 0, row = 0;
    uint16_t screenMask = 0, pointerMask = 0;
    ASSERT_TRUE(pc::MousePointerCell(col, row, screenMask, pointerMask));
    EXPECT_EQ(col, 29);
    EXPECT_EQ(row, 11);
    EXPECT_EQ(screenMask, 0x00FF);
    EXPECT_EQ(pointerMask, 0x4000);
}

}  // namespace
