// TAVGEN: reads the generator table, searches drives C: to F: for the programs it names, drops and
// folds links whose menus ended up with too little, and writes one menu file per menu left.
#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <string>
#include <string_view>
#include <vector>

#include "common/shortstr.h"
#include "common/textcode.h"

namespace generator {

struct GenItem {
    char kind = 'C';  // 'L' link, 'C' program, ' ' a dropped link, 'D' a desktop application
    common::ShortString<12> fileToFind;  // program items, upper case
    common::String80 title;
    common::ShortString<8> command;   // "TAVREN" for links
    common::String80 directory;       // empty until the program is found
    common::String80 parameters;      // for links the linked menu's file name
    common::ShortString<8> linkName;  // links only, upper case
    int target = -1;                  // links: index of the linked menu
    long line = 0;                    // the table line of a LINK record
    // A desktop application: the whole item line as it is written (its command may be a path and
    // its sixth field is written); title and directory hold its fields 1 and 2 besides.
    common::String255 itemLine;
};

struct GenMenu {
    common::String80 title;
    common::ShortString<8> name;  // upper case; the file is name + ".TMU"
    std::vector<GenItem> items;
    long count = 0;                         // items that will be written
    std::vector<common::String80> desktop;  // the categories of its DESKTOP records
};

// How the table's text is written (ASCII, UTF-8 or code page 437); the menus written take it.
textcode::Encoding TableEncoding();

// Writes a line at the cursor that holds text of the table or of the menus (their encoding).
void WriteTableLine(std::string_view line);

// The lists, in table order; they live until the next run.
std::deque<GenMenu>& GenMenus();

// The steps of one run. ReadTable and ResolveLinks write their error line and give false when
// the run must end.
[[nodiscard]] bool ReadTable();
[[nodiscard]] bool ReadTableFromBytes(const void* bytes, size_t size);  // the same for a table in memory
[[nodiscard]] bool ResolveLinks();
void SearchDrives();  // C:\, D:\, E:\, F:\, each fully before the next
// The desktop's applications into the menus with DESKTOP records, after their items, sorted by
// name; a program a found CMD item offers already is left out.
void AddDesktopItems();
// A menu of more than ten items to write keeps its first ones and goes on in continuation menus
// ("More ..."), so that the shell, which shows ten, shows everything found.
void SplitLongMenus();
void DropAndFoldLinks();
// Writes every menu that has items, each file whole or not at all, and keeps each menu file it
// replaces as NAME.BAK. Every file is checked before the first is written; a failure is reported
// by a "TAVGEN: " line and leaves every file as it was. Gives 0, or the exit code of the failure
// (the DOS error, 101 for a full disk or a failed write).
[[nodiscard]] int WriteMenuFiles();

// Exit codes besides 0 and those of WriteMenuFiles and the run-time error stop: a failure is
// never reported as success.
constexpr int kExitTableFailed = 1;  // TAVGEN.TBL could not be opened or has an error
constexpr int kExitUsage = 2;        // an argument it does not take

// The whole program after start-up: clear screen to last file. Gives the exit code: 0 when it ran
// to its end; kExitTableFailed after a table's error line; the code of WriteMenuFiles when the
// menus could not be written.
int RunGenerator();

// What the command line asks for. A run takes no arguments; otherwise the text to write to
// standard output (--help, --version) or standard error (a usage line), and the exit code.
struct GeneratorCall {
    bool run = true;
    int code = 0;
    std::string out, error;
};
GeneratorCall ReadGeneratorArguments(int argc, const char* const* argv);
}  // namespace generator
