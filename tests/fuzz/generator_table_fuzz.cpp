// The generator table reader on any bytes as TAVGEN.TBL: it reads into its lists or stops at a
// line, and the lists keep their limits.
#include <cstddef>
#include <cstdint>

#include "console/console.h"
#include "generator/generator.h"
#include "tests/fuzz/fuzz_drive.h"

using namespace console;
using namespace generator;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::DriveRoot();
    static bool consoleReady = [] {
        InitConsole();
        return true;
    }();
    (void)consoleReady;
    fuzz::PutFile("TAVGEN.TBL", data, size);
    if (ReadTable() && ResolveLinks()) DropAndFoldLinks();
    for (const GenMenu& menu : GenMenus()) {
        fuzz::Require(menu.name.Length() <= 8 && menu.title.Length() <= 80);
        fuzz::Require(menu.count >= 0 && size_t(menu.count) <= menu.items.size());
        for (const GenItem& item : menu.items) {
            fuzz::Require(item.kind == 'L' || item.kind == 'C' || item.kind == ' ');
            fuzz::Require(item.target < long(GenMenus().size()));
        }
    }
    return 0;
}
