/*
 * Pins down how menu lines are split at bars and how letters change case. GetField runs through a
 * table of lines, field numbers and expected texts, then through lines longer than 255 characters.
 * UpperAscii must leave every byte outside a to z alone. The Cp437 tests divide the 256 codes
 * between them: pairs that map both ways, small letters that become plain capitals, and the rest,
 * which must not change.
 */
#include "common/fields.h"

#include <gtest/gtest.h>

#include <string>

using namespace common;

namespace {

// A field that is missing and one that is empty both read as "", so a row cannot tell them apart.
struct FieldCase {
    const char* list;
    int n;
    const char* field;
};

TEST(GetField, SplitsAtBarsAsTheMenuFilesDo) {
    const FieldCase cases[] = {
        {"Editor|C:\\TOOLS|ED|{*.TXT}", 1, "Editor"},
        {"Editor|C:\\TOOLS|ED|{*.TXT}", 2, "C:\\TOOLS"},
        {"Editor|C:\\TOOLS|ED|{*.TXT}", 4, "{*.TXT}"},   // the last field runs to the end
        {"Editor|C:\\TOOLS|ED|{*.TXT}", 5, ""},          // not there
        {"Editor|C:\\TOOLS|ED|{*.TXT}|", 4, "{*.TXT}"},  // a final bar adds an empty field
        {"Editor|C:\\TOOLS|ED|{*.TXT}|", 5, ""},
        {"Notes", 1, "Notes"},  // no bar: field 1 is the whole line
        {"Notes", 2, ""},
        {"|C:\\X|PROG", 1, ""},
        {"|C:\\X|PROG", 3, "PROG"},
        {"a||c", 2, ""},
        {"a||c", 3, "c"},
        {"", 1, ""},
        {"", 3, ""},
        {"|", 1, ""},
        {"|", 2, ""},
        {"1|2|3|4|5|6|7", 6, "6"},
        {"1|2|3|4|5|6|7", 7, "7"},
    };
    // The message names the field and the line, because one loop runs all rows.
    for (const FieldCase& c : cases) {
        EXPECT_EQ(GetField(c.list, c.n).Str(), c.field) << "field " << c.n << " of '" << c.list << "'";
    }
}

TEST(GetField, WorksOnTheFirst255CharactersOnly) {
    std::string line(250, 'a');
    // The bar is character 251, which leaves room for four more, "bcde", before the cut at 255;
    // the second bar falls behind it.
    line += "|bcdefgh|ij";
    EXPECT_EQ(GetField(line, 2).Str(), "bcde");  // the list is cut at 255 before it is split
    EXPECT_EQ(GetField(line, 3).Str(), "");
    std::string big(1000, 'x');
    EXPECT_EQ(GetField(big, 1).Length(), 255u);
}

TEST(UpperAscii, ChangesOnlyAToZ) {
    // The signs ` and { are the direct neighbours of a and z, so a range that is off by one shows
    // here.
    EXPECT_EQ(UpperAscii("menu Tools-9_z{}`@[").Str(), "MENU TOOLS-9_Z{}`@[");
    EXPECT_EQ(UpperAscii('a'), 'A');
    EXPECT_EQ(UpperAscii('z'), 'Z');
    EXPECT_EQ(UpperAscii('`'), '`');
    EXPECT_EQ(UpperAscii('{'), '{');
    EXPECT_EQ(UpperAscii(char(0x87)), char(0x87));  // no code page letters here
    EXPECT_EQ(UpperAscii(char(0xE1)), char(0xE1));
}

TEST(Cp437Case, LettersWithCapitalsMapBothWays) {
    const uint8_t pairs[][2] = {{0x87, 0x80}, {0x81, 0x9A}, {0x82, 0x90}, {0x84, 0x8E},
                                {0x86, 0x8F}, {0x91, 0x92}, {0x94, 0x99}, {0xA4, 0xA5}};
    // The int casts make a failure print the code as a number; a uint8_t would print as a
    // character.
    for (const auto& p : pairs) {
        EXPECT_EQ(UpperCp437(p[0]), p[1]) << std::hex << int(p[0]);
        EXPECT_EQ(LowerCp437(p[1]), p[0]) << std::hex << int(p[1]);
        EXPECT_EQ(UpperCp437(p[1]), p[1]);  // capitals stay
        EXPECT_EQ(LowerCp437(p[0]), p[0]);
    }
    for (int c = 'a'; c <= 'z'; ++c) {
        EXPECT_EQ(UpperCp437(uint8_t(c)), c - 'a' + 'A');
        EXPECT_EQ(LowerCp437(uint8_t(c - 'a' + 'A')), c);
    }
}

// This mapping goes one way: 0x83 becomes 'A', but 'A' goes back to 'a'.
TEST(Cp437Case, SmallLettersWithoutACapitalBecomeThePlainLetter) {
    const uint8_t plain[][2] = {{0x83, 'A'}, {0x85, 'A'}, {0xA0, 'A'}, {0xA6, 'A'}, {0x88, 'E'},
                                {0x89, 'E'}, {0x8A, 'E'}, {0x8B, 'I'}, {0x8C, 'I'}, {0x8D, 'I'},
                                {0xA1, 'I'}, {0x93, 'O'}, {0x95, 'O'}, {0xA2, 'O'}, {0xA7, 'O'},
                                {0x96, 'U'}, {0x97, 'U'}, {0xA3, 'U'}, {0x98, 'Y'}};
    for (const auto& p : plain) EXPECT_EQ(UpperCp437(p[0]), p[1]) << std::hex << int(p[0]);
    // Lower case does not invent accents for plain capitals.
    EXPECT_EQ(LowerCp437('E'), 'e');
}

TEST(Cp437Case, EverythingElseStays) {
    const uint8_t capitals[] = {0x80, 0x8E, 0x8F, 0x90, 0x92, 0x99, 0x9A, 0xA5};
    // An int counter, because a uint8_t would wrap from 255 to 0 and never end the loop.
    for (int c = 0; c < 256; ++c) {
        // What the exclusions leave of 0x81 to 0xA7 is exactly the small letters of the two tables
        // above; a code added to either must be added here too.
        bool small = (c >= 'a' && c <= 'z') ||
                     (c >= 0x81 && c <= 0xA7 && c != 0x8E && c != 0x8F && c != 0x90 && c != 0x92 &&
                      c != 0x99 && c != 0x9A && !(c >= 0x9B && c <= 0x9F) && c != 0xA5);
        if (!small) {
            EXPECT_EQ(UpperCp437(uint8_t(c)), c) << std::hex << c;
        }
        bool capital = (c >= 'A' && c <= 'Z');
        // These eight are the capitals of the pairs table, which LowerCp437 does change.
        for (uint8_t k : capitals) capital = capital || c == k;
        if (!capital) {
            EXPECT_EQ(LowerCp437(uint8_t(c)), c) << std::hex << c;
        }
    }
}

}  // namespace
