// The help file format and the line store: slot rules, control lines, line ends, the store's end.
#include "viewer/helptext.h"

#include <gtest/gtest.h>

#include <memory>
#include <random>
#include <string>
#include <vector>

using namespace viewer;

namespace {

// Stores are 9 KiB; tests keep theirs on the heap.
std::unique_ptr<HelpStore> Load(const std::string& text) {
    auto store = std::make_unique<HelpStore>();
    LoadHelpBytes(reinterpret_cast<const uint8_t*>(text.data()), text.size(), *store);
    return store;
}

std::string Lines(int count, const char* prefix = "line ") {
    std::string text;
    for (int i = 1; i <= count; ++i) text += prefix + std::to_string(i) + "\r\n";
    return text;
}

std::string Slot(const HelpStore& s, int i) {
    return s.slot[i].Str();
}

// The title row as the box shows it: '-' where no title was written.
std::string TitleRow(const HelpStore& s) {
    std::string row;
    for (int i = 0; i < kHelpTitleColumns; ++i) row += s.titleSet[i] ? char(s.titleChar[i]) : '-';
    return row;
}

// Every slot from 1 to lineCount + 1 is filled, the count ends a page and the blank slot follows.
void ExpectComplete(const HelpStore& s) {
    EXPECT_EQ(s.lineCount % kHelpPageLines, kHelpPageLines - 1);
    EXPECT_LE(s.lineCount, kHelpLastTextSlot);
    EXPECT_EQ(Slot(s, s.lineCount + 1), " ");
    EXPECT_EQ(s.attr[s.lineCount + 1], kHelpOrdinaryAttr);
    for (int i = 1; i <= s.lineCount + 1; ++i) EXPECT_NE(s.attr[i], 0) << "slot " << i << " never filled";
}

TEST(HelpText, PageCountsAtThePageEdges) {
    struct Case {
        int lines;
        int lineCount;  // slots of text and filler
    } cases[] = {
        {0, 17},                       // an empty file: one page of blank lines
        {1, 17},  {17, 17}, {18, 35},  // the filler runs to slot 35: a second, blank page follows
        {19, 35},                      // line 19 and 17 blank lines
        {36, 53},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.lines);
        auto s = Load(Lines(c.lines));
        EXPECT_EQ(s->lineCount, c.lineCount);
        ExpectComplete(*s);
        for (int i = 1; i <= c.lines; ++i) EXPECT_EQ(Slot(*s, i), "line " + std::to_string(i));
        for (int i = c.lines + 1; i <= s->lineCount + 1; ++i) EXPECT_EQ(Slot(*s, i), " ");
    }
}

TEST(HelpText, HeadingsStartPagesCentredInBlackOnCyan) {
    // First line: stays on slot 1.
    auto first = Load(".h2Intro\r\nbody\r\n");
    EXPECT_EQ(Slot(*first, 1), std::string(20, ' ') + "Intro");  // (45 - 5) div 2 blanks
    EXPECT_EQ(first->attr[1], kHelpHeadingAttr);
    EXPECT_EQ(Slot(*first, 2), "body");
    EXPECT_EQ(first->attr[2], kHelpOrdinaryAttr);

    // Read into slot 5: slots 5 to 18 become filler, the heading is the first line of page 2.
    auto moved = Load(Lines(4) + ".h2Next\r\nafter\r\n");
    for (int i = 5; i <= 18; ++i) {
        EXPECT_EQ(Slot(*moved, i), " ") << i;
        EXPECT_EQ(moved->attr[i], kHelpOrdinaryAttr) << i;
    }
    EXPECT_EQ(Slot(*moved, 19), std::string(20, ' ') + "Next");
    EXPECT_EQ(moved->attr[19], kHelpHeadingAttr);
    EXPECT_EQ(Slot(*moved, 20), "after");
    EXPECT_EQ(moved->lineCount, 35);

    // A heading right on a page start moves nowhere; a heading of 42 characters gets one blank.
    auto exact = Load(Lines(18) + ".h2" + std::string(42, 'H') + "\r\n");
    EXPECT_EQ(Slot(*exact, 19), " " + std::string(42, 'H'));
    EXPECT_EQ(exact->attr[19], kHelpHeadingAttr);
}

TEST(HelpText, TitlesGoOverTheTopEdgeAndTakeNoSlot) {
    // A 10-character title: the 12 written characters start at region column 17 (screen 33).
    auto s = Load(".h1ABCDEFGHIJ\r\nfirst\r\n");
    EXPECT_EQ(Slot(*s, 1), "first");
    EXPECT_EQ(TitleRow(*s), std::string(16, '-') + " ABCDEFGHIJ " + std::string(19, '-'));
    EXPECT_TRUE(s->titleChanged);

    // A later, shorter title leaves the ends of the earlier one.
    auto both = Load(".h1ABCDEFGHIJ\r\n.h1xy\r\n");
    EXPECT_EQ(TitleRow(*both), std::string(16, '-') + " ABC xy HIJ " + std::string(19, '-'));
    EXPECT_EQ(both->lineCount, 17);

    // The longest title (42 characters) starts on the corner, region column 1, and never passes
    // the text region; an empty one is two blanks near the middle.
    auto longest = Load(".h1" + std::string(60, 'T') + "\r\n");
    EXPECT_EQ(TitleRow(*longest), " " + std::string(42, 'T') + " " + std::string(3, '-'));
    auto empty = Load(".h1\r\n");
    EXPECT_EQ(TitleRow(*empty), std::string(21, '-') + "  " + std::string(24, '-'));
}

TEST(HelpText, ControlLinesAndLinesThatAreNot) {
    struct Case {
        const char* line;
        const char* shown;
        uint8_t attr;
    } cases[] = {
        {".h3Note this", "Note this", kHelpHighlightAttr},
        {".h9other selector", "other selector", kHelpOrdinaryAttr},
        {".hx", "", kHelpOrdinaryAttr},
        {".h", "", kHelpOrdinaryAttr},  // no selector at all: an empty line
        {".H2Upper-case H", ".H2Upper-case H", kHelpOrdinaryAttr},
        {"h2 no full stop", "h2 no full stop", kHelpOrdinaryAttr},
        {" .h2 a blank first", " .h2 a blank first", kHelpOrdinaryAttr},
        {".", ".", kHelpOrdinaryAttr},
        {"", "", kHelpOrdinaryAttr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        auto s = Load(std::string(c.line) + "\r\nnext\r\n");
        EXPECT_EQ(Slot(*s, 1), c.shown);
        EXPECT_EQ(s->attr[1], c.attr);
        EXPECT_EQ(Slot(*s, 2), "next");
        EXPECT_EQ(s->lineCount, 17);
    }
}

TEST(HelpText, LineEndsCtrlZAndLongLines) {
    struct Case {
        const char* name;
        std::string text;
        std::vector<std::string> lines;
    } cases[] = {
        {"CR LF", "a\r\nb\r\n", {"a", "b"}},
        {"CR alone", "a\rb\r", {"a", "b"}},
        {"LF alone, as Linux programs write", "a\nb\n", {"a", "b"}},
        {"no line end at the end", "a\r\nb", {"a", "b"}},
        {"empty lines count", "\r\n\r\na\r\n", {"", "", "a"}},
        {"LF CR is two line ends", "a\n\rb", {"a", "", "b"}},
        {"Ctrl+Z ends the text",
         "a\r\nb\x1A"
         "c\r\nd\r\n",
         {"a", "b"}},
        {"Ctrl+Z first",
         "\x1A"
         "a\r\n",
         {}},
        {"46 characters: the first 45 count",
         std::string(46, 'x') + "\r\nnext",
         {std::string(45, 'x'), "next"}},
        {"a line of thousands", std::string(5000, 'y') + "\r\nnext", {std::string(45, 'y'), "next"}},
        {"NULs and binary bytes are characters",
         std::string("\0\x01\x07\x08\x09\xFF", 6) + "\r\n",
         {std::string("\0\x01\x07\x08\x09\xFF", 6)}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto s = Load(c.text);
        for (size_t i = 0; i < c.lines.size(); ++i) EXPECT_EQ(Slot(*s, int(i) + 1), c.lines[i]) << i;
        EXPECT_EQ(Slot(*s, int(c.lines.size()) + 1), " ") << "filler right after the text";
        ExpectComplete(*s);
    }
}

TEST(HelpText, TheStoreNeverOverflowsAndItsLastPageIsComplete) {
    // Far more lines than fit: 197 lines of text, then the blank slot 198; nothing past it.
    auto many = Load(Lines(1000));
    EXPECT_EQ(many->lineCount, kHelpLastTextSlot);
    EXPECT_EQ(Slot(*many, kHelpLastTextSlot), "line 197");
    ExpectComplete(*many);
    EXPECT_TRUE(many->full);
    for (int i = kHelpLastTextSlot + 2; i <= kHelpSlots; ++i) EXPECT_TRUE(many->slot[i].Empty()) << i;

    // A heading that would start page 12 ends the text; the page it was read on is completed.
    auto late = Load(Lines(183) + ".h2Too late\r\nafter\r\n");
    EXPECT_EQ(late->lineCount, kHelpLastTextSlot);
    EXPECT_EQ(Slot(*late, 183), "line 183");
    for (int i = 184; i <= kHelpLastTextSlot + 1; ++i) EXPECT_EQ(Slot(*late, i), " ") << i;

    // 250 headings: each takes a page of its own, so 11 of them are shown.
    std::string headings;
    for (int i = 1; i <= 250; ++i) headings += ".h2Heading " + std::to_string(i) + "\r\n";
    auto pages = Load(headings);
    EXPECT_EQ(pages->lineCount, kHelpLastTextSlot);
    EXPECT_NE(Slot(*pages, 181).find("Heading 11"), std::string::npos);
    ExpectComplete(*pages);

    // 300 titles and highlighted lines: titles take no slot, highlighted lines one each.
    std::string control;
    for (int i = 0; i < 300; ++i)
        control += ".h1T" + std::to_string(i) + "\r\n.h3H" + std::to_string(i) + "\r\n";
    auto mixed = Load(control);
    EXPECT_EQ(mixed->lineCount, kHelpLastTextSlot);
    EXPECT_EQ(Slot(*mixed, kHelpLastTextSlot), "H196");
    ExpectComplete(*mixed);
}

TEST(HelpText, AnEndlessLineStopsAtTheReadLimit) {
    HelpStore* s = new HelpStore;
    StartHelpText(*s);
    std::vector<uint8_t> zeros(1 << 16, 0);
    size_t fed = 0;
    while (FeedHelpText(*s, zeros.data(), zeros.size())) {
        fed += zeros.size();
        ASSERT_LE(fed, kHelpReadLimit) << "the loader would read for ever";
    }
    FinishHelpText(*s);
    EXPECT_EQ(s->slot[1].Str(), std::string(kHelpWidth, '\0'));
    EXPECT_EQ(s->lineCount, 17);
    delete s;
}

// However the bytes are split into pieces (a pipe delivers them as they come), the store is the
// same as for the whole text at once.
TEST(HelpText, PiecesGiveTheSameStoreAsTheWhole) {
    std::string text = ".h1Title\r\n" + Lines(7) + ".h2Head\r\n.h3hi\n\rodd\r" + std::string(60, 'z') +
                       "\r\n\x1A"
                       "gone";
    auto whole = Load(text);
    std::mt19937 rng(7);
    for (int trial = 0; trial < 200; ++trial) {
        auto pieces = std::make_unique<HelpStore>();
        StartHelpText(*pieces);
        size_t at = 0;
        while (at < text.size()) {
            size_t n = std::min(text.size() - at, size_t(rng() % 5));
            FeedHelpText(*pieces, reinterpret_cast<const uint8_t*>(text.data()) + at, n);
            at += n;
        }
        FinishHelpText(*pieces);
        ASSERT_EQ(pieces->lineCount, whole->lineCount);
        for (int i = 1; i <= kHelpSlots; ++i) {
            ASSERT_EQ(Slot(*pieces, i), Slot(*whole, i)) << "slot " << i << ", trial " << trial;
            ASSERT_EQ(pieces->attr[i], whole->attr[i]) << "slot " << i;
        }
        ASSERT_EQ(TitleRow(*pieces), TitleRow(*whole));
    }
}

// Random bytes of every kind: the loader stays inside its store and always ends complete.
TEST(HelpText, RandomBytesAlwaysLoadIntoACompleteStore) {
    std::mt19937 rng(11);
    const char alphabet[] = ".h123\r\n\x1A\0xyz ";
    for (int trial = 0; trial < 300; ++trial) {
        std::string text;
        size_t length = rng() % 6000;
        for (size_t i = 0; i < length; ++i)
            text += trial % 2 ? char(rng()) : alphabet[rng() % (sizeof alphabet - 1)];
        auto s = Load(text);
        ExpectComplete(*s);
        for (int i = 1; i <= kHelpSlots; ++i) ASSERT_LE(s->slot[i].Length(), size_t(kHelpWidth));
    }
}

}  // namespace
