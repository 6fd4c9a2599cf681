// Dropping and folding links after the search, in passes until nothing changes.
#include "generator/generator.h"

namespace {

// The first item of a menu that has a program to show.
GenItem* FirstFoundItem(GenMenu& menu) {
    for (GenItem& item : menu.items)
        if (!item.directory.Empty()) return &item;
    return nullptr;
}

}  // namespace

void DropAndFoldLinks() {
    std::deque<GenMenu>& menus = GenMenus();
    bool changed = true;
    while (changed) {
        changed = false;
        for (GenMenu& menu : menus) {
            for (GenItem& item : menu.items) {
                if (item.kind != 'L' || item.target < 0) continue;
                GenMenu& target = menus[size_t(item.target)];
                if (target.count == 0) {
                    item.kind = ' ';
                    --menu.count;
                    changed = true;
                } else if (target.count == 1) {
                    // When the one item left is itself a link there is no program to take over:
                    // the link stays, and the menu it opens is written with its single link.
                    // (A later pass folds it after all when that link has folded to a program.)
                    GenItem* found = FirstFoundItem(target);
                    if (!found) continue;
                    item.title = found->title;
                    item.directory = found->directory;
                    item.command = found->command;
                    item.parameters = found->parameters;
                    item.kind = found->kind;
                    target.count = 0;
                    changed = true;
                }
            }
        }
    }
}
