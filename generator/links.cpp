// Dropping and folding links after the search.
//
// The rule is a repetition of passes over every link in table order until a pass changes nothing,
// and the result depends on that order (of two links to a one-item menu, the one a pass meets
// first after the menu came down to one item takes it). Repeating the passes costs a pass per
// level of a chain of menus, so here the same passes are followed event by event instead: a link
// is looked at only when something it depends on has changed (its target's count came down to 1
// or 0, or the target's one item became a program), at the place in the passes where a pass would
// meet it next. Every link changes at most once and each change wakes only the links to its menu,
// so the work grows with the table, not with the square of a chain's length.
#include <algorithm>
#include <cstdint>
#include <functional>
#include <vector>

#include "generator/generator.h"

namespace generator {

namespace {

struct Link {
    int menu, item;
};

// A place in the passes: pass number, then the link's place in table order.
struct Visit {
    uint64_t pass;
    size_t link;
    bool operator>(const Visit& other) const {
        return pass != other.pass ? pass > other.pass : link > other.link;
    }
};

struct Folding {
    std::deque<GenMenu>& menus;
    std::vector<Link> links;                  // every link, in table order
    std::vector<std::vector<size_t>> toMenu;  // per menu: the links that open it
    std::vector<long> firstFound;             // per menu: its first item with a program, or -1
    std::vector<Visit> due;                   // a heap, earliest first

    void Due(const Visit& v) {
        due.push_back(v);
        std::push_heap(due.begin(), due.end(), std::greater<Visit>());
    }
    Visit Next() {
        std::pop_heap(due.begin(), due.end(), std::greater<Visit>());
        Visit v = due.back();
        due.pop_back();
        return v;
    }

    explicit Folding(std::deque<GenMenu>& m) : menus(m), toMenu(m.size()), firstFound(m.size(), -1) {
        for (size_t mi = 0; mi < menus.size(); ++mi) {
            std::vector<GenItem>& items = menus[mi].items;
            for (size_t ii = 0; ii < items.size(); ++ii) {
                if (firstFound[mi] < 0 && !items[ii].directory.Empty()) firstFound[mi] = long(ii);
                if (items[ii].kind == 'L' && items[ii].target >= 0) {
                    toMenu[size_t(items[ii].target)].push_back(links.size());
                    links.push_back(Link{int(mi), int(ii)});
                }
            }
        }
        // The first pass meets every link.
        for (size_t l = 0; l < links.size(); ++l) Due(Visit{1, l});
    }

    GenItem& ItemOf(size_t link) { return menus[size_t(links[link].menu)].items[size_t(links[link].item)]; }

    // Menu m changed while a pass stood at link `at`: its links are met later in this pass, or
    // in the next one when the pass has passed them already.
    void Changed(size_t m, const Visit& at) {
        for (size_t l : toMenu[m]) Due(Visit{l > at.link ? at.pass : at.pass + 1, l});
    }

    void Meet(const Visit& at) {
        GenItem& item = ItemOf(at.link);
        if (item.kind != 'L') return;  // changed already
        size_t own = size_t(links[at.link].menu);
        size_t t = size_t(item.target);
        GenMenu& target = menus[t];
        if (target.count == 0) {
            item.kind = ' ';
            --menus[own].count;
            if (menus[own].count <= 1) Changed(own, at);
        } else if (target.count == 1) {
            // When the one item left is itself a link there is no program to take over: the link
            // stays, and the menu it opens is written with its single link. (It is folded after
            // all once that link has folded to a program.)
            if (firstFound[t] < 0) return;
            const GenItem& found = target.items[size_t(firstFound[t])];
            item.title = found.title;
            item.directory = found.directory;
            item.command = found.command;
            item.parameters = found.parameters;
            item.itemLine = found.itemLine;
            item.kind = found.kind;
            target.count = 0;
            Changed(t, at);
            long index = links[at.link].item;
            if (firstFound[own] < 0 || index < firstFound[own]) firstFound[own] = index;
            if (menus[own].count == 1) Changed(own, at);
        }
    }
};

}  // namespace

void DropAndFoldLinks() {
    Folding folding(GenMenus());
    while (!folding.due.empty()) folding.Meet(folding.Next());
}

}  // namespace generator
