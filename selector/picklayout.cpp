// Layout and bar movement of the pick list.
#include "selector/picklayout.h"

#include <algorithm>

#include "selector/pickkeys.h"

namespace selector {

namespace {

uint16_t U16(long value) {
    return uint16_t(value);
}

void UpWithWrap(const PickGeometry& g, PickPosition& p) {
    p.choice = p.choice == 1 ? g.count : U16(p.choice - 1);
    p.row = g.visible;
}

void DownWithWrap(const PickGeometry& g, PickPosition& p) {
    p.choice = p.choice == g.count ? 1 : U16(p.choice + 1);
    p.row = 1;
}

}  // namespace

bool MakePickGeometry(uint16_t count, uint16_t columns, int innerWidth, int innerRows, PickGeometry& g) {
    g = PickGeometry();
    if (count == 0 || columns == 0 || innerWidth < 1 || innerRows < 1) return false;
    g.count = count;
    g.columns = columns;
    g.innerWidth = U16(std::min(innerWidth, 0xFFFF));
    g.innerRows = U16(std::min(innerRows, 0xFFFF));
    g.width = U16(g.innerWidth / columns);
    if (g.width == 0) return false;
    // Rounded up, and in long because the sum can pass 65535: 10 items in 3 columns give 12 / 3 =
    // 4 rows, the last column holding 2 items.
    g.rows = U16((long(count) + columns - 1) / columns);
    g.rows = std::min(g.rows, count);
    g.visible = std::min(g.innerRows, g.rows);
    g.wrap = g.visible == g.rows;
    return true;
}

uint16_t RowInColumn(const PickGeometry& g, uint16_t item) {
    return U16((item - 1) % g.rows + 1);
}

// Moves may leave the row at 0, past V or wrapped to 65535. Capping it by k and V and raising it
// to 1 brings F out between 1 and R - V + 1. Run this before F is used, since MovePick and JumpTo
// set choice and row but not F.
void BringIntoRange(const PickGeometry& g, PickPosition& p) {
    uint16_t k = RowInColumn(g, p.choice);
    p.row = std::min({p.row, k, g.visible});
    uint16_t below = U16(g.rows - k);
    // Keeps blank rows from showing under the last one: with R = 10, V = 4, k = 9 and row 1, one
    // row lies below, so the row becomes 3 and F 7.
    if (below < g.visible) p.row = std::max(p.row, U16(g.visible - below));
    p.row = std::max<uint16_t>(p.row, 1);
    p.first = U16(k - p.row + 1);
}

void MovePick(const PickGeometry& g, PickPosition& p, uint8_t command, bool wrap) {
    const uint16_t k = RowInColumn(g, p.choice);
    const uint16_t R = g.rows, V = g.visible, count = g.count;
    switch (command) {
        case kPickUp:
            if (k != 1) {
                p.choice = U16(p.choice - 1);
                // From row 1 this gives 0, which BringIntoRange turns back into 1, so F drops by
                // one and the list scrolls.
                p.row = U16(p.row - 1);
            } else if (wrap) {
                UpWithWrap(g, p);
            }
            break;
        case kPickDown:
            if (k != R && p.choice < count) {
                p.choice = U16(p.choice + 1);
                p.row = U16(p.row + 1);
            } else if (wrap) {
                DownWithWrap(g, p);
            } else if (p.choice == count) {
                p.row = U16(p.row - 1);  // the view moves on while other columns have rows below
            }
            break;
        case kPickPageUp: {
            uint16_t d = std::min(U16(k - 1), V);
            if (d > 0) {
                p.choice = U16(p.choice - d);
                p.row = p.row > d ? U16(p.row - d) : 1;
            } else if (wrap) {
                UpWithWrap(g, p);
            }
            break;
        }
        case kPickPageDown: {
            uint16_t d = std::min(U16(R - k), V);
            if (d > 0) {
                if (long(p.choice) + d > count) {
                    p.choice = count;
                    p.row = 1;
                } else {
                    p.choice = U16(p.choice + d);
                    p.row = U16(p.row + d);
                }
            } else if (wrap) {
                DownWithWrap(g, p);
            }
            break;
        }
        case kPickLeft: {
            long choice = p.choice;
            if (choice > R) {
                choice -= R;
            } else if (choice > 1) {
                // From the first column Left goes to the row above in the last one. With 10 items
                // and R = 4, item 3 becomes 2 + 8 = 10; item 4 becomes 11, which does not exist,
                // so the loop below steps back a column to 7.
                choice = choice - 1 + long(g.columns - 1) * R;
                p.row = U16(p.row - 1);
            } else if (wrap) {
                choice = long(g.columns) * R;
            }
            while (choice > count) choice -= R;
            p.choice = U16(choice);
            break;
        }
        case kPickRight:
            // R is at most count, so the difference is not negative. An item without a right
            // neighbour goes on to the next row of the first column: with 10 items and R = 4, item
            // 6 goes to 10 but item 7 to 4.
            if (p.choice <= count - R) {
                p.choice = U16(p.choice + R);
            } else if (k != R) {
                p.choice = U16(k + 1);
                p.row = U16(p.row + 1);
            } else if (wrap) {
                p.choice = 1;
            }
            break;
        case kPickHome:
            p.choice = 1;
            break;
        case kPickEnd:
            p.choice = count;
            // From this lowest guess BringIntoRange raises the row just as far as needed, so the
            // last page shows.
            p.row = 1;
            break;
        default:
            break;
    }
}

int SliderRow(const PickGeometry& g, uint16_t k, int innerTop, int innerBottom) {
    if (g.rows < 2) return innerTop;
    return innerTop + int(long(innerBottom - innerTop) * (k - 1) / (g.rows - 1));
}

void JumpTo(const PickGeometry& g, PickPosition& p, int y, int innerTop, int innerBottom) {
    uint16_t base = U16(p.choice - RowInColumn(g, p.choice));
    // The window of the selector always has two inner rows or more when the bar shows; a single
    // one jumps to the top.
    long span = std::max(innerBottom - innerTop, 1);
    // The inverse of SliderRow, but both divisions round down, so the loops below correct k. For
    // 15 rows on screen rows 1 to 10 and y = 4 this gives 5, whose slider row is 3; the first loop
    // goes on to 6, which gives 4.
    long k = long(y - innerTop) * (g.rows - 1) / span + 1;
    k = std::clamp<long>(k, 1, g.rows);
    while (k < g.rows && SliderRow(g, U16(k), innerTop, innerBottom) < y) ++k;
    while (k > 1 && SliderRow(g, U16(k), innerTop, innerBottom) > y) --k;
    p.choice = U16(std::min<long>(base + k, g.count));
    p.row = 1;
}

PickClick ClickItem(const PickGeometry& g, PickPosition& p, int x, int y) {
    if (x < 1 || y < 1 || x > g.innerWidth || y > g.visible) return PickClick::Ignored;
    if ((x - 1) % g.width == g.width - 1) return PickClick::Ignored;  // the blank between columns
    // F must be current here. Cells left over to the right of the last column give an item past
    // count, which the next test refuses.
    long item = long((x - 1) / g.width) * g.rows + p.first + y - 1;
    if (item > g.count) return PickClick::Ignored;
    if (item == p.choice) return PickClick::Selected;
    uint16_t from = RowInColumn(g, p.choice), to = RowInColumn(g, U16(item));
    // The row shifts by as much as the item does within its column, so F stays the same and the
    // page need not be redrawn.
    p.row = U16(p.row + to - from);
    p.choice = U16(item);
    return PickClick::Moved;
}

}  // namespace selector
