/*
 * Checks how text bytes are classed as ASCII, UTF-8 or code page 437, and how they are converted
 * between a file's encoding and the screen's one-byte glyphs. Detection runs over a table of byte
 * strings, some of them chunks with more bytes to follow. The conversions are checked on fixed
 * strings first, then by sending single glyphs out as UTF-8 and back. The tests share no state, so
 * they can run in any order.
 */
#include "common/textcode.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using textcode::Encoding;

struct DetectCase {
    const char* what;
    std::string bytes;
    // True says that more bytes follow the chunk. It decides the case of a sequence cut at the
    // end: "Caf\xC3" is UTF-8 with true and code page 437 with false.
    bool more;
    Encoding encoding;
};

TEST(TextCode, DetectsTheEncodingOfAFile) {
    const DetectCase cases[] = {
        {"empty", "", false, Encoding::Ascii},
        {"plain ASCII", "Menu|C:\\|X|\r\n", false, Encoding::Ascii},
        {"UTF-8 letters", "Caf\xC3\xA9 Men\xC3\xBC", false, Encoding::Utf8},
        {"UTF-8 euro sign", "\xE2\x82\xAC 5", false, Encoding::Utf8},
        {"code page 437 letters", "Caf\x82 Men\x81", false, Encoding::Cp437},
        {"box drawing of code page 437", "\xC9\xCD\xBB", false, Encoding::Cp437},
        {"overlong form is no UTF-8", "\xC0\xAF", false, Encoding::Cp437},
        {"surrogate is no UTF-8", "\xED\xA0\x80", false, Encoding::Cp437},
        {"sequence cut at the end", "Caf\xC3", false, Encoding::Cp437},
        {"cut at the end of a chunk", "Caf\xC3", true, Encoding::Utf8},
        {"ASCII chunk, more to come", "abc", true, Encoding::Ascii},
        {"bad byte before the end of a chunk", "\x82x\xC3", true, Encoding::Cp437},
    };
    for (const DetectCase& c : cases)
        EXPECT_EQ(textcode::DetectEncoding(c.bytes, c.more), c.encoding) << c.what;
}

TEST(TextCode, Utf8ShowsAsOneGlyphACharacter) {
    EXPECT_EQ(textcode::Utf8ToCp437("Caf\xC3\xA9 Men\xC3\xBC"), "Caf\x82 Men\x81");
    EXPECT_EQ(textcode::Utf8ToCp437("\xE2\x95\x94\xE2\x95\x90"), "\xC9\xCD");  // box drawing
    // Characters code page 437 lacks take one cell each, as the stand-in.
    EXPECT_EQ(textcode::Utf8ToCp437("\xE2\x82\xAC|\xE4\xB8\xAD"),
              std::string() + textcode::kStandIn + "|" + textcode::kStandIn);
    EXPECT_EQ(textcode::Utf8ToCp437("a?b"), "a?b");  // a real question mark stays one
}

TEST(TextCode, ScreenTextGoesBackInTheFilesEncoding) {
    std::string typed = "Caf\x82";
    EXPECT_EQ(textcode::FromScreen(typed, Encoding::Utf8), "Caf\xC3\xA9");
    EXPECT_EQ(textcode::FromScreen(typed, Encoding::Cp437), typed);
    EXPECT_EQ(textcode::FromScreen(typed, Encoding::Ascii), typed);
    // Every glyph of code page 437 but the stand-in's twins survives the round trip.
    for (int c = 0x20; c < 0x100; ++c) {
        std::string cell(1, char(c));
        // For example 82h goes out as C3h A9h and has to come back as the single byte 82h.
        EXPECT_EQ(textcode::ToScreen(textcode::FromScreen(cell, Encoding::Utf8), Encoding::Utf8), cell) << c;
    }
}

}  // namespace
