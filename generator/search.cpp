// The disk search: every directory of drives C: to F:, depth first in the order DOS lists them.
//
// The walk keeps its own stack of pending subdirectories instead of recursing, so no depth of tree
// can exhaust the program's stack; links to directories and pseudo file systems carry the system
// attribute in the DOS view, and only directories whose attribute is exactly 10h are entered, so
// the walk neither loops nor wanders into them.
#include <algorithm>
#include <cstring>
#include <functional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "console/console.h"
#include "dos/dos.h"
#include "generator/generator.h"
#include "program/program.h"

namespace generator {

namespace {

struct Wanted {
    int menu, item;
};

// One directory on the way down: where its subdirectories begin in the names of the walk, the
// next one to enter, and how long its path is. The walk keeps one path and one list of names
// for every level, so that a directory costs no memory of its own.
struct Level {
    size_t firstName, nextName, endName;
    size_t pathLength;
};

// Hashing without making a string of each name a directory lists.
struct NameHash {
    using is_transparent = void;
    size_t operator()(std::string_view s) const { return std::hash<std::string_view>()(s); }
};

struct SearchState {
    // File name -> the program items still looking for it, in table order. A name leaves the
    // index with its first find, since later finds change nothing.
    std::unordered_map<std::string, std::vector<Wanted>, NameHash, std::equal_to<>> wanted;
    // For each first character, the lengths of the names wanted (bit n: length n): most names a
    // directory lists are passed over by this alone.
    uint16_t lengths[256] = {};
    std::string line;                // reused for the progress lines
    std::string file;                // the DOS path of a find
    std::string path, mask;          // of the directory listed now
    std::vector<std::string> names;  // the subdirectories of every level on the way, in DOS order
    std::vector<Level> levels;
};
SearchState state;

void BuildIndex() {
    state.wanted.clear();
    std::fill(std::begin(state.lengths), std::end(state.lengths), uint16_t(0));
    std::deque<GenMenu>& menus = GenMenus();
    for (size_t m = 0; m < menus.size(); ++m) {
        const std::vector<GenItem>& items = menus[m].items;
        for (size_t i = 0; i < items.size(); ++i) {
            if (items[i].kind != 'C' || !items[i].directory.Empty()) continue;
            const auto& name = items[i].fileToFind;
            state.wanted[name.Str()].push_back(Wanted{int(m), int(i)});
            state.lengths[uint8_t(name[0])] |= uint16_t(1u << name.Length());
        }
    }
}

bool IsRoot(const std::string& path) {
    return path.size() == 3;
}

void RecordFind(const char* name, const std::string& path) {
    size_t length = std::strlen(name);  // a DOS name: at most 12
    if (!(state.lengths[uint8_t(name[0])] & (1u << length))) return;
    auto found = state.wanted.find(std::string_view(name, length));
    if (found == state.wanted.end()) return;
    // An item holds 80 characters of directory; a longer one cut short names a directory that is
    // not there. Such a find is passed over, so that a later one of the same name that fits counts.
    if (path.size() > common::String80::MaxLength()) return;
    // Nor is a file of the name that the host cannot run (an empty file, a document with the
    // executable bit): its item would only fail when chosen.
    state.file.assign(path);
    if (!IsRoot(path)) state.file.push_back('\\');
    state.file.append(name);
    if (!pc::HostCanRun(state.file.c_str())) return;
    std::deque<GenMenu>& menus = GenMenus();
    for (const Wanted& w : found->second) {
        GenMenu& menu = menus[size_t(w.menu)];
        GenItem& item = menu.items[size_t(w.item)];
        if (!item.directory.Empty()) continue;
        item.directory = path;
        ++menu.count;
        console::SetTextRegion(1, 1, 80, 23);
        console::GotoXY(1, 23);
        state.line.assign(name);
        state.line.append(" found. = ");
        state.line.append(item.title.View());
        WriteTableLine(state.line);
    }
    state.wanted.erase(found);
}

// Matches the files of one directory and lists its subdirectories. One listing with the file and
// directory bits gives exactly the entries of a file search (21h) followed by those of a
// directory search (10h), at half the cost.
// Lists the directory at state.path: its files are matched, its subdirectories go after the
// names of the levels above.
void ListDirectory() {
    const std::string& path = state.path;
    console::SetTextRegion(1, 24, 80, 25);
    state.line.assign("Searching directory ");
    state.line.append(path);
    state.line.append(35, ' ');
    console::WriteLine(state.line);

    state.mask.assign(path);
    state.mask.append(IsRoot(path) ? "*.*" : "\\*.*");
    pc::SearchRec rec;
    // Names and attributes are all the search uses: no size or time is looked up.
    int result = pc::FindFirstNames(state.mask.c_str(),
                                    pc::kAttrReadOnly | pc::kAttrArchive | pc::kAttrDirectory, rec);
    while (result == pc::kErrNone) {
        if ((rec.attr & pc::kAttrDirectory) == 0) {
            if (!state.wanted.empty()) RecordFind(rec.name, path);
        } else if (rec.attr == pc::kAttrDirectory && rec.name[0] != '.') {
            state.names.emplace_back(rec.name);
        }
        result = pc::FindNext(rec);
    }
}

void SearchTree(const char* root) {
    state.path.assign(root);
    state.names.clear();
    state.levels.clear();
    ListDirectory();
    state.levels.push_back(Level{0, 0, state.names.size(), state.path.size()});
    while (!state.levels.empty()) {
        Level& top = state.levels.back();
        if (top.nextName >= top.endName) {
            state.names.resize(top.firstName);
            state.levels.pop_back();
            continue;
        }
        state.path.resize(top.pathLength);
        if (!IsRoot(state.path)) state.path.push_back('\\');
        state.path.append(state.names[top.nextName++]);
        size_t first = state.names.size();
        ListDirectory();  // may grow the names: top is not used after it
        state.levels.push_back(Level{first, first, state.names.size(), state.path.size()});
    }
}

}  // namespace

void SearchDrives() {
    BuildIndex();
    pc::ReadAheadTrees(true);   // the walk below is exactly the kind the read-ahead follows
    pc::BatchPlainLines(true);  // a line per directory: written together, as a screen shows them
    for (char letter = 'C'; letter <= 'F'; ++letter) {
        char root[4] = {letter, ':', '\\', '\0'};
        SearchTree(root);
    }
    pc::BatchPlainLines(false);
    pc::ReadAheadTrees(false);
    state.wanted.clear();
}

}  // namespace generator
