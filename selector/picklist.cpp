// The pick list's window, drawing and command loop. Only what changed is drawn: the whole page
// when the first visible row changes, otherwise the old and the new bar cells, the slider and
// the search text.
#include "selector/picklist.h"

#include <algorithm>

#include "common/fields.h"
#include "selector/pickkeys.h"
#include "selector/picklayout.h"
#include "toolkit/keys.h"
#include "toolkit/mouse.h"
#include "toolkit/screen.h"
#include "toolkit/window.h"

namespace selector {

namespace {

constexpr uint8_t kVertical = 0xB3, kHorizontal = 0xCD, kSlider = 0xB2;
constexpr uint8_t kArrowUp = 0x18, kArrowDown = 0x19;
constexpr size_t kSearchMax = 16;
constexpr uint8_t kHelpCode = 1;

struct Settings {
    uint16_t columns = 1;
    PickHelp help = nullptr;
    bool mouse = false;
    bool search = false;
    // Raised by the item-text function while it makes an item. Code that calls that function must
    // clear the flag before the next call, or the colour passes to another item.
    bool alternate = false;
    common::String80 note;
    PickItemText barNote = nullptr;
    PickLookUp lookUp = nullptr;
    common::ShortString<kSearchMax> startSearch;
};

struct ModuleState {
    Settings settings;
    // Kept outside Settings, so that restoring the settings when a list closes does not take it
    // back.
    uint8_t lastCommand = kPickNone;
};
ModuleState state;

// Everything one open list works with.
struct List {
    PickItemText itemText;
    PickGeometry g;
    PickPosition p;
    int left, top, right, bottom;
    int innerLeft, innerTop, innerRight, innerBottom;
    bool framed;
    bool scrollBar = false;
    // Cells kept free in the bottom frame line for the more indicator, which is not drawn while
    // the scroll bar shows; 0 for none.
    int moreWidth = 0;
    uint8_t attr[6];
    common::ShortString<kSearchMax> search;
    bool matched = false;  // the last command was a Character that found an item
    // What the screen shows now.
    uint16_t drawnFirst = 0;  // 0: no page drawn yet
    uint16_t drawnChoice = 0, drawnRow = 0;
    int drawnSlider = -1;
    common::ShortString<kSearchMax> drawnSearch;
    bool searchDrawn = false;
    uint16_t noteChoice = 0;   // the item the bar note was drawn for
    bool lookUpFound = false;  // the caller found the search text beyond the list
};

constexpr int kSearchArea = kSearchMax + 2;  // a blank, the search text and a blank

// The note of a cut list at the right of the top frame line, clear of the centred title.
void DrawNote(const List& l, std::string_view title) {
    const std::string_view note = state.settings.note.View();
    if (note.empty()) return;
    // The column just after the title. With inner columns 2 to 39 and a title of 10 characters it
    // is 2 + 14 + 10 = 26, so a note may start at 27 and one frame cell stays between them.
    int titleEnd = l.innerLeft + (l.g.innerWidth - int(std::min<size_t>(title.size(), l.g.innerWidth))) / 2 +
                   int(title.size());
    int x = l.innerRight - int(note.size()) + 1;
    if (x <= titleEnd) return;  // no room beside the title
    tk::WriteText(x, l.top, note, l.attr[2]);
}

// The bar note in the bottom frame line, between the search text and the more indicator.
void DrawBarNote(List& l) {
    // The caller's function is asked again just when the bar has changed items; noteChoice starts
    // at 0, which is no item, so the first draw passes.
    if (!state.settings.barNote || !l.framed || l.noteChoice == l.p.choice) return;
    l.noteChoice = l.p.choice;
    int from = l.innerLeft + kSearchArea;
    int to = l.innerRight - (l.moreWidth > 0 && !l.scrollBar ? l.moreWidth + 1 : 1);
    int room = to - from + 1;
    if (room < 4) return;
    // The frame line is put back first, because the new note may be shorter or empty.
    tk::WriteRepeat(from, l.bottom, kHorizontal, room, l.attr[1]);
    common::String80 note = state.settings.barNote(l.p.choice);
    state.settings.alternate = false;
    if (note.Empty()) return;
    std::string text = " " + note.Str() + " ";
    if (int(text.size()) > room) text = text.substr(0, size_t(room - 2)) + "~ ";
    tk::WriteText(from, l.bottom, text, l.attr[2]);
}

void DrawItem(List& l, uint16_t item, uint16_t row, bool bar) {
    const int x = l.innerLeft + l.g.width * ((item - 1) / l.g.rows);
    const int y = l.innerTop + row - 1;
    common::String80 text = l.itemText(item);
    // Read after the item-text call, which is what raises it, and cleared at once for the next
    // item.
    bool alternate = state.settings.alternate;
    state.settings.alternate = false;
    uint8_t attr = bar ? (alternate ? l.attr[5] : l.attr[3]) : (alternate ? l.attr[4] : l.attr[0]);
    char cells[256];
    size_t width = std::min<size_t>(l.g.width, sizeof cells);
    std::fill(cells, cells + width, ' ');
    std::copy_n(text.CStr(), std::min(text.Length(), width), cells);
    tk::WriteText(x, y, std::string_view(cells, width), attr);
}

// Needs moreWidth above 0, since the length passed is moreWidth - 1: 13 characters when wide, or
// the first 4, the arrows between blanks, when narrow.
void DrawMore(const List& l) {
    char text[14] = {' ', ' ', ' ', ' ', 'f', 'o', 'r', ' ', 'm', 'o', 'r', 'e', ' ', 0};
    if (l.p.first > 1) text[1] = char(kArrowUp);
    // Rows lie below while F + V is at most R: with R = 10 and V = 4, F = 6 shows rows 6 to 9 and
    // the arrow, F = 7 no arrow.
    if (long(l.p.first) + l.g.visible <= l.g.rows) text[2] = char(kArrowDown);
    int x = l.innerLeft + l.g.innerWidth - l.moreWidth - 1;
    tk::WriteText(x, l.bottom, std::string_view(text, size_t(l.moreWidth - 1)), l.attr[1]);
}

void DrawPage(List& l) {
    for (uint16_t c = 1; c <= l.g.columns; ++c) {
        for (uint16_t r = 1; r <= l.g.visible; ++r) {
            long item = long(c - 1) * l.g.rows + l.p.first + r - 1;
            if (item == l.p.choice) continue;  // the bar goes there next
            if (item > l.g.count) {
                tk::WriteRepeat(l.innerLeft + (c - 1) * l.g.width, l.innerTop + r - 1, ' ', l.g.width,
                                l.attr[0]);
            } else {
                DrawItem(l, uint16_t(item), r, false);
            }
        }
    }
    if (l.moreWidth > 0 && !l.scrollBar) DrawMore(l);
}

void DrawSlider(List& l) {
    int row = SliderRow(l.g, RowInColumn(l.g, l.p.choice), l.innerTop, l.innerBottom);
    if (row == l.drawnSlider) return;
    if (l.drawnSlider >= 0) tk::WriteRepeat(l.right, l.drawnSlider, kVertical, 1, l.attr[1]);
    tk::WriteRepeat(l.right, row, kSlider, 1, l.attr[1]);
    l.drawnSlider = row;
}

void DrawSearch(List& l) {
    int limit = std::min<int>(int(kSearchMax), l.g.innerWidth - l.moreWidth - 1);
    if (l.searchDrawn && l.drawnSearch == l.search) return;
    l.drawnSearch = l.search;
    l.searchDrawn = true;
    if (limit <= 0) return;
    if (l.search.Empty()) {
        tk::WriteRepeat(l.innerLeft, l.bottom, kHorizontal, limit, l.attr[1]);
        return;
    }
    common::String80 text = " ";
    text += l.search.View();
    text += " ";
    tk::WriteText(l.innerLeft, l.bottom, text.View().substr(0, size_t(limit)), l.attr[2]);
}

// The row and F are settled first, as the rest compares them with what the screen shows.
// drawnFirst starts at 0, which F cannot be, so the first call draws the whole page. While F is
// unchanged, redrawing the old bar cell in its plain colours is enough. The bar comes after
// either, since DrawPage leaves its cell out.
void Draw(List& l) {
    BringIntoRange(l.g, l.p);
    if (l.scrollBar) DrawSlider(l);
    if (l.p.first != l.drawnFirst) {
        DrawPage(l);
    } else if (l.p.choice != l.drawnChoice || l.p.row != l.drawnRow) {
        DrawItem(l, l.drawnChoice, l.drawnRow, false);
    }
    DrawItem(l, l.p.choice, l.p.row, true);
    tk::PutCursor(l.innerLeft + l.g.width * ((l.p.choice - 1) / l.g.rows), l.innerTop + l.p.row - 1);
    l.drawnFirst = l.p.first;
    l.drawnChoice = l.p.choice;
    l.drawnRow = l.p.row;
    // Must come before DrawSearch, so that a command other than a successful search also clears
    // the text on the screen.
    if (!l.matched) l.search = "";
    if (state.settings.search && l.framed) DrawSearch(l);
    DrawBarNote(l);
}

// Looks for the first match from the item under the bar on, passing from the last item to 1: with
// 5 items and the bar on 4, the order is 4, 5, 1, 2, 3. Starting at the bar keeps it in place
// while the longer text still matches. Without a match the bar stays and the look-up function, if
// set, is asked. A 17th character is dropped and the same 16 are searched again.
void Search(List& l, uint8_t ch) {
    l.matched = false;
    if (l.search.Length() < kSearchMax) l.search += char(common::UpperCp437(ch));
    uint16_t item = l.p.choice;
    do {
        if (PickTextMatches(l.itemText(item).View(), l.search.View())) {
            // Shifting the row with the item keeps F for a match in view in the same column;
            // otherwise BringIntoRange corrects the row, even one that wrapped below 0.
            l.p.row = uint16_t(l.p.row + item - l.p.choice);
            l.p.choice = item;
            l.matched = true;
            break;
        }
        item = item == l.g.count ? 1 : uint16_t(item + 1);
    } while (item != l.p.choice);
    // The item texts compared may have raised the flag, though nothing was drawn with it.
    state.settings.alternate = false;
    if (!l.matched && state.settings.lookUp && state.settings.lookUp(l.search.View())) l.lookUpFound = true;
}

// A left click; true when it picks the item under the bar.
bool Click(List& l) {
    int x = 0, y = 0;
    tk::LastButtonCell(x, y);
    // Tested before the inner area, because the bar lies on the right frame column, outside it.
    if (l.scrollBar && x == l.right) {
        if (y == l.top) {
            MovePick(l.g, l.p, kPickUp, false);
        } else if (y == l.bottom) {
            MovePick(l.g, l.p, kPickDown, false);
        } else if (y >= l.innerTop && y <= l.innerBottom) {
            JumpTo(l.g, l.p, y, l.innerTop, l.innerBottom);
        }
        return false;
    }
    if (x < l.innerLeft || x > l.innerRight || y < l.innerTop || y > l.innerBottom) return false;
    return ClickItem(l.g, l.p, x - l.innerLeft + 1, y - l.innerTop + 1) == PickClick::Selected;
}

}  // namespace

void SetPickColumns(uint16_t columns) {
    state.settings.columns = columns;
}

uint16_t PickColumns() {
    return state.settings.columns;
}

void SetPickHelp(PickHelp help) {
    state.settings.help = help;
}

void EnablePickMouse() {
    if (!tk::MousePresent()) return;
    SetKeySource(KeySource::KeyboardAndMouse);
    state.settings.mouse = true;
}

bool PickMouse() {
    return state.settings.mouse;
}

void SetPickSearch(bool on) {
    state.settings.search = on;
}

void RaisePickAlternate() {
    state.settings.alternate = true;
}

void SetPickNote(std::string_view note) {
    state.settings.note = note;
}

void SetPickBarNote(PickItemText barNote) {
    state.settings.barNote = barNote;
}

void SetPickLookUp(PickLookUp lookUp) {
    state.settings.lookUp = lookUp;
}

void SetPickStartSearch(std::string_view upperSearch) {
    state.settings.startSearch = upperSearch;
}

uint8_t LastPickCommand() {
    return state.lastCommand;
}

void ResetPickSettings() {
    state = ModuleState();
    SetKeySource(KeySource::Keyboard);
}

bool PickTextMatches(std::string_view text, std::string_view upperSearch) {
    // The bytes are tested unsigned, since as negative chars the codes from 80h up would be
    // skipped like blanks.
    size_t start = 0;
    while (start < text.size() && uint8_t(text[start]) <= 0x20) ++start;
    // This also keeps the loop below inside the text. An empty search text matches whatever the
    // text is.
    if (text.size() - start < upperSearch.size()) return false;
    for (size_t i = 0; i < upperSearch.size(); ++i)
        if (common::UpperCp437(uint8_t(text[start + i])) != uint8_t(upperSearch[i])) return false;
    return true;
}

bool PickList(PickItemText itemText, uint16_t count, int left, int top, int right, int bottom, bool framed,
              const PickColours& colours, std::string_view title, uint16_t& choice) {
    if (count == 0 || !itemText) return false;
    // Put back on the way out, so changes that callbacks make to the settings last no longer than
    // this list.
    const Settings saved = state.settings;
    List l;
    l.itemText = itemText;
    l.framed = framed;
    const int edge = framed ? 1 : 0;
    if (!MakePickGeometry(count, saved.columns, right - left + 1 - 2 * edge, bottom - top + 1 - 2 * edge,
                          l.g))
        return false;
    // The height follows the rows shown: top 5 and 6 visible rows in a frame give 5 + 6 - 1 + 2 =
    // 12.
    bottom = top + l.g.visible - 1 + 2 * edge;
    l.left = left, l.top = top, l.right = right, l.bottom = bottom;
    l.innerLeft = left + edge, l.innerTop = top + edge;
    l.innerRight = right - edge, l.innerBottom = bottom - edge;
    if (!tk::OpenWindow(left, top, right, bottom, framed, {colours[0], colours[1], colours[2]}, title))
        return false;
    for (int i = 0; i < 6; ++i) l.attr[i] = i < 3 ? tk::WindowAttr(colours[size_t(i)]) : colours[size_t(i)];
    if (framed) DrawNote(l, title);
    // A list opened after a look-up goes on with the search text typed so far.
    if (!saved.startSearch.Empty() && saved.search) {
        l.search = saved.startSearch;
        // Without this the first Draw would clear the text just taken over.
        l.matched = true;
    }
    // Cleared already here, so that a list opened by a callback of this one does not start with
    // the text.
    state.settings.startSearch = "";

    l.p.choice = choice >= 1 && choice <= count ? choice : 1;
    // A guess that BringIntoRange cuts to fit: in one column of 20 items with 10 visible, item 3
    // shows on row 3 with F = 1, item 15 on row 10 with F = 6.
    l.p.row = l.p.choice;

    const tk::CursorState cursor = tk::SaveCursor();
    tk::HideCursor();
    const bool breakCheck = tk::BreakCheck();
    tk::SetBreakCheck(false);

    const bool mouse = saved.mouse && tk::MousePresent();
    tk::MouseBox oldBox;
    bool twoButtons = false, pointerShown = false;
    if (mouse) {
        int col = 1, row = 1;
        tk::MouseWhere(col, row);
        oldBox = tk::MouseConfinement();
        twoButtons = tk::TwoButtonDetection();
        tk::SetTwoButtonDetection(true);
        pointerShown = tk::MouseVisible();
        tk::HideMouse();
        l.scrollBar = framed && l.g.rows > l.g.visible;
        tk::MouseBox box{l.innerLeft, l.innerTop, l.innerRight, l.innerBottom};
        if (l.scrollBar) {
            // Widened to take in the right frame column and the top and bottom rows, or the
            // pointer could not reach the bar and its arrows.
            box = tk::MouseBox{l.innerLeft, top, right, bottom};
            tk::WriteRepeat(right, top, kArrowUp, 1, l.attr[1]);
            tk::WriteRepeat(right, bottom, kArrowDown, 1, l.attr[1]);
        }
        tk::ConfineMouse(box);
        if (!box.Holds(col, row)) tk::MoveMouse(l.innerLeft, l.innerTop);
    }
    if (framed && l.g.rows > l.g.visible && l.g.innerWidth > 5) l.moreWidth = l.g.innerWidth > 14 ? 14 : 5;

    uint8_t command = kPickNone;
    for (;;) {
        Draw(l);
        if (mouse) tk::ShowMouse();
        uint16_t key = 0;
        command = ReadPickCommand(key);
        // Stays false for whatever is not a successful search, so the next Draw drops the search
        // text.
        bool matched = false;
        if (command == kPickQuit || command == kPickSelect) break;
        if (command == kPickHelp) {
            if (state.settings.help) {
                state.settings.help(kHelpCode, itemText, l.p.choice);
                tk::HideCursor();  // a help that showed the cursor leaves the list's screen as it was
            }
        } else if (command == kPickCharacter) {
            uint8_t ch = uint8_t(key);
            if (state.settings.search && ch >= 0x20 && ch <= 0x7F) {
                Search(l, ch);
                matched = l.matched;
                if (l.lookUpFound) {
                    // Ends the list without a pick. The caller sees this in LastPickCommand and
                    // can carry the text over to the next list with SetPickStartSearch.
                    command = kPickLookUp;
                    break;
                }
            }
        } else if (command == kPickMouseClick) {
            if (mouse && Click(l)) {
                command = kPickSelect;
                break;
            }
        } else {
            // Wrapping is allowed just when the rows fit the window; kPickNone also ends up here
            // and moves nothing.
            MovePick(l.g, l.p, command, l.g.wrap);
        }
        l.matched = matched;
    }

    if (mouse) tk::HideMouse();
    if (l.moreWidth > 0 && !l.scrollBar)
        tk::WriteRepeat(l.innerLeft + l.g.innerWidth - l.moreWidth - 1, bottom, kHorizontal, l.moreWidth,
                        l.attr[1]);
    if (mouse) {
        // The old box must be back before the pointer is moved: a pointer the list left outside it
        // goes to its centre.
        tk::ConfineMouse(oldBox);
        int col = 1, row = 1;
        tk::MouseWhere(col, row);
        if (!oldBox.Holds(col, row))
            tk::MoveMouse((oldBox.left + oldBox.right) / 2, (oldBox.top + oldBox.bottom) / 2);
        tk::SetTwoButtonDetection(twoButtons);
        if (pointerShown) tk::ShowMouse();
    }
    tk::SetBreakCheck(breakCheck);
    tk::RestoreCursor(cursor);
    state.settings = saved;
    state.settings.startSearch = "";  // used by the list it was set for
    // Set at the end, because a list opened by a callback meanwhile has left its own command here.
    state.lastCommand = command;
    tk::CloseWindow();
    // Set after a quit too, so the caller must ask LastPickCommand whether an item was picked.
    choice = l.p.choice;
    return true;
}

}  // namespace selector
