// The mouse driver over reports as the terminal sends them (0-based cell, xterm button number).
#include "pc/mouse.h"

#include <gtest/gtest.h>

#include "pc/machine_state.h"
#include "program/program.h"

namespace pc {
namespace {

struct Reading {
    uint16_t buttons;
    int16_t x, y;
};

Reading Read() {
    Reading r{};
    MouseDriverRead(r.buttons, r.x, r.y);
    return r;
}

class MouseDriver : public ::testing::Test {
   protected:
    void SetUp() override {
        StartHeadlessMachine();
        MouseAttachHeadless();
        int16_t status;
        uint16_t buttons;
        MouseDriverReset(status, buttons);
    }
    void Move(int col, int row) { MouseReport(int16_t(col), int16_t(row), kReportNone, true, true); }
};

TEST(MouseDriverAbsent, ResetAnswersNoDriver) {
    StartHeadlessMachine();
    int16_t status = 1;
    uint16_t buttons = 9;
    MouseDriverReset(status, buttons);
    EXPECT_EQ(status, 0);
    EXPECT_EQ(buttons, 0);
}

TEST_F(MouseDriver, ResetAnswersADriverWithTwoButtonsAndCentresThePointer) {
    int16_t status = 0;
    uint16_t buttons = 0;
    MouseDriverReset(status, buttons);
    EXPECT_EQ(status, -1);
    EXPECT_EQ(uint16_t(status), 0xFFFF);
    EXPECT_EQ(buttons, 2);
    Reading r = Read();
    EXPECT_EQ(r.x, 320);
    EXPECT_EQ(r.y, 96);
    EXPECT_EQ(r.buttons, 0);
}

TEST_F(MouseDriver, PositionsAreEightUnitsPerCell) {
    const int cells[][2] = {{0, 0}, {10, 5}, {79, 24}, {1, 1}};
    for (auto& c : cells) {
        Move(c[0], c[1]);
        Reading r = Read();
        EXPECT_EQ(r.x, c[0] * 8);
        EXPECT_EQ(r.y, c[1] * 8);
    }
}

TEST_F(MouseDriver, ButtonBitsAndBothButtonsTogether) {
    MouseReport(3, 3, kReportLeft, true, false);
    EXPECT_EQ(Read().buttons, 1);
    MouseReport(3, 3, kReportRight, true, false);
    EXPECT_EQ(Read().buttons, 3);  // both held
    MouseReport(3, 3, kReportLeft, false, false);
    EXPECT_EQ(Read().buttons, 2);
    MouseReport(3, 3, kReportRight, false, false);
    EXPECT_EQ(Read().buttons, 0);
    MouseReport(3, 3, kReportMiddle, true, false);
    EXPECT_EQ(Read().buttons, 4);
    // A motion report with no button held mends a release that never came.
    Move(4, 3);
    EXPECT_EQ(Read().buttons, 0);
}

TEST_F(MouseDriver, AClickBetweenTwoReadsIsSeenOnce) {
    MouseReport(5, 5, kReportLeft, true, false);
    MouseReport(5, 5, kReportLeft, false, false);
    EXPECT_EQ(Read().buttons, 1);
    EXPECT_EQ(Read().buttons, 0);
}

TEST_F(MouseDriver, AfterMoveToThePointerMovesByTheRealPointersMovement) {
    Move(40, 20);  // the real pointer somewhere
    MouseDriverMoveTo(1, 5);
    Reading r = Read();
    EXPECT_EQ(r.x, 1);
    EXPECT_EQ(r.y, 5);
    Move(40, 20);  // a report from where the real pointer stands: no step
    r = Read();
    EXPECT_EQ(r.x, 1);
    EXPECT_EQ(r.y, 5);
    Move(42, 21);  // two cells right, one down
    r = Read();
    EXPECT_EQ(r.x, 17);
    EXPECT_EQ(r.y, 13);
    Move(42, 19);
    EXPECT_EQ(Read().y, 0);  // 13 - 16: held at the top of the screen
}

TEST_F(MouseDriver, MoveToBeforeAnyReportTakesNoStepOnTheFirstReport) {
    MouseDriverMoveTo(1, 16);
    Move(70, 3);  // first report ever: only tells where the real pointer is
    Reading r = Read();
    EXPECT_EQ(r.x, 1);
    EXPECT_EQ(r.y, 16);
    Move(70, 4);
    EXPECT_EQ(Read().y, 24);
}

// A press or release happens where the user sees the pointer: after a move by the program, the
// click lands on the real pointer's cell, and the driver follows the cell from there.
TEST_F(MouseDriver, AClickAfterMoveToIsWhereTheRealPointerIs) {
    Move(40, 20);
    MouseDriverMoveTo(16, 24);
    Move(34, 3);  // the user goes to an entry far from where the program put the pointer
    Reading r = Read();
    EXPECT_EQ(r.x, 0);  // 16 - 6 cells: held at the left edge
    EXPECT_EQ(r.y, 0);
    MouseReport(34, 3, kReportLeft, true, false);
    r = Read();
    EXPECT_EQ(r.buttons, 1);
    EXPECT_EQ(r.x, 34 * 8);
    EXPECT_EQ(r.y, 3 * 8);
    MouseReport(34, 3, kReportLeft, false, false);
    Move(35, 4);
    r = Read();
    EXPECT_EQ(r.x, 35 * 8);
    EXPECT_EQ(r.y, 4 * 8);
}

TEST_F(MouseDriver, ConfinementHoldsThePointerInsideItsRectangle) {
    MouseDriverConfineX(80, 160);
    MouseDriverConfineY(16, 40);
    Move(0, 0);
    Reading r = Read();
    EXPECT_EQ(r.x, 80);
    EXPECT_EQ(r.y, 16);
    Move(79, 24);
    r = Read();
    EXPECT_EQ(r.x, 160);
    EXPECT_EQ(r.y, 40);
    MouseDriverConfineX(200, 100);  // given the wrong way round
    EXPECT_EQ(Read().x, 160);
    MouseDriverMoveTo(0, 0);
    r = Read();
    EXPECT_EQ(r.x, 100);
    EXPECT_EQ(r.y, 16);
    // A reset gives back the whole screen.
    int16_t status;
    uint16_t buttons;
    MouseDriverReset(status, buttons);
    Move(79, 24);
    r = Read();
    EXPECT_EQ(r.x, 632);
    EXPECT_EQ(r.y, 192);
}

TEST_F(MouseDriver, ResetAfterReportsStartsAtTheRealPointersCell) {
    Move(12, 7);
    MouseDriverMoveTo(0, 0);
    int16_t status;
    uint16_t buttons;
    MouseDriverReset(status, buttons);
    Reading r = Read();
    EXPECT_EQ(r.x, 96);
    EXPECT_EQ(r.y, 56);
    Move(13, 7);  // and follows it cell for cell again
    EXPECT_EQ(Read().x, 104);
}

TEST_F(MouseDriver, PointerIsDrawnOnlyWhileTheShowCounterIsZero) {
    int col, row;
    uint16_t screenMask, cursorMask;
    EXPECT_FALSE(MousePointerCell(col, row, screenMask, cursorMask));  // hidden after reset
    MouseDriverShow();
    Move(30, 10);
    ASSERT_TRUE(MousePointerCell(col, row, screenMask, cursorMask));
    EXPECT_EQ(col, 30);
    EXPECT_EQ(row, 10);
    EXPECT_EQ(screenMask, kDefaultScreenMask);
    EXPECT_EQ(cursorMask, kDefaultPointerMask);
    MouseDriverShow();  // the counter stops at zero: one hide hides again
    MouseDriverHide();
    EXPECT_FALSE(MousePointerCell(col, row, screenMask, cursorMask));
    MouseDriverHide();
    MouseDriverShow();
    EXPECT_FALSE(MousePointerCell(col, row, screenMask, cursorMask));
    MouseDriverShow();
    MouseDriverTextPointer(0x00FF, 0x4000);
    ASSERT_TRUE(MousePointerCell(col, row, screenMask, cursorMask));
    EXPECT_EQ(screenMask, 0x00FF);
    EXPECT_EQ(cursorMask, 0x4000);
}

}  // namespace
}  // namespace pc
