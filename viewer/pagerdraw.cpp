// What the pager draws: the rows of the text and the status row.
#include <algorithm>
#include <cstdio>

#include "pc/bios.h"
#include "pc/machine.h"
#include "textui/cells.h"
#include "textui/cursor.h"
#include "viewer/pager.h"
#include "viewer/pagetext.h"

namespace {

// Turns the pager's state and the text into 25 rows of character and attribute cells. DrawPager
// walks line by line from the top offset, has DrawLine clip each line to the columns shown, and
// then adds the status row. On the way it records what the loop compares or measures from later:
// the last row's offset, the status text and the encoding. PagerStatus changes no pager state, so
// the loop can call it without drawing to learn whether the status row is out of date.
constexpr uint8_t kTab = 0x09, kReturn = 0x0D;
constexpr uint8_t kArrowLeft = 0x1B, kArrowRight = 0x1A;

void PutRow(int row, const uint8_t* chars, const uint8_t* attrs) {
    uint8_t cells[2 * kPagerColumns];
    for (int i = 0; i < kPagerColumns; ++i) {
        cells[2 * i] = chars[i];
        cells[2 * i + 1] = attrs[i];
    }
    textui::RestoreRect(textui::BiosPage(), textui::Rect{int16_t(row), 1, 1, kPagerColumns}, cells,
                        textui::Pacing::None);
}

// The pattern's bytes start at `at` (and end before `end`).
bool MatchAt(const std::string& pattern, uint64_t at, uint64_t end) {
    // The subtraction is unsigned, so at must not be past end. An empty pattern, which DrawPager
    // leaves when no match is shown, matches nowhere.
    if (pattern.empty() || end - at < pattern.size()) return false;
    for (size_t i = 0; i < pattern.size(); ++i)
        if (TextByte(at + i) != uint8_t(pattern[i])) return false;
    return true;
}

// One line on one row, from the pager's first column on; false past the end of the text.
void DrawLine(int row, uint64_t start, bool exists) {
    PagerState& p = Pager();
    uint8_t chars[kPagerColumns], attrs[kPagerColumns];
    std::fill(chars, chars + kPagerColumns, ' ');
    std::fill(attrs, attrs + kPagerColumns, p.colours.text);
    if (exists) {
        uint64_t end = LineEnd(start);
        // A DOS line end is CR LF: the CR is no character of the line.
        if (end > start && end < Text().size && TextByte(end - 1) == kReturn) --end;
        const bool utf8 = TextEncoding() == textcode::Encoding::Utf8;
        const uint64_t right = p.column + kPagerColumns;
        uint64_t at = start, col = 0, matchUntil = 0;
        while (at < end && col < right) {
            // Tested from the line's start, so a match that begins left of the screen still lights
            // its visible part. Overlapping matches join: "aa" in "aaa" sets matchUntil to 2 at
            // offset 0 and to 3 at offset 1.
            if (MatchAt(p.patternBytes, at, end))
                matchUntil = std::max(matchUntil, at + p.patternBytes.size());
            uint8_t glyph = 0;
            size_t used = TextCharAt(at, end, utf8, glyph);
            uint64_t cells = 1;
            if (used == 1 && glyph == kTab) {  // a glyph of UTF-8 text may be 09h too: no tab
                glyph = ' ';
                // Up to the next multiple of eight: a tab at column 3 takes 5 cells, one at column
                // 8 takes 8.
                cells = kTabStop - col % kTabStop;
            }
            uint8_t attr = at < matchUntil ? p.colours.match : p.colours.text;
            for (uint64_t k = 0; k < cells && col < right; ++k, ++col) {
                // Hidden cells still advance col, which ties the tab stops to the line's start and
                // not to the screen's edge.
                if (col < p.column) continue;
                chars[col - p.column] = glyph;
                attrs[col - p.column] = attr;
            }
            at += used;
        }
        if (at < end) p.wider = true;
    }
    PutRow(row, chars, attrs);
}

std::string Number(uint64_t n) {
    char buffer[24];
    std::snprintf(buffer, sizeof buffer, "%llu", static_cast<unsigned long long>(n));
    return buffer;
}

}  // namespace

std::string PagerStatus() {
    PagerState& p = Pager();
    const PageText& t = Text();
    if (p.prompting) return "/" + p.typed.Str();
    // Where the screen stands: its first and last line, of how many, and how far through.
    uint64_t bottom = p.top;
    // Moves bottom on to the last line shown, up to 23 lines below the top; the percentage below
    // needs it there.
    uint64_t shown = t.size == 0 ? 0 : 1 + LinesForward(bottom, kPagerRows - 1);
    uint64_t first = LineNumberAt(p.top);
    std::string where;
    if (t.size == 0) {
        where = t.ended ? "(empty)" : "(waiting for input)";
    } else {
        where = "lines " + (first ? Number(first) + "-" + Number(first + shown - 1) : std::string("?"));
        if (IndexComplete()) where += "/" + Number(TotalLines());
        if (t.ended) {
            // The + 1 takes in the line feed, and the minimum covers a last line without one, so
            // the end gives 100%. In 200 bytes, a line feed at offset 99 gives 50%.
            uint64_t through = std::min(t.size, LineEnd(bottom) + 1);
            where += "  " + Number(through * 100 / t.size) + "%";
        }
    }
    if (t.cut) where += "  rest not read";
    if (p.column > 0) where += "  columns " + Number(p.column + 1) + "-" + Number(p.column + kPagerColumns);
    std::string left = " " + p.name.Str();
    std::string right;
    if (!p.message.Empty()) {
        right = p.message.Str() + " ";
    } else {
        right = std::string(1, char(kArrowLeft)) + char(kArrowRight) + " sideways  / find  n next  q quit ";
    }
    // The name gives way first.
    size_t room = kPagerColumns - std::min<size_t>(kPagerColumns, where.size() + right.size() + 4);
    // The 4 in room pays for the two spaces before where and a gap of two before right: with 20
    // and 44 characters there, the name keeps 12.
    if (left.size() > room) left = left.substr(0, room);
    std::string line = left + "  " + where;
    size_t gap = kPagerColumns > line.size() + right.size() ? kPagerColumns - line.size() - right.size() : 1;
    line += std::string(gap, ' ') + right;
    return line.substr(0, kPagerColumns);
}

void DrawPager() {
    PagerState& p = Pager();
    // Converted anew at each draw, because the encoding can change while the index reads on.
    p.patternBytes = textcode::FromScreen(p.pattern.View(), TextEncoding());
    if (!p.matchShown) p.patternBytes.clear();
    p.wider = false;
    uint64_t line = p.top;
    bool exists = Text().size > 0;
    bool reachedEnd = !exists;
    for (int row = 1; row <= kPagerRows; ++row) {
        DrawLine(row, line, exists);
        uint64_t next = 0;
        if (!exists) continue;
        p.bottom = line;
        // Asked after the last row too, so a text of exactly 24 lines still counts as showing its
        // end.
        if (NextLine(line, next)) {
            line = next;
        } else {
            exists = false;
            reachedEnd = true;
        }
    }
    p.showsEnd = reachedEnd;
    std::string status = PagerStatus();
    uint8_t chars[kPagerColumns], attrs[kPagerColumns];
    std::fill(chars, chars + kPagerColumns, ' ');
    std::fill(attrs, attrs + kPagerColumns, p.colours.status);
    // Fits the row: PagerStatus cuts its line to 80, and the prompt is at most 61 characters.
    std::copy(status.begin(), status.end(), chars);
    PutRow(kPagerRows + 1, chars, attrs);
    p.statusDrawn = status;
    p.drawnEncoding = TextEncoding();
    if (p.prompting) {
        textui::ShowStandardCursor();
        // BIOS positions count from 0, so kPagerRows (24) is the 25th row.
        pc::BiosSetCursorPos(uint8_t(std::min<size_t>(status.size(), kPagerColumns - 1)), kPagerRows);
    } else {
        textui::HideCursor();
    }
    p.dirty = false;
}
