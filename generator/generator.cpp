#include "generator/generator.h"

#include "console/console.h"

namespace generator {

namespace {

struct GeneratorState {
    std::deque<GenMenu> menus;
};
GeneratorState state;

}  // namespace

std::deque<GenMenu>& GenMenus() {
    return state.menus;
}

int RunGenerator() {
    console::SetTextRegion(1, 1, 80, 25);
    console::ClearRegion();
    // A table error ends the run before the disks are searched; nothing is written.
    if (!ReadTable() || !ResolveLinks()) return kExitTableFailed;
    SearchDrives();
    AddDesktopItems();
    console::SetTextRegion(1, 1, 80, 25);
    DropAndFoldLinks();
    SplitLongMenus();
    return WriteMenuFiles();
}

}  // namespace generator
