// The terminal bytes that turn one 80 x 25 frame into another: changed cells only, colours as SGR.
#include <array>
#include <cstdint>
#include <cstring>
#include <string>

#include "host/display.h"
#include "pc/cp437.h"
#include "pc/machine_state.h"

namespace pc {
namespace {

struct Rgb {
    uint8_t r, g, b;
};

// The colour adapter's palette as the monitor shows it (brown has its green halved).
constexpr Rgb kCga[16] = {
    {0x00, 0x00, 0x00}, {0x00, 0x00, 0xAA}, {0x00, 0xAA, 0x00}, {0x00, 0xAA, 0xAA},
    {0xAA, 0x00, 0x00}, {0xAA, 0x00, 0xAA}, {0xAA, 0x55, 0x00}, {0xAA, 0xAA, 0xAA},
    {0x55, 0x55, 0x55}, {0x55, 0x55, 0xFF}, {0x55, 0xFF, 0x55}, {0x55, 0xFF, 0xFF},
    {0xFF, 0x55, 0x55}, {0xFF, 0x55, 0xFF}, {0xFF, 0xFF, 0x55}, {0xFF, 0xFF, 0xFF},
};

// Colours 16-255 of a 256-colour terminal: a 6 x 6 x 6 cube and a grey ramp. Colours 0-15 are
// left out on purpose: terminals theme them, so they would not give the adapter's palette.
constexpr Rgb Xterm256(int index) {
    if (index >= 232) {
        uint8_t v = uint8_t(8 + 10 * (index - 232));
        return {v, v, v};
    }
    int i = index - 16;
    auto level = [](int step) { return uint8_t(step == 0 ? 0 : 55 + 40 * step); };
    return {level(i / 36), level(i / 6 % 6), level(i % 6)};
}

constexpr std::array<uint8_t, 16> MakeNearest256() {
    std::array<uint8_t, 16> nearest{};
    for (int c = 0; c < 16; ++c) {
        int best = 16;
        long bestDistance = -1;
        for (int i = 16; i < 256; ++i) {
            Rgb x = Xterm256(i);
            long dr = long(x.r) - kCga[c].r, dg = long(x.g) - kCga[c].g, db = long(x.b) - kCga[c].b;
            long d = dr * dr + dg * dg + db * db;
            if (bestDistance < 0 || d < bestDistance) {
                bestDistance = d;
                best = i;
            }
        }
        nearest[c] = uint8_t(best);
    }
    return nearest;
}
constexpr std::array<uint8_t, 16> kNearest256 = MakeNearest256();

// What one cell asks of the terminal's graphic rendition. Colours are DOS colour numbers; -1 is
// the terminal's own default (the monochrome adapter's green or amber is whatever the user has).
struct Style {
    int8_t fg = -1, bg = -1;
    bool bold = false, underline = false, reverse = false, blink = false;
    bool operator==(const Style&) const = default;
};

// The monochrome adapter knows no colours: black on black hides the text, black on grey is
// reverse video, a blue foreground underlines, the intensity bit brightens, bit 7 blinks.
constexpr Style StyleOf(uint8_t attr, bool mono, bool& invisible) {
    Style s;
    bool blink = (attr & 0x80) != 0;
    invisible = false;
    if (!mono) {
        s.fg = int8_t(attr & 0x0F);
        s.bg = int8_t((attr >> 4) & 0x07);
        s.blink = blink;
        return s;
    }
    if ((attr & 0x77) == 0x00) {
        invisible = true;
        return s;
    }
    s.blink = blink;
    if ((attr & 0x77) == 0x70) {
        s.reverse = true;
        return s;
    }
    s.bold = (attr & 0x08) != 0;
    s.underline = (attr & 0x07) == 0x01;
    return s;
}

void AppendNumber(std::string& out, int n) {
    char digits[12];
    int len = 0;
    do {
        digits[len++] = char('0' + n % 10);
        n /= 10;
    } while (n > 0);
    while (len > 0) out += digits[--len];
}

void AppendColour(std::string& out, int colour, bool background, int depth) {
    if (depth == 24) {
        out += background ? "48;2;" : "38;2;";
        AppendNumber(out, kCga[colour].r);
        out += ';';
        AppendNumber(out, kCga[colour].g);
        out += ';';
        AppendNumber(out, kCga[colour].b);
    } else if (depth == 256) {
        out += background ? "48;5;" : "38;5;";
        AppendNumber(out, kNearest256[colour]);
    } else if (background) {
        AppendNumber(out, 40 + AnsiColourOfDos(uint8_t(colour & 7)));
    } else {
        AppendNumber(out, (colour < 8 ? 30 : 90) + AnsiColourOfDos(uint8_t(colour & 7)));
    }
}

// The rendition as the terminal has it while the frame is written; unknown at the start.
struct Pen {
    Style style;
    bool known = false;
};

// The shortest SGR sequence from the pen to `want`: only what changed, or a reset when something
// must be switched off.
void AppendSgr(std::string& out, const Style& want, const Pen& pen, int depth) {
    if (pen.known && pen.style == want) return;
    const Style& cur = pen.style;
    // Renditions can only be switched off all at once; colours go back to the terminal's own
    // one by one.
    bool reset = !pen.known || (cur.bold && !want.bold) || (cur.underline && !want.underline) ||
                 (cur.reverse && !want.reverse) || (cur.blink && !want.blink);
    Style base = reset ? Style{} : cur;
    out += "\x1b[";
    bool first = true;
    auto param = [&](const char* text) {
        if (!first) out += ';';
        out += text;
        first = false;
    };
    if (reset) param("0");
    if (want.bold && !base.bold) param("1");
    if (want.underline && !base.underline) param("4");
    if (want.blink && !base.blink) param("5");
    if (want.reverse && !base.reverse) param("7");
    if (want.fg != base.fg) {
        param(want.fg < 0 ? "39" : "");
        if (want.fg >= 0) AppendColour(out, want.fg, false, depth);
    }
    if (want.bg != base.bg) {
        param(want.bg < 0 ? "49" : "");
        if (want.bg >= 0) AppendColour(out, want.bg, true, depth);
    }
    out += 'm';
}

constexpr int kCells = kRows * kColumns;

// A cell as the terminal shows it: the glyph (NUL and hidden cells are blanks) and the rendition,
// packed so that two cells that look the same compare equal.
using Look = uint32_t;

constexpr Look Pack(uint8_t glyph, const Style& s) {
    return Look(glyph) | Look(s.fg + 1) << 8 | Look(s.bg + 1) << 13 | Look(s.bold) << 17 |
           Look(s.underline) << 18 | Look(s.reverse) << 19 | Look(s.blink) << 20;
}

uint8_t GlyphOf(Look look) {
    return uint8_t(look);
}

[[gnu::always_inline]] inline Style StyleOfLook(Look look) {
    Style s;
    s.fg = int8_t(int((look >> 8) & 0x1F) - 1);
    s.bg = int8_t(int((look >> 13) & 0x0F) - 1);
    s.bold = (look >> 17) & 1;
    s.underline = (look >> 18) & 1;
    s.reverse = (look >> 19) & 1;
    s.blink = (look >> 20) & 1;
    return s;
}

// A blank shows nothing of its foreground, its intensity or its blinking, and terminals keep
// different foregrounds where they erase (the pen's, or their own): every blank is drawn in the
// terminal's own foreground, so that the cells come out the same however they were written.
constexpr Look LookOfSlow(uint16_t cell, bool mono) {
    bool invisible = false;
    Style s = StyleOf(uint8_t(cell >> 8), mono, invisible);
    uint8_t glyph = uint8_t(cell);
    if (glyph == 0 || invisible) glyph = ' ';
    if (glyph == ' ' && !s.underline && !s.reverse) {
        s.fg = -1;
        s.bold = false;
        s.blink = false;
    }
    return Pack(glyph, s);
}

// The same from two tables by attribute, since every frame looks at every cell: the look of a
// glyph without the glyph (kHidden where the attribute hides it), and the look of a blank.
constexpr Look kHidden = ~Look(0);
struct LookTables {
    Look text[2][256];
    Look blank[2][256];
};
constexpr LookTables MakeLookTables() {
    LookTables t{};
    for (int mono = 0; mono < 2; ++mono) {
        for (int attr = 0; attr < 256; ++attr) {
            bool invisible = false;
            Style s = StyleOf(uint8_t(attr), mono != 0, invisible);
            t.text[mono][attr] = invisible ? kHidden : Pack(0, s);
            t.blank[mono][attr] = LookOfSlow(uint16_t(attr << 8 | ' '), mono != 0);
        }
    }
    return t;
}
constexpr LookTables kLooks = MakeLookTables();

inline Look LookOf(uint16_t cell, bool mono) {
    const LookTables& t = kLooks;
    uint8_t glyph = uint8_t(cell), attr = uint8_t(cell >> 8);
    Look text = t.text[mono][attr];
    if (glyph == 0 || glyph == ' ' || text == kHidden) return t.blank[mono][attr];
    return text | glyph;
}

bool IsBlank(Look look) {
    return GlyphOf(look) == ' ';
}

// A blank that shows only its background looks the same written in a pen of any foreground (or
// intensity) with that background, so the pen need not change twice around it: the space between
// two words costs a byte. Underline, reverse and blink show on a blank: a pen with one is not taken.
bool BlankInPen(Look look, const Pen& pen) {
    if (!pen.known || !IsBlank(look)) return false;
    const Style s = StyleOfLook(look);
    const Style& p = pen.style;
    return s.fg < 0 && !s.underline && !s.reverse && !s.blink && !p.underline && !p.reverse && !p.blink &&
           p.bg == s.bg;
}

int Digits(int n) {
    int d = 1;
    while (n >= 10) {
        n /= 10;
        ++d;
    }
    return d;
}

// Where the terminal's cursor is while the frame is written (0-based). Column kColumns means
// "just wrote the last column": a carriage return or an absolute move gets out of there.
struct Position {
    int row = 0, col = 0;
    bool known = false;
};

void AppendForward(std::string& out, int n) {
    if (n <= 0) return;
    out += "\x1b[";
    if (n > 1) AppendNumber(out, n);
    out += 'C';
}

int ForwardLength(int n) {
    return n <= 0 ? 0 : n == 1 ? 3 : 3 + Digits(n);
}

// The shortest way to the cell: an absolute move; carriage return, line feeds down and a
// forward skip; or steps from where the cursor is, up or down and then left or right. Worked out
// by length before anything is written. Line feeds alone go straight down only on a terminal
// that does not turn them into a new line (raw output); nothing but the absolute move and the
// carriage return is used from just past the last column, where terminals differ.
struct Move {
    enum Kind : uint8_t { Absolute, Return, Steps } kind = Absolute;
    enum Vertical : uint8_t { Stay, LineFeeds, Down, Up } vertical = Stay;
    enum Horizontal : uint8_t { Here, Right, Backspaces, Left } horizontal = Here;
    int length = 0;
};

int StepLength(int n) {
    return n == 1 ? 3 : 3 + Digits(n);
}

[[gnu::always_inline]] inline Move BestMove(const Position& at, int row, int col, bool raw) {
    Move best{Move::Absolute, Move::Stay, Move::Here,
              3 + (row > 0 || col > 0 ? Digits(row + 1) : 0) + (col > 0 ? 1 + Digits(col + 1) : 0)};
    if (!at.known) return best;
    auto consider = [&](const Move& m) {
        if (m.length < best.length) best = m;
    };
    if (row >= at.row && row - at.row <= 3)
        consider({Move::Return, Move::Stay, Move::Here, 1 + (row - at.row) + ForwardLength(col)});
    if (at.col >= kColumns) return best;
    int down = row - at.row, right = col - at.col;
    Move::Vertical vertical = Move::Stay;
    int verticalLength = 0;
    if (down > 0 && raw && down <= 3) {
        vertical = Move::LineFeeds;
        verticalLength = down;
    } else if (down > 0) {
        vertical = Move::Down;
        verticalLength = StepLength(down);
    } else if (down < 0) {
        vertical = Move::Up;
        verticalLength = StepLength(-down);
    }
    Move::Horizontal horizontal = Move::Here;
    int horizontalLength = 0;
    if (right > 0) {
        horizontal = Move::Right;
        horizontalLength = StepLength(right);
    } else if (right < 0 && -right <= 3) {
        horizontal = Move::Backspaces;
        horizontalLength = -right;
    } else if (right < 0) {
        horizontal = Move::Left;
        horizontalLength = StepLength(-right);
    }
    consider({Move::Steps, vertical, horizontal, verticalLength + horizontalLength});
    return best;
}

void AppendStep(std::string& out, int n, char final) {
    out += "\x1b[";
    if (n > 1) AppendNumber(out, n);
    out += final;
}

void AppendMove(std::string& out, const Position& at, int row, int col, const Move& move) {
    switch (move.kind) {
        case Move::Absolute:
            out += "\x1b[";
            if (row > 0 || col > 0) AppendNumber(out, row + 1);
            if (col > 0) {
                out += ';';
                AppendNumber(out, col + 1);
            }
            out += 'H';
            return;
        case Move::Return:
            out += '\r';
            out.append(size_t(row - at.row), '\n');
            AppendForward(out, col);
            return;
        case Move::Steps:
            break;
    }
    switch (move.vertical) {
        case Move::Stay:
            break;
        case Move::LineFeeds:
            out.append(size_t(row - at.row), '\n');
            break;
        case Move::Down:
            AppendStep(out, row - at.row, 'B');
            break;
        case Move::Up:
            AppendStep(out, at.row - row, 'A');
            break;
    }
    switch (move.horizontal) {
        case Move::Here:
            break;
        case Move::Right:
            AppendStep(out, col - at.col, 'C');
            break;
        case Move::Backspaces:
            out.append(size_t(at.col - col), '\b');
            break;
        case Move::Left:
            AppendStep(out, at.col - col, 'D');
            break;
    }
}

// Rewriting a few unchanged cells is often cheaper than jumping over them.
constexpr int kMaxGap = 8;
// Below this many changed cells a clear first is never cheaper, and is not tried.
constexpr int kClearWorthTrying = kCells / 8;

// The cursor stands on the screen's cell it is given, shown or hidden: screen readers and braille
// displays follow it either way.
bool CursorPlaced(int col, int row) {
    return col >= 0 && col < kColumns && row >= 0 && row < kRows;
}

bool CursorShown(int col, int row, bool visible) {
    return visible && CursorPlaced(col, row);
}

// Writes one frame over a model of what the terminal shows, cell by cell, keeping track of the
// pen and the cursor.
class Writer {
   public:
    // `runEnd`: for each cell, the end of the run of cells that look like it, along its row.
    Writer(const RenderOptions& options, const Look* target, const uint8_t* runEnd)
        : o_(options),
          glyphs_(options.glyphs ? *options.glyphs : Utf8Glyphs()),
          target_(target),
          runEnd_(runEnd) {
        out.reserve(8192);
        fill_.reserve(64);
        sgr_.reserve(64);
    }

    std::string out;
    Look model[kCells];
    Position at;

    // An erase leaves blanks in the pen's rendition where the terminal erases in the current
    // background (or in its own colours, which every terminal erases to); blinking and the
    // monochrome renditions are never erased, and only an exact 80 x 25 terminal is erased in a
    // colour to its edges.
    bool Erasable(const Style& s, bool toTheEdge) const {
        if (s.bold || s.underline || s.reverse || s.blink) return false;
        if (s.fg < 0 && s.bg < 0) return true;
        return o_.caps.backgroundErase && (o_.exactSize || !toTheEdge);
    }

    // The whole screen cleared in the rendition of the blanks the frame has most of.
    void Clear() {
        // Blanks counted by rendition in one pass; only the counts touched are looked at (and
        // reset) afterwards, so that a frame costs its cells, not the number of renditions.
        static int count[kRenditions];
        static int touched[kCells];
        int touchedCount = 0;
        for (int i = 0; i < kCells; ++i) {
            Look look = target_[i];
            if (!IsBlank(look)) continue;
            if (count[look >> 8]++ == 0) touched[touchedCount++] = int(look >> 8);
        }
        Style best{};
        int bestCount = 0;
        for (int k = 0; k < touchedCount; ++k) {
            int& n = count[touched[k]];
            if (n > bestCount) {
                Style s = StyleOfLook(Look(touched[k]) << 8);
                if (Erasable(s, true)) {
                    bestCount = n;
                    best = s;
                }
            }
            n = 0;
        }
        SetPen(best);
        out += o_.caps.clear;
        at = {0, 0, true};
        Look erased = Pack(' ', best);
        for (Look& m : model) m = erased;
        if (o_.caps.eraseLine) EraseRows();
    }

    // After a clear: a row whose blanks are mostly of another erasable rendition (a title bar, a
    // status line) is erased in that one first, so that only its text is written.
    void EraseRows() {
        constexpr int kWorthErasing = 8;
        for (int row = 0; row < kRows; ++row) {
            const Look* t = target_ + row * kColumns;
            // The row's blanks of other looks than the clear left, counted by look.
            Look looks[kColumns];
            int counts[kColumns];
            int distinct = 0;
            for (int col = 0; col < kColumns; ++col) {
                if (!IsBlank(t[col]) || t[col] == model[row * kColumns]) continue;
                int k = 0;
                while (k < distinct && looks[k] != t[col]) ++k;
                if (k == distinct) {
                    looks[distinct] = t[col];
                    counts[distinct++] = 0;
                }
                ++counts[k];
            }
            Look best = 0;
            int bestCount = 0;
            for (int k = 0; k < distinct; ++k) {
                if (counts[k] > bestCount) {
                    bestCount = counts[k];
                    best = looks[k];
                }
            }
            if (bestCount < kWorthErasing || !Erasable(StyleOfLook(best), true)) continue;
            Go(row, 0);
            SetPen(StyleOfLook(best));
            out += "\x1b[K";
            Mark(row * kColumns, kColumns, best);
        }
    }

    // Row after row, left to right: the pen changes wherever the rendition does.
    void Rows() {
        for (int row = 0; row < kRows; ++row) Row(row, kAnyRendition);
    }

    // One rendition after another, each over the whole screen: fewer pen changes for more moves,
    // which pays where colours are long to state and a row holds many of them.
    void ByRendition() {
        // The changed cells sorted by rendition (in the order the renditions first appear), each
        // rendition's cells in screen order.
        static int first[kRenditions];  // 1 + the rendition's place in `order`, 0 if none yet
        static int order[kCells], size[kCells], start[kCells + 1], cells[kCells];
        int renditions = 0;
        for (int i = 0; i < kCells; ++i) {
            if (model[i] == target_[i]) continue;
            int& place = first[target_[i] >> 8];
            if (place == 0) {
                order[renditions] = int(target_[i] >> 8);
                size[renditions] = 0;
                place = ++renditions;
            }
            ++size[place - 1];
        }
        start[0] = 0;
        for (int k = 0; k < renditions; ++k) start[k + 1] = start[k] + size[k];
        for (int k = 0; k < renditions; ++k) size[k] = 0;
        for (int i = 0; i < kCells; ++i) {
            if (model[i] == target_[i]) continue;
            int k = first[target_[i] >> 8] - 1;
            cells[start[k] + size[k]++] = i;
        }
        // Within a rendition the next cell is the one nearest the cursor among the next few in
        // screen order, so that the edges of a window go down a column instead of across and back.
        constexpr int kLookAhead = 32;
        for (int k = 0; k < renditions; ++k) {
            first[order[k]] = 0;
            int next = start[k];
            for (;;) {
                while (next < start[k + 1] && model[cells[next]] == target_[cells[next]]) ++next;
                if (next == start[k + 1]) break;
                int pick = next, pickLength = -1;
                for (int n = next; n < start[k + 1] && n < next + kLookAhead && pickLength != 0; ++n) {
                    int i = cells[n];
                    if (model[i] == target_[i]) continue;
                    // Only the start of a run: a run is written from its left end, repeated.
                    if (i % kColumns > 0 && target_[i - 1] == target_[i] && model[i - 1] != target_[i - 1])
                        continue;
                    int length = at.known && at.row == i / kColumns && at.col == i % kColumns
                                     ? 0
                                     : BestMove(at, i / kColumns, i % kColumns, o_.rawOutput).length;
                    if (pickLength < 0 || length < pickLength) {
                        pick = n;
                        pickLength = length;
                    }
                }
                int i = cells[pick];
                int row = i / kColumns, col = i % kColumns;
                Look look = target_[i];
                int run = runEnd_[i] - col;
                int changed = run;
                while (changed > 1 && model[i + changed - 1] == look) --changed;
                Go(row, col);
                Emit(row, col, look, run, changed);
            }
        }
    }

    void PlaceCursor(const Frame& to, bool wasShown) {
        if (!CursorPlaced(to.cursorCol, to.cursorRow)) return;
        if (!at.known || at.row != to.cursorRow || at.col != to.cursorCol)
            AppendMove(out, at, to.cursorRow, to.cursorCol,
                       BestMove(at, to.cursorRow, to.cursorCol, o_.rawOutput));
        if (to.cursorVisible && !wasShown) out += "\x1b[?25h";
    }

    Pen pen;

   private:
    static constexpr int kRenditions = 1 << 13;  // a look without its glyph
    static constexpr int kAnyRendition = -1;

    // The cells of the row that differ (of one rendition, or of any).
    void Row(int row, int rendition) {
        int col = 0;
        while (col < kColumns) {
            int i = row * kColumns + col;
            Look look = target_[i];
            if (model[i] == look || (rendition != kAnyRendition && int(look >> 8) != rendition)) {
                ++col;
                continue;
            }
            int run = runEnd_[i] - col;
            int changed = run;  // the run without the cells at its end that show it already
            while (changed > 1 && model[i + changed - 1] == look) --changed;
            Go(row, col);
            col += Emit(row, col, look, run, changed);
        }
    }

    void SetPen(const Style& s) {
        AppendSgr(out, s, pen, o_.colourDepth);
        pen.style = s;
        pen.known = true;
        penRendition_ = Pack(0, s) >> 8;
    }

    void Put(Look look) {
        if (!pen.known || ((look >> 8) != penRendition_ && !BlankInPen(look, pen))) SetPen(StyleOfLook(look));
        AppendGlyph(out, GlyphOf(look), lineSet_);
    }

    // The glyph's bytes, after a switch into or out of the line-drawing set if it needs one.
    void AppendGlyph(std::string& to, uint8_t glyph, bool& lineSet) const {
        if (glyphs_.lineDrawing[glyph] != lineSet) {
            to += lineSet ? glyphs_.leave : glyphs_.enter;
            lineSet = !lineSet;
        }
        to.append(glyphs_.bytes[glyph], glyphs_.length[glyph]);
    }

   public:
    // The terminal is left in its own character set after every frame.
    void LeaveLineSet() {
        if (lineSet_) out += glyphs_.leave;
        lineSet_ = false;
    }

   private:
    // To the cell: by a move, or by writing over the few unchanged cells before it when that is
    // shorter.
    void Go(int row, int col) {
        if (at.known && at.row == row && at.col == col) return;
        Move move = BestMove(at, row, col, o_.rawOutput);
        if (at.known && at.row == row && col > at.col && col - at.col <= kMaxGap) {
            fill_.clear();
            Pen fillPen = pen;
            bool fillLineSet = lineSet_;
            for (int k = at.col; k < col; ++k) {
                Look look = target_[row * kColumns + k];
                if (!BlankInPen(look, fillPen)) {
                    Style s = StyleOfLook(look);
                    AppendSgr(fill_, s, fillPen, o_.colourDepth);
                    fillPen = {s, true};
                }
                AppendGlyph(fill_, GlyphOf(look), fillLineSet);
            }
            Style want = StyleOfLook(target_[row * kColumns + col]);
            if (fill_.size() + SgrLength(want, fillPen) < size_t(move.length) + SgrLength(want, pen)) {
                out += fill_;
                pen = fillPen;
                lineSet_ = fillLineSet;
                penRendition_ = Pack(0, pen.style) >> 8;
                for (int k = at.col; k < col; ++k) model[row * kColumns + k] = target_[row * kColumns + k];
                at.col = col;
                return;
            }
        }
        AppendMove(out, at, row, col, move);
        at = {row, col, true};
    }

    size_t SgrLength(const Style& want, const Pen& from) {
        sgr_.clear();
        AppendSgr(sgr_, want, from, o_.colourDepth);
        return sgr_.size();
    }

    void Mark(int i, int n, Look look) {
        for (int k = 0; k < n; ++k) model[i + k] = look;
    }

    // Writes the cell at the cursor, or a run of `run` cells of one look starting there (the
    // first `changed` of them differ), the cheapest way the terminal offers; returns the cells
    // dealt with.
    int Emit(int row, int col, Look look, int run, int changed) {
        const int i = row * kColumns + col;
        const bool blank = IsBlank(look);
        if (changed == 1) {  // the common case: one cell
            Put(look);
            model[i] = look;
            at.col = col + 1;
            return 1;
        }
        const Style s = StyleOfLook(look);
        if (blank && col + run == kColumns && changed >= 3 && o_.caps.eraseLine && Erasable(s, true)) {
            if (!BlankInPen(look, pen)) SetPen(s);
            out += "\x1b[K";
            Mark(i, run, look);
            return run;
        }
        const int glyphBytes = glyphs_.length[GlyphOf(look)];
        if (o_.caps.repeat && changed >= 2 && RepeatsGlyph(GlyphOf(look))) {
            int more = changed - 1;
            int repeatBytes = more == 1 ? 3 : 3 + Digits(more);
            if (repeatBytes < more * glyphBytes) {
                Put(look);
                out += "\x1b[";
                if (more > 1) AppendNumber(out, more);
                out += 'b';
                Mark(i, changed, look);
                at.col = col + changed;
                // Some terminals (libvterm) take a repeat that stops one short of the row's end as
                // having filled it: the next glyph would go to the next row. Move there afresh.
                if (at.col == kColumns - 1) at.known = false;
                return changed;
            }
        }
        if (blank && o_.caps.eraseChars && changed >= 2 && Erasable(s, false)) {
            // The cursor stays: count a move past the blanks too.
            int eraseBytes = 3 + Digits(changed) + 4;
            if (eraseBytes < changed) {
                if (!BlankInPen(look, pen)) SetPen(s);
                out += "\x1b[";
                AppendNumber(out, changed);
                out += 'X';
                Mark(i, changed, look);
                return changed;
            }
        }
        Put(look);
        model[i] = look;
        at.col = col + 1;
        return 1;
    }

    // Terminals that repeat only what they took as a single byte (tmux before 3.5 among them)
    // leave a UTF-8 glyph unrepeated: others only where the terminal showed it repeats them.
    // The line-drawing set is left out: terminals differ in what they take the glyph to repeat be.
    bool RepeatsGlyph(uint8_t glyph) const {
        if (glyphs_.lineDrawing[glyph]) return false;
        return o_.repeatAnyGlyph || (glyphs_.length[glyph] == 1 && uint8_t(glyphs_.bytes[glyph][0]) >= 0x20 &&
                                     uint8_t(glyphs_.bytes[glyph][0]) < 0x7F);
    }

    const RenderOptions& o_;
    const GlyphSet& glyphs_;
    bool lineSet_ = false;  // the terminal writes from its line-drawing set
    const Look* target_;
    const uint8_t* runEnd_;
    std::string fill_, sgr_;  // scratch, kept so that nothing is allocated per cell
    Look penRendition_ = 0;   // the pen as a look without its glyph, while pen.known
};

// `shown` nullptr: nothing is known. `cursorKnown`: the terminal's cursor is as `shown` says.
std::string Render(const Frame* shown, bool cursorKnown, const Frame& to, const RenderOptions& o) {
    static Look target[kCells];
    static Look model[kCells];
    static uint8_t runEnd[kCells];
    int changed = 0;
    for (int i = 0; i < kCells; ++i) target[i] = LookOf(to.cells[i], o.mono);
    for (int row = 0; row < kRows; ++row) {
        const int first = row * kColumns;
        runEnd[first + kColumns - 1] = kColumns;
        for (int col = kColumns - 2; col >= 0; --col)
            runEnd[first + col] =
                target[first + col] == target[first + col + 1] ? runEnd[first + col + 1] : uint8_t(col + 1);
    }
    if (shown) {
        for (int i = 0; i < kCells; ++i) {
            model[i] = LookOf(shown->cells[i], o.mono);
            if (model[i] != target[i]) ++changed;
        }
    }
    bool wasShown =
        shown && cursorKnown && CursorShown(shown->cursorCol, shown->cursorRow, shown->cursorVisible);
    // The last frame left the cursor where it placed it, shown or not.
    bool wasPlaced = shown && cursorKnown && CursorPlaced(shown->cursorCol, shown->cursorRow);
    bool show = CursorShown(to.cursorCol, to.cursorRow, to.cursorVisible);
    // Nothing to write: the cells are as shown, the cursor where it was, shown or hidden as it was
    // (a hidden cursor is placed too: screen readers follow it).
    bool placed = CursorPlaced(to.cursorCol, to.cursorRow);
    if (shown && changed == 0 && show == wasShown && placed == wasPlaced &&
        (!placed || (shown->cursorCol == to.cursorCol && shown->cursorRow == to.cursorRow))) {
        if (cursorKnown) return {};
    }
    // Hide first, so that a terminal without synchronized output shows no cursor running about.
    const char* hide = !show && (!cursorKnown || wasShown) ? "\x1b[?25l" : "";

    // Every way of writing the frame that may be shortest: as a diff or after a clear, row after
    // row or rendition after rendition; the shortest is taken.
    std::string best;
    bool found = false;
    for (int clear = shown ? 0 : 1; clear < 2; ++clear) {
        if (clear && shown && changed < kClearWorthTrying) break;
        // Both ways start from the same state: the terminal as it is, or just cleared.
        Writer start(o, target, runEnd);
        start.out = hide;
        if (clear) {
            start.Clear();
        } else {
            if (wasPlaced) start.at = {shown->cursorRow, shown->cursorCol, true};
            std::copy(std::begin(model), std::end(model), std::begin(start.model));
        }
        for (int byRendition = 0; byRendition < 2; ++byRendition) {
            Writer w = start;
            if (byRendition)
                w.ByRendition();
            else
                w.Rows();
            w.LeaveLineSet();
            w.PlaceCursor(to, wasShown);
            if (!found || w.out.size() < best.size()) {
                best.swap(w.out);
                found = true;
            }
        }
    }
    if (best.empty()) return {};
    return kSyncBegin + best + kSyncEnd;
}

RenderOptions Basic(int colourDepth, bool mono) {
    RenderOptions options;
    options.colourDepth = colourDepth;
    options.mono = mono;
    return options;
}

}  // namespace

bool LooksAlike(uint16_t a, uint16_t b, bool mono) {
    return LookOf(a, mono) == LookOf(b, mono);
}

std::string RenderFrame(const Frame* shown, const Frame& to, const RenderOptions& options) {
    return Render(shown, shown != nullptr, to, options);
}

std::string RenderDiff(const uint16_t* shown, bool shownValid, const Frame& to, int colourDepth, bool mono) {
    Frame from{shown, -1, -1, false};
    return Render(shownValid ? &from : nullptr, false, to, Basic(colourDepth, mono));
}

std::string RenderFrameDiff(const Frame* shown, const Frame& to, int colourDepth, bool mono) {
    return Render(shown, shown != nullptr, to, Basic(colourDepth, mono));
}

void CgaColour(uint8_t colour, uint8_t& red, uint8_t& green, uint8_t& blue) {
    const Rgb& c = kCga[colour & 0x0F];
    red = c.r;
    green = c.g;
    blue = c.b;
}

uint8_t NearestCgaColour(uint8_t red, uint8_t green, uint8_t blue) {
    uint8_t best = 0;
    long bestDistance = -1;
    for (uint8_t i = 0; i < 16; ++i) {
        long dr = long(red) - kCga[i].r, dg = long(green) - kCga[i].g, db = long(blue) - kCga[i].b;
        long d = dr * dr + dg * dg + db * db;
        if (bestDistance < 0 || d < bestDistance) {
            bestDistance = d;
            best = i;
        }
    }
    return best;
}

}  // namespace pc
