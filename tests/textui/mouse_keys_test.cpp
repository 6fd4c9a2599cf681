// The mouse reader's delivery of presses as key words: the words of each combination and the
// release rule of the two-button detection.
#include <gtest/gtest.h>

#include <vector>

#include "textui/mouse.h"

namespace {

TEST(MouseKeys, ButtonCombinationsHaveTheirKeyWords) {
    const uint16_t words[8] = {0, 0xEF00, 0xEE00, 0xED00, 0xEC00, 0xEB00, 0xEA00, 0xE900};
    for (uint16_t buttons = 0; buttons < 8; ++buttons)
        EXPECT_EQ(textui::ButtonKeyWord(buttons), words[buttons]);
}

// Readings of the buttons, one after another, and the key words delivered on the way.
TEST(MouseKeys, ReleaseRuleDeliversTheMostButtonsHeldAtOneTime) {
    struct Case {
        const char* what;
        bool twoButtons;
        std::vector<uint16_t> readings;
        std::vector<uint16_t> delivered;
    };
    const Case cases[] = {
        {"left click", true, {0, 1, 1, 0, 0}, {0xEF00}},
        {"right click", true, {2, 0}, {0xEE00}},
        {"left held, right pressed, both released", true, {1, 3, 3, 2, 0}, {0xED00}},
        {"both, then one let go first", true, {3, 1, 0}, {0xED00}},
        {"left, then left and middle", true, {1, 5, 1, 0}, {0xEB00}},
        {"a tie keeps the first", true, {1, 5, 1, 3, 0}, {0xEB00}},
        {"all three", true, {7, 0}, {0xE900}},
        {"two presses", true, {1, 0, 2, 0}, {0xEF00, 0xEE00}},
        {"nothing until the release", true, {1, 1, 1}, {}},
        {"without detection: at the press", false, {1, 3, 0}, {0xEF00}},
        {"without detection: each press", false, {2, 0, 0, 1, 1, 0}, {0xEE00, 0xEF00}},
        {"higher bits are no buttons", true, {0x18, 0}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        textui::ButtonTracker tracker;
        std::vector<uint16_t> delivered;
        for (uint16_t buttons : c.readings) {
            uint16_t word = 0;
            if (textui::TrackButtons(tracker, buttons, c.twoButtons, word)) delivered.push_back(word);
        }
        EXPECT_EQ(delivered, c.delivered);
    }
}

}  // namespace
