// Menus of more than ten items. The shell shows ten items of a menu, so a longer one keeps its
// first items and ends in links ("More ...") to continuation menus of ten items each, one level
// deeper: with m of its ten places taken by links a menu holds 10 - m + 10 m items, and m is the
// fewest that hold them all. The continuation menus are named after the menu (TOOLS2, TOOLS3 ...,
// a name no menu of the table has) and titled after it ("Tools (2)").
#include <string>
#include <unordered_set>
#include <vector>

#include "generator/generator.h"

namespace generator {

namespace {

constexpr size_t kMenuItems = 10;

bool Written(const GenItem& item) {
    return item.kind != ' ' && (item.kind == 'L' || !item.directory.Empty());
}

std::string FreeName(const std::string& base, int& next, std::unordered_set<std::string>& taken) {
    for (;; ++next) {
        std::string digits = std::to_string(next);
        std::string name = base.substr(0, 8 - digits.size()) + digits;
        if (taken.insert(name).second) return name;
    }
}

}  // namespace

void SplitLongMenus() {
    std::deque<GenMenu>& menus = GenMenus();
    std::unordered_set<std::string> taken;
    for (const GenMenu& menu : menus) taken.insert(menu.name.Str());
    size_t tableMenus = menus.size();
    for (size_t m = 0; m < tableMenus; ++m) {
        std::vector<GenItem> written;
        for (const GenItem& item : menus[m].items)
            if (Written(item)) written.push_back(item);
        if (menus[m].count == 0 || written.size() <= kMenuItems) continue;
        size_t n = written.size();
        size_t pages = (n - kMenuItems + kMenuItems - 2) / (kMenuItems - 1);  // ceil((n - 10) / 9)
        size_t direct = kMenuItems - pages;
        std::vector<GenItem> kept(written.begin(), written.begin() + long(direct));
        int next = 2;
        for (size_t page = 0; page < pages; ++page) {
            size_t from = direct + page * kMenuItems;
            size_t to = std::min(n, from + kMenuItems);
            GenMenu& more = menus.emplace_back();  // a deque: menus[m] stays where it is
            std::string number = std::to_string(page + 2);
            more.name = FreeName(menus[m].name.Str(), next, taken);
            more.title = menus[m].title.Str() + " (" + number + ")";
            more.items.assign(written.begin() + long(from), written.begin() + long(to));
            more.count = long(more.items.size());
            GenItem& link = kept.emplace_back();
            link.kind = 'L';
            link.title = pages == 1 ? "More ..." : "More ... (" + number + ")";
            link.command = "TAVREN";
            link.linkName = more.name;
            link.parameters = more.name.Str() + ".TMU";
            link.target = int(menus.size() - 1);
        }
        menus[m].items = std::move(kept);
        menus[m].count = long(kMenuItems);
    }
}

}  // namespace generator
