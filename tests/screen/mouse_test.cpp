/*
 * Checks attribute packing, cursor hiding and the mouse calls on the headless machine that the
 * fixture starts for each test. The table tests put a known attribute or cursor shape in place,
 * make the call and read the result back. The mouse tests cover a machine without a driver and one
 * with a headless driver, whose reports must come back through MouseRead.
 */
#include "screen/mouse.h"

#include <gtest/gtest.h>

#include "console/console.h"
#include "pc/bios.h"
#include "pc/mouse.h"
#include "screen_fixture.h"

using namespace console;
using namespace screen;

namespace {

using MouseTest = ScreenTest;

TEST_F(MouseTest, SetColoursIgnoresThePreviousAttribute) {
    struct Case {
        uint8_t background, foreground, attr;
    };
    // The background's low three bits go to bits 4-6; the foreground keeps its low four bits, and
    // its bit 4 becomes blink, bit 7. So {9, 7} gives 0x10 | 7 = 0x17, and {0, 20} gives 0x80 | 4
    // = 0x84.
    const Case cases[] = {
        {1, 14, 0x1E}, {0, 15, 0x0F}, {0, 20, 0x84},  {9, 7, 0x17},
        {7, 0, 0x70},  {0, 0, 0x00},  {15, 31, 0xFF}, {4, 0x95, 0xC5},
    };
    for (uint8_t previous : {0x00, 0xFF, 0x8F, 0x70}) {
        for (const Case& c : cases) {
            SetTextAttr(previous);
            SetColours(c.background, c.foreground);
            EXPECT_EQ(TextAttr(), c.attr)
                << int(previous) << ": " << int(c.background) << "," << int(c.foreground);
        }
    }
}

TEST_F(MouseTest, CursorVisibleTogglesOnlyTheHideBits) {
    struct Case {
        uint16_t shape, hidden, shown;
    };
    const Case cases[] = {
        {0x0607, 0x3607, 0x0607}, {0x0B0C, 0x3B0C, 0x0B0C},
        {0x0000, 0x3000, 0x0000}, {0x2607, 0x3607, 0x0607},  // bit 5 already set: showing it clears it
        {0xC607, 0xF607, 0xC607},                            // bits 6-7 pass through
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.shape);
        pc::BiosSetCursorShape(c.shape);
        CursorVisible(false);
        EXPECT_EQ(pc::BiosGetCursorShape(), c.hidden);
        EXPECT_TRUE(pc::CursorShapeHidden(pc::BiosGetCursorShape()));
        // A second hide must change nothing: the 0x3000 bits are set, not flipped.
        CursorVisible(false);
        EXPECT_EQ(pc::BiosGetCursorShape(), c.hidden);
        CursorVisible(true);
        EXPECT_EQ(pc::BiosGetCursorShape(), c.shown);
    }
}

TEST_F(MouseTest, NoDriverAnswersTheResetWithZero) {
    // Starting from 77 shows that the call itself writes the zero.
    int16_t status = 77;
    uint16_t buttons = 77;
    MouseReset(status, buttons);
    EXPECT_EQ(status, 0);
    EXPECT_NE(status, -1);
}

TEST_F(MouseTest, DriverValuesPassThrough) {
    pc::MouseAttachHeadless();
    int16_t status = 0;
    uint16_t buttons = 0;
    MouseReset(status, buttons);
    EXPECT_EQ(status, -1);
    EXPECT_EQ(buttons, 2);

    MouseMoveTo(80, 16);
    int16_t x = -1, y = -1;
    MouseRead(buttons, x, y);
    EXPECT_EQ(buttons, 0);
    EXPECT_EQ(x, 80);
    EXPECT_EQ(y, 16);

    // Both buttons held: left then right pressed at one cell.
    pc::MouseReport(10, 3, 0, true, false);
    pc::MouseReport(10, 3, 2, true, false);
    MouseRead(buttons, x, y);
    EXPECT_EQ(buttons, 3);
    // Releasing button 0 clears only bit 0, so 3 becomes 2.
    pc::MouseReport(10, 3, 0, false, false);
    MouseRead(buttons, x, y);
    EXPECT_EQ(buttons, 2);
}

}  // namespace
