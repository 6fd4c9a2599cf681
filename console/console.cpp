// The screen output: text in the current attribute straight into video memory, inside the text
// region, at the BIOS cursor (kept in the BIOS data area, so child programs continue where the
// parent left it). Without a terminal on standard output each line also goes out as plain text.
#include "console/console.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>

#include "pc/bios.h"
#include "pc/host_link.h"
#include "pc/machine.h"
#include "pc/speaker.h"
#include "program/program.h"

namespace console {

namespace {

struct ModuleState {
    uint8_t attr = 0x07;
    int left = 1, top = 1, right = pc::kColumns, bottom = pc::kRows;  // screen coordinates from 1
    std::string plainLine;  // text of the line being written, for plain output
    bool plainCarriageReturn = false;
    bool plainFlushAtExit = false;
    bool plainGiven = false;  // WriteLineAs: the plain line is not the glyphs
};
ModuleState state;

int ScreenColumns() {
    uint8_t mode, columns;
    pc::BiosGetVideoMode(mode, columns);
    return columns >= 1 && columns <= pc::kColumns ? columns : pc::kColumns;
}

// Video memory as one write of text finds it: where it is and how wide a row, looked up once per
// write, not once per character (a walk writes a line of progress for every directory).
struct Screen {
    uint8_t* video;
    int columns;
};

Screen CurrentScreen() {
    return Screen{pc::MemoryAt(pc::VideoBase()), ScreenColumns()};
}

uint8_t* CellAt(const Screen& s, int col, int row) {  // screen coordinates from 1
    return s.video + size_t(((row - 1) * s.columns + (col - 1)) * 2);
}

uint8_t* CellAt(int col, int row) {
    return CellAt(CurrentScreen(), col, row);
}

void PutCell(const Screen& s, int col, int row, uint8_t ch, uint8_t attr) {
    uint8_t* cell = CellAt(s, col, row);
    cell[0] = ch;
    cell[1] = attr;
}

void PutCell(int col, int row, uint8_t ch, uint8_t attr) {
    PutCell(CurrentScreen(), col, row, ch, attr);
}

// The cursor in screen coordinates, held inside the region (a child or the BIOS may have left it
// elsewhere).
void GetCursor(int& col, int& row) {
    uint8_t c, r;
    pc::BiosGetCursorPos(c, r);
    col = std::clamp(int(c) + 1, state.left, state.right);
    row = std::clamp(int(r) + 1, state.top, state.bottom);
}

void SetCursor(int col, int row) {
    pc::BiosSetCursorPos(uint8_t(col - 1), uint8_t(row - 1));
}

void ScrollRegionUp(const Screen& s) {
    int width = state.right - state.left + 1;
    for (int row = state.top; row < state.bottom; ++row)
        std::memmove(CellAt(s, state.left, row), CellAt(s, state.left, row + 1), size_t(width) * 2);
    for (int col = state.left; col <= state.right; ++col) PutCell(s, col, state.bottom, ' ', state.attr);
}

// Plain output: a line is complete at LF; a CR not followed by LF starts the line over, so what
// was written before it is kept as a line of its own.
void PlainEmit() {
    size_t end = state.plainLine.find_last_not_of(' ');
    size_t length = end == std::string::npos ? 0 : end + 1;
    pc::WritePlainLine(state.plainLine.data(), length);
    state.plainLine.clear();
}

void PlainFlushAtExit() {
    if (!state.plainLine.empty()) PlainEmit();
}

void PlainCollect(uint8_t ch) {
    if (!state.plainFlushAtExit) {
        state.plainFlushAtExit = true;
        std::atexit(PlainFlushAtExit);
    }
    if (ch == 10) {
        state.plainCarriageReturn = false;
        PlainEmit();
        return;
    }
    if (state.plainCarriageReturn) {
        state.plainCarriageReturn = false;
        if (!state.plainLine.empty()) PlainEmit();
    }
    switch (ch) {
        case 13:
            state.plainCarriageReturn = true;
            break;
        case 7:
            break;
        case 8:
            if (!state.plainLine.empty()) state.plainLine.pop_back();
            break;
        default:
            state.plainLine += char(ch);
            break;
    }
}

void LineFeed(const Screen& s, int& row) {
    if (row < state.bottom) {
        ++row;
    } else {
        ScrollRegionUp(s);
    }
}

// One character at the cursor (col, row), which moves on; moved tells whether the cursor is
// the BIOS cursor no longer (a bell alone leaves the BIOS cursor as it was).
void PutAt(const Screen& s, uint8_t ch, int& col, int& row, bool& moved) {
    if (ch != 7) moved = true;
    switch (ch) {
        case 7:
            if (moved) SetCursor(col, row);  // a beep may show the screen
            pc::SpeakerBeep();
            return;
        case 8:
            if (col > state.left) --col;
            break;
        case 10:
            LineFeed(s, row);
            break;
        case 13:
            col = state.left;
            break;
        default:
            PutCell(s, col, row, ch, state.attr);
            if (++col > state.right) {
                col = state.left;
                LineFeed(s, row);
            }
            break;
    }
}

bool Acts(uint8_t ch) {
    return ch == 7 || ch == 8 || ch == 10 || ch == 13;
}

// A run of characters that only show their glyphs, as far as the row goes, in one go.
void PutGlyphs(const Screen& s, std::string_view run, int& col, int row, bool plain) {
    uint8_t* cell = CellAt(s, col, row);
    for (char c : run) {
        *cell++ = uint8_t(c);
        *cell++ = state.attr;
    }
    col += int(run.size());
    if (!plain) return;
    PlainCollect(uint8_t(run[0]));  // what a line's start decides, once
    state.plainLine.append(run.substr(1));
}

// Text at the cursor: the cursor is read once and set once, not for every character, and the
// characters that show their glyphs go in runs (a line of progress is written for every
// directory a walk passes).
void Put(std::string_view text) {
    bool plain = pc::PlainOutput() && !state.plainGiven;
    Screen s = CurrentScreen();
    int col, row;
    GetCursor(col, row);
    bool moved = false;
    for (size_t i = 0; i < text.size();) {
        uint8_t ch = uint8_t(text[i]);
        if (Acts(ch)) {
            if (plain) PlainCollect(ch);
            PutAt(s, ch, col, row, moved);
            ++i;
            continue;
        }
        size_t end = i + 1;
        size_t room = size_t(state.right - col + 1);
        while (end < text.size() && end - i < room && !Acts(uint8_t(text[end]))) ++end;
        moved = true;
        PutGlyphs(s, text.substr(i, end - i), col, row, plain);
        if (col > state.right) {
            col = state.left;
            LineFeed(s, row);
        }
        i = end;
    }
    if (moved) SetCursor(col, row);
}

void Put(uint8_t ch) {
    char c = char(ch);
    Put(std::string_view(&c, 1));
}

}  // namespace

void InitConsole() {
    uint8_t mode, columns;
    pc::BiosGetVideoMode(mode, columns);
    bool text = mode <= pc::kModeColour || mode == pc::kModeMono;  // modes 0 to 3 and 7
    if (!text) {
        SetTextMode3();
        return;
    }
    state.left = 1;
    state.top = 1;
    state.right = ScreenColumns();
    state.bottom = pc::kRows;
    uint8_t col, row;
    pc::BiosGetCursorPos(col, row);
    if (col >= state.right || row >= pc::kRows) {
        col = 0;
        row = 0;
        pc::BiosSetCursorPos(0, 0);
    }
    state.attr = uint8_t(CellAt(col + 1, row + 1)[1] & 0x7F);
}

uint8_t TextAttr() {
    return state.attr;
}
void SetTextAttr(uint8_t attr) {
    state.attr = attr;
}

void TextColor(uint8_t foreground) {
    state.attr = uint8_t((state.attr & 0x70) | (foreground & 0x0F) | (foreground > 15 ? 0x80 : 0));
}

void TextBackground(uint8_t background) {
    state.attr = uint8_t((state.attr & 0x8F) | ((background & 0x07) << 4));
}

void SetTextRegion(int left, int top, int right, int bottom) {
    if (left < 1 || top < 1 || right > ScreenColumns() || bottom > pc::kRows) return;
    if (left > right || top > bottom) return;
    state.left = left;
    state.top = top;
    state.right = right;
    state.bottom = bottom;
    SetCursor(left, top);
}

void GetTextRegion(int& left, int& top, int& right, int& bottom) {
    left = state.left;
    top = state.top;
    right = state.right;
    bottom = state.bottom;
}

void GotoXY(int col, int row) {
    int x = state.left + col - 1;
    int y = state.top + row - 1;
    if (col < 1 || row < 1 || x > state.right || y > state.bottom) return;
    SetCursor(x, y);
}

int WhereX() {
    int col, row;
    GetCursor(col, row);
    return col - state.left + 1;
}

int WhereY() {
    int col, row;
    GetCursor(col, row);
    return row - state.top + 1;
}

void WriteText(std::string_view text) {
    Put(text);
    pc::MaybePresent();
}

void WriteChar(uint8_t ch) {
    Put(ch);
    pc::MaybePresent();
}

void WriteLine(std::string_view text) {
    Put(text);
    Put(std::string_view("\r\n", 2));
    pc::MaybePresent();
}

void WriteLineAs(std::string_view text, std::string_view plain) {
    if (!pc::PlainOutput()) {
        WriteLine(text);
        return;
    }
    if (!state.plainLine.empty()) PlainEmit();
    state.plainCarriageReturn = false;
    state.plainGiven = true;
    WriteLine(text);
    state.plainGiven = false;
    size_t end = plain.find_last_not_of(' ');
    pc::WritePlainUtf8Line(plain.data(), end == std::string_view::npos ? 0 : end + 1);
}

void ClearRegion() {
    for (int row = state.top; row <= state.bottom; ++row)
        for (int col = state.left; col <= state.right; ++col) PutCell(col, row, ' ', state.attr);
    SetCursor(state.left, state.top);
    pc::MaybePresent();
}

void ClearToEndOfRow() {
    int col, row;
    GetCursor(col, row);
    for (int c = col; c <= state.right; ++c) PutCell(c, row, ' ', state.attr);
    pc::MaybePresent();
}

void SetTextMode3() {
    pc::BiosSetVideoMode(3);
    state.left = 1;
    state.top = 1;
    state.right = pc::kColumns;
    state.bottom = pc::kRows;
    state.attr = 0x07;
    pc::MaybePresent();
}

}  // namespace console
