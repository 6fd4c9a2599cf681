// The menu reader on any bytes as TAVREN.TMU: the menu table stays in its bounds, every entry's
// line and hot letter follow the rules, whatever the file holds.
#include <cstddef>
#include <cstdint>

#include "console/console.h"
#include "shell/menus.h"
#include "tests/fuzz/fuzz_drive.h"

using namespace console;
using namespace shell;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::DriveRoot();
    static bool consoleReady = [] {
        InitConsole();
        return true;
    }();
    (void)consoleReady;
    fuzz::PutFile("TAVREN.TMU", data, size);
    ResetMenuStack();
    LoadMenu(1);
    const MenuTable& menu = Menu();
    fuzz::Require(menu.count >= 1 && menu.count <= kMaxEntries);
    fuzz::Require(menu.longestTitle >= 0 && menu.longestTitle <= 255);
    for (int i = 1; i <= menu.count; ++i) {
        const MenuEntry& e = menu.entry[i];
        fuzz::Require(e.line.Length() <= 255);
        fuzz::Require(e.hotPosition <= e.line.Length());
    }
    fuzz::Require(Stack().title[1].Length() <= 80);
    return 0;
}
