#include "generator/generator.h"

#include "console/console.h"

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
    SetTextRegion(1, 1, 80, 25);
    ClearRegion();
    // A table error ends the run before the disks are searched; nothing is written.
    if (!ReadTable() || !ResolveLinks()) return kExitTableFailed;
    SearchDrives();
    AddDesktopItems();
    SetTextRegion(1, 1, 80, 25);
    DropAndFoldLinks();
    SplitLongMenus();
    return WriteMenuFiles();
}
