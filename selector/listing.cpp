// SelectFile: mask, direct answer, geometry, capacity, then list, sort and pick for each
// directory the user enters. The entry table lives for one call.
#include "selector/listing.h"

#include <algorithm>
#include <iterator>
#include <string>

#include "common/fields.h"
#include "common/textcode.h"
#include "dos/dos.h"
#include "program/program.h"
#include "selector/entries.h"
#include "selector/pickkeys.h"
#include "toolkit/screen.h"

namespace selector {

namespace {

// Lets the user pick a file from directory listings and returns its full path, or an empty result
// when nothing is chosen or a step fails. SelectFile settles the mask, the window width and the
// table size, then Pick repeats ListDirectory, SortEntries and PickList until a file is taken or
// the user leaves. The table, its capacity and its count are shared through one module state,
// which EntryText reads while the list is shown, so calls must not overlap.
constexpr int kColumnWidth = 15;     // entry text and one blank
constexpr long kWindowRecord = 100;  // room kept beside the window's saved screen
constexpr const char* kTitle = " Tavren File Selector ";

struct ModuleState {
    DirEntry* table = nullptr;  // entry i at table[i - 1]
    size_t capacity = 0;
    uint16_t count = 0;
    // A directory with more than the table holds shows part of it, and says so: the directories
    // first (all of them, when they fit), then the files that sort first from `from` on.
    bool cut = false;
    uint32_t total = 0;   // entries that match, directories included
    uint32_t files = 0;   // of them files
    uint32_t before = 0;  // entries that sort before the first one shown
    uint16_t filesShown = 0;
    bool dirsCut = false;  // not even every directory fits
    bool hasFrom = false;  // shown from this entry on (after a look-up)
    DirEntry from{};
    PathString directory;  // the full path listed
    PathString listing;    // and its listing mask
    uint8_t attributes = 0;
    common::ShortString<16> search;  // the type-ahead text of the last look-up
};
ModuleState state;

common::String80 EntryText(uint16_t item) {
    if (item < 1 || item > state.count) return {};
    const DirEntry& e = state.table[item - 1];
    if (e.IsDirectory()) RaisePickAlternate();
    common::String80 text = " ";
    text += e.Name();
    text += e.Tail();
    return text;
}

bool HasWildcard(std::string_view text) {
    return text.find_first_of("*?") != std::string_view::npos;
}

// One find-first / find-next pass; false on a DOS error other than path not found and no more
// files.
template <typename Take>
bool ReadEntries(const PathString& mask, uint8_t attributes, Take take) {
    pc::SearchRec rec;
    int error = pc::FindFirstNames(mask.CStr(), attributes, rec);
    while (error == pc::kErrNone) {
        take(rec);
        error = pc::FindNext(rec);
    }
    return error == pc::kErrNoMoreFiles || error == pc::kErrPathNotFound;
}

bool TakesFile(const pc::SearchRec& rec) {
    return !(rec.attr & pc::kAttrVolume) && !(rec.attr & pc::kAttrDirectory) &&
           std::string_view(rec.name) != ".";
}

bool TakesDirectory(const pc::SearchRec& rec) {
    return (rec.attr & pc::kAttrDirectory) && std::string_view(rec.name) != ".";
}

DirEntry FileEntry(const pc::SearchRec& rec) {
    DirEntry e;
    SetEntry(e, rec.attr, rec.name, " ");
    for (size_t i = 0; i < e.nameLength; ++i) e.name[i] = char(common::LowerCp437(uint8_t(e.name[i])));
    return e;
}

DirEntry DirectoryEntry(const pc::SearchRec& rec) {
    DirEntry e;
    SetEntry(e, rec.attr, rec.name, "\\");
    return e;
}

// After a look-up the list starts at the entry found; what sorts before it is counted, not shown.
bool SkippedBefore(const DirEntry& e) {
    return state.hasFrom && EntryBefore(e, state.from) && (!e.IsDirectory() || state.dirsCut);
}

// The table filled by one pass: directories from its start, files from its end (a heap there,
// the last of them on top), the directories taking room from the files as they come. What is
// offered when the table is full stays only when it sorts before the last one kept.
struct Filling {
    DirEntry* table;
    size_t capacity;
    size_t dirs = 0, files = 0;
    using Back = std::reverse_iterator<DirEntry*>;
    Back FilesBegin() const { return Back(table + capacity); }
    Back FilesEnd() const { return Back(table + capacity - files); }
    void Directory(const DirEntry& e) {
        if (dirs + files < capacity) {
            table[dirs++] = e;
        } else if (files > 0) {
            std::pop_heap(FilesBegin(), FilesEnd(), EntryBefore);
            --files;
            table[dirs++] = e;
        } else if (EntryBefore(e, table[0])) {  // nothing but directories: the first of them
            std::pop_heap(table, table + dirs, EntryBefore);
            table[dirs - 1] = e;
            std::push_heap(table, table + dirs, EntryBefore);
            return;
        } else {
            return;
        }
        if (dirs == capacity) std::make_heap(table, table + dirs, EntryBefore);
    }
    void File(const DirEntry& e) {
        if (dirs + files < capacity) {
            table[capacity - ++files] = e;
            std::push_heap(FilesBegin(), FilesEnd(), EntryBefore);
        } else if (files > 0 && EntryBefore(e, *FilesBegin())) {
            std::pop_heap(FilesBegin(), FilesEnd(), EntryBefore);
            table[capacity - files] = e;
            std::push_heap(FilesBegin(), FilesEnd(), EntryBefore);
        }
    }
    // The files moved down behind the directories.
    void Close() { std::copy(table + capacity - files, table + capacity, table + dirs); }
};

// Steps 5.2 to 5.4: the files of the listing mask and the directories of its directory, into the
// table; false on a DOS error. One pass over the directory lists both (a second pass could find
// the directory's listing gone from the cache and read it all again).
bool ReadDirectory(const PathString& listing, uint8_t attributes, const PathString& directory) {
    state.count = 0;
    state.total = state.files = state.before = 0;
    PathString all;
    if (!JoinPath(directory.View(), "*.*", all)) return false;
    const pc::FileMask files = pc::ParseFileMask(std::string(FilePart(listing.View())).c_str());
    const bool wantDirectories = (attributes & pc::kAttrDirectory) != 0;
    Filling fill{state.table, state.capacity};
    uint32_t directories = 0;
    bool ok = ReadEntries(all, attributes, [&](const pc::SearchRec& rec) {
        if (TakesDirectory(rec)) {
            if (!wantDirectories) return;
            ++directories;
            DirEntry e = DirectoryEntry(rec);
            if (SkippedBefore(e)) {
                ++state.before;
                return;
            }
            fill.Directory(e);
        } else if (TakesFile(rec) && pc::MatchesFileMask(rec.name, files)) {
            ++state.files;
            DirEntry e = FileEntry(rec);
            if (SkippedBefore(e)) {
                ++state.before;
                return;
            }
            fill.File(e);
        }
    });
    fill.Close();
    state.dirsCut = directories > state.capacity;
    state.count = uint16_t(fill.dirs + fill.files);
    state.filesShown = uint16_t(fill.files);
    state.total = directories + state.files;
    state.cut = state.count < state.total;
    return ok;
}

// 1313 as "1,313".
std::string Grouped(uint32_t n) {
    std::string digits = std::to_string(n), out;
    for (size_t i = 0; i < digits.size(); ++i) {
        if (i > 0 && (digits.size() - i) % 3 == 0) out += ',';
        out += digits[i];
    }
    return out;
}

// What the frame says of a cut list: the files shown of how many (or the entries, when not
// even the directories fit).
std::string CutNote() {
    if (!state.cut) return {};
    if (state.dirsCut)
        return " " + Grouped(state.before + 1) + "-" + Grouped(state.before + state.count) + " of " +
               Grouped(state.total) + " ";
    if (state.before == 0) return " first " + Grouped(state.filesShown) + " of " + Grouped(state.files) + " ";
    return " " + Grouped(state.before + 1) + "-" + Grouped(state.before + state.filesShown) + " of " +
           Grouped(state.files) + " ";
}

// Type-ahead that found nothing in a cut list: the directory is searched for the first entry
// (in the list's order) whose text begins with the search text, and the list is shown again
// from there.
bool LookUpBeyond(std::string_view upperSearch) {
    if (!state.cut) return false;
    bool found = false;
    DirEntry best{};
    auto consider = [&](const DirEntry& e) {
        common::String80 text = " ";
        text += e.Name();
        if (!PickTextMatches(text.View(), upperSearch)) return;
        if (!found || EntryBefore(e, best)) best = e;
        found = true;
    };
    PathString all;
    if (!JoinPath(state.directory.View(), "*.*", all)) return false;
    const pc::FileMask files = pc::ParseFileMask(std::string(FilePart(state.listing.View())).c_str());
    ReadEntries(all, state.attributes, [&](const pc::SearchRec& rec) {
        if (TakesFile(rec) && pc::MatchesFileMask(rec.name, files))
            consider(FileEntry(rec));
        else if (state.dirsCut && TakesDirectory(rec))
            consider(DirectoryEntry(rec));
    });
    if (!found) return false;
    state.from = best;
    state.hasFrom = true;
    state.search = upperSearch;
    return true;
}

// The host name behind the entry under the bar: the DOS name is all the list shows of it.
common::String80 HostNameOf(uint16_t item) {
    if (item < 1 || item > state.count) return {};
    const DirEntry& e = state.table[item - 1];
    if (e.Name() == "..") return {};
    PathString path;
    std::string host;
    if (!JoinPath(state.directory.View(), e.Name(), path) ||
        pc::ResolvePath(path.CStr(), host) != pc::kErrNone)
        return {};
    size_t slash = host.find_last_of('/');
    common::String80 name(textcode::Utf8ToCp437(slash == std::string::npos ? host : host.substr(slash + 1)));
    if (e.IsDirectory()) name += "/";
    return name;
}

// Step 2: the answer for a mask without wildcards. True when the routine ends here (result set
// or left empty).
bool DirectAnswer(const PathString& mask, const PathString& listing, uint8_t attributes, PathString& result) {
    // The listing mask is the given path with "*.*" joined on, so a match means that the path is a
    // directory with something in it.
    pc::SearchRec rec;
    int error = pc::FindFirst(listing.CStr(), attributes, rec);
    if (error == pc::kErrNone) return false;  // a directory: list it
    if (error == pc::kErrPathNotFound) {
        pc::SearchRec file;
        // The path is no directory, so it is tried as a file. A name that does not exist in a
        // directory that does is still accepted; a missing directory ends with an empty result.
        if (pc::FindFirst(mask.CStr(), attributes, file) == pc::kErrPathNotFound) return true;
    } else if (error == pc::kErrNoMoreFiles) {
        if (EndsInDelimiter(mask.View())) return true;
    } else {
        return true;
    }
    PathString full;
    if (FullFilePath(mask.View(), full)) result = full;
    return true;
}

// Steps 5.1 to 5.5: the entries of the directory of the listing mask; false when the routine is
// to end (a DOS error, or nothing to show). The directory comes back as its full path.
bool ListDirectory(PathString& listing, uint8_t attributes, PathString& directory) {
    std::string_view filePart = FilePart(listing.View());
    directory = FullDirectoryPath(DirectoryPart(listing.View()));
    PathString mask;
    if (!JoinPath(directory.View(), filePart, mask)) return false;
    listing = mask;
    state.directory = directory;
    state.listing = listing;
    state.attributes = attributes;
    return ReadDirectory(listing, attributes, directory) && state.count > 0;
}

// Step 5.7: the first file, or the entry a look-up found.
uint16_t InitialChoice() {
    for (uint16_t i = 1; i <= state.count; ++i) {
        const DirEntry& e = state.table[i - 1];
        if (state.hasFrom ? !EntryBefore(e, state.from) && !EntryBefore(state.from, e) : !e.IsDirectory())
            return i;
    }
    return 1;
}

void Pick(PathString listing, uint8_t attributes, int left, int top, int right, int bottom,
          const PickColours& colours, PathString& result) {
    for (;;) {
        PathString directory;
        if (!ListDirectory(listing, attributes, directory)) return;
        SortEntries(state.table, 0, state.count - 1);
        uint16_t choice = InitialChoice();
        SetPickNote(CutNote());
        SetPickBarNote(HostNameOf);
        SetPickLookUp(LookUpBeyond);
        if (state.hasFrom) SetPickStartSearch(state.search.View());
        if (!PickList(EntryText, state.count, left, top, right, bottom, true, colours, kTitle, choice))
            return;
        if (LastPickCommand() == kPickLookUp) {
            listing = state.listing;  // the same directory again, from the entry found
            continue;
        }
        if (LastPickCommand() != kPickSelect) return;
        const DirEntry& e = state.table[choice - 1];
        std::string_view name = e.Name();
        while (!name.empty() && name.back() == ' ') name.remove_suffix(1);
        PathString path;
        if (!JoinPath(directory.View(), name, path)) return;
        if (e.IsDirectory()) {
            if (!JoinPath(path.View(), FilePart(listing.View()), listing)) return;
            state.hasFrom = false;  // another directory starts at its top
            continue;
        }
        UpperCase(path);
        std::string_view view = path.View();
        size_t slash = view.find_last_of('\\');
        std::string_view last = slash == std::string_view::npos ? view : view.substr(slash + 1);
        if (last.find('.') == std::string_view::npos) {
            if (path.Length() >= PathString::MaxLength()) return;
            path += '.';
        }
        result = path;
        return;
    }
}

}  // namespace

long LargestFreeBlock() {
    return long(pc::HeapFree());
}

// Leaves room for the saved window before sizing the table. With a block of 1000 bytes and a
// window of 17 by 10 cells, 1000 - 340 - 100 = 560 bytes remain, enough for 32 entries of 17
// bytes. Room for a single entry counts as none.
size_t EntryCapacity(long largestBlock, int left, int top, int right, int bottom) {
    long available = largestBlock - 2L * (right - left + 1) * (bottom - top + 1) - kWindowRecord;
    if (available < 0) return 0;
    if (available >= long(kMaxEntries * sizeof(DirEntry))) return kMaxEntries;
    size_t capacity = size_t(available) / sizeof(DirEntry);
    return capacity >= 2 ? capacity : 0;
}

void SelectFile(std::string_view mask, uint8_t attributes, int left, int top, int bottom, uint16_t maxColumns,
                const PickColours& colours, PathString& result) {
    // Cleared first, so that each early return below means no file.
    result = "";
    PathString upper(mask);
    UpperCase(upper);
    PathString listing = upper;
    const bool wildcards = HasWildcard(FilePart(upper.View()));
    if (!wildcards && !JoinPath(upper.View(), "*.*", listing)) return;
    // An empty mask skips the direct answer and goes straight to the listing.
    if (!upper.Empty() && !wildcards && DirectAnswer(upper, listing, attributes, result)) return;

    int columns = maxColumns;
    int right = 0;
    for (; columns > 0; --columns) {
        // Tries fewer columns until they fit between the two edges. With left 1, a screen of 80
        // and 6 columns wanted, right is cut to 80 and leaves 78 of the 90 needed; 5 columns need
        // 75 and fit with right at 77.
        right = std::min(left + columns * kColumnWidth + 1, tk::ScreenWidth());
        if (right - left - 1 >= columns * kColumnWidth) break;
    }
    if (columns <= 0) return;
    SetPickColumns(uint16_t(columns));

    size_t capacity = EntryCapacity(LargestFreeBlock(), left, top, right, bottom);
    if (capacity == 0) return;
    // Kept for the release, which must be given the same size as the allocation.
    const size_t bytes = capacity * sizeof(DirEntry);
    state.table = static_cast<DirEntry*>(pc::HeapAlloc(bytes));
    state.capacity = capacity;
    state.count = 0;
    Pick(listing, attributes, left, top, right, bottom, colours, result);
    pc::HeapRelease(state.table, bytes);
    // Drops the released pointer and sets the count to 0, so a late EntryText call returns an
    // empty text instead of reading freed memory.
    state = ModuleState();
}

}  // namespace selector
