/*
 * Keeps the menu in front and the levels beneath it in one module-wide state. A level's file name
 * leads to a MenuView, which TakeMenu turns into entries, hot letters and an added exit entry.
 * Opening a sub-menu only saves the current table and names the next file, so the caller must
 * still have it loaded; going back copies the saved table and reads nothing.
 */
#include "shell/menus.h"

#include "common/fields.h"
#include "common/menuview.h"
#include "console/console.h"

namespace shell {

namespace {

struct MenusState {
    MenuTable menu;
    MenuStack stack;
};
// Slot 0 has a title but no file; it is there so that the root menu's exit entry reads "exit to
// Dos".
MenusState Initial() {
    MenusState s;
    s.stack.title[0] = "Dos";
    s.stack.fileName[1] = "TAVREN.TMU";
    return s;
}
MenusState state = Initial();

bool ValidLevel(int level) {
    return level >= 1 && level <= kMaxLevel;
}

}  // namespace

MenuTable& Menu() {
    return state.menu;
}
MenuStack& Stack() {
    return state.stack;
}

// Each level moves the window 5 columns right and 2 rows down: level 1 is 4,4 to 40,18 and level 2
// is 9,6 to 45,20.
MenuCorners MenuWindowCorners(int level) {
    int shift = level - 1;
    return MenuCorners{4 + 5 * shift, 4 + 2 * shift, 40 + 5 * shift, 18 + 2 * shift};
}

// Assigns into the same object, so references already taken from Menu() and Stack() stay valid.
void ResetMenuStack() {
    state = Initial();
}

// Call in ascending entry order, since only lower entries count as taken. After "Edit" holds E,
// "Exec" passes over E, X and E and gets C at position 4.
void ChooseHotLetter(int entry, std::string_view title) {
    if (entry < 1 || entry > kMaxEntries) return;
    MenuTable& m = state.menu;
    MenuEntry& e = m.entry[entry];
    if (entry == 1) {
        if (title.empty()) {
            e.hotPosition = 0;
            return;
        }
        e.hotLetter = common::UpperAscii(title[0]);
        e.hotPosition = 1;
        return;
    }
    // The position is stored in a uint8_t, so i + 1 may not pass 255.
    size_t limit = title.size() < 255 ? title.size() : 255;
    for (size_t i = 0; i < limit; ++i) {
        char c = common::UpperAscii(title[i]);
        // X is kept for the exit entry.
        if (c == 'X') continue;
        bool taken = false;
        for (int k = 1; k < entry && !taken; ++k) taken = m.entry[k].hotLetter == c;
        if (!taken) {
            e.hotLetter = c;
            e.hotPosition = uint8_t(i + 1);
            return;
        }
    }
    e.hotPosition = 0;
}

namespace {

// Load menu from what the file shows (nothing when it could not be opened).
void TakeMenu(int displayLevel, const common::MenuView& view) {
    MenuTable& m = state.menu;
    // An entry that finds no free letter keeps its old one, so the previous menu's letters must go
    // first.
    for (int i = 1; i <= kMaxEntries; ++i) m.entry[i] = MenuEntry();
    m.longestTitle = 0;
    m.bar = 1;

    int items = view.count;
    for (int i = 1; i <= items; ++i) {
        m.entry[i].line = view.item[i];
        common::String255 itemTitle = common::GetField(view.item[i], 1);
        if (int(itemTitle.Length()) > m.longestTitle) m.longestTitle = int(itemTitle.Length());
        ChooseHotLetter(i, itemTitle);
    }
    state.stack.title[displayLevel] = view.title;

    MenuEntry& exitEntry = m.entry[items + 1];
    exitEntry.line = "exit to ";
    exitEntry.line.Append(state.stack.title[displayLevel - 1]);
    exitEntry.hotLetter = 'X';
    exitEntry.hotPosition = 2;
    // With no items the count is 1, and the exit entry still gives a way out.
    m.count = items + 1;
}

}  // namespace

void LoadMenu(int displayLevel) {
    if (!ValidLevel(displayLevel)) return;
    common::MenuView view;
    common::LoadMenuView(state.stack.fileName[displayLevel].CStr(), view);
    TakeMenu(displayLevel, view);
}

void LoadMenuFromBytes(int displayLevel, const void* bytes, size_t size) {
    if (!ValidLevel(displayLevel)) return;
    common::MenuView view;
    common::MenuViewOfBytes(std::string_view(static_cast<const char*>(bytes), bytes ? size : 0), view);
    TakeMenu(displayLevel, view);
}

common::MenuView ShownMenu() {
    common::MenuView view;
    const MenuTable& m = state.menu;
    view.title = state.stack.title[state.stack.level];
    // Entry m.count is the exit entry, so the loop stops before it.
    for (int i = 1; i < m.count && i <= common::kMenuItems; ++i) view.item[++view.count] = m.entry[i].line;
    return view;
}

void OpenSubMenu(int item) {
    MenuStack& s = state.stack;
    if (s.level >= kMaxLevel || s.level < 1) return;
    if (item < 1 || item >= state.menu.count) return;  // only an item line names a sub-menu
    s.saved[s.level] = state.menu;
    common::String255 name = common::GetField(state.menu.entry[item].line, 4);
    ++s.level;
    s.fileName[s.level] = name;
}

void GoBack() {
    MenuStack& s = state.stack;
    if (s.level < 1) return;
    // From level 1 this reaches 0, which ends the main loop; there is no saved table to restore
    // then.
    --s.level;
    if (s.level == 0) return;
    state.menu = s.saved[s.level];
    s.displayLevel = s.level;
    MenuCorners c = MenuWindowCorners(s.level);
    console::SetTextRegion(c.left + 1, c.top + 1, c.right, c.bottom);
}

common::String80 ItemTitle(int entry) {
    const MenuTable& m = state.menu;
    if (entry < 1 || entry > m.count) return common::String80();
    if (entry == m.count) return common::String80(m.entry[entry].line);
    return common::String80(common::GetField(m.entry[entry].line, 1));
}

}  // namespace shell
