// SelectFile: mask, direct answer, geometry, capacity, then list, sort and pick for each
// directory the user enters. The entry table lives for one call.
#include "selector/listing.h"

#include "dos/dos.h"
#include "program/program.h"
#include "selector/entries.h"
#include "selector/pickkeys.h"
#include "toolkit/screen.h"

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
};
ModuleState state;

// Handed to PickList as the source of its lines; items count from 1, and a number outside the
// table gives an empty text. A file line takes at most 1 + 12 + 1 = 14 characters, which with one
// blank makes kColumnWidth.
String80 EntryText(uint16_t item) {
    if (item < 1 || item > state.count) return {};
    const DirEntry& e = state.table[item - 1];
    if (e.IsDirectory()) RaisePickAlternate();
    String80 text = " ";
    text += e.Name();
    text += e.Tail();
    return text;
}

bool HasWildcard(std::string_view text) {
    return text.find_first_of("*?") != std::string_view::npos;
}

// Does not check for room: ReadEntries tests Full before the search and after each record, so a
// callback may add at most one entry per record.
void Add(uint8_t attr, std::string_view name, std::string_view tail) {
    SetEntry(state.table[state.count], attr, name, tail);
    ++state.count;
}

bool Full() {
    return state.count >= state.capacity;
}

// One find-first / find-next pass; false on a DOS error other than path not found and no more
// files.
template <typename Take>
bool ReadEntries(const PathString& mask, uint8_t attributes, Take take) {
    // A full table counts as success and the listing is simply cut short. Since files are read
    // first, a table they fill shows no directories.
    if (Full()) return true;
    pc::SearchRec rec;
    int error = pc::FindFirstNames(mask.CStr(), attributes, rec);
    while (error == pc::kErrNone) {
        take(rec);
        if (Full()) return true;
        error = pc::FindNext(rec);
    }
    return error == pc::kErrNoMoreFiles || error == pc::kErrPathNotFound;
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
    // Pick sees this change too and later takes the file mask from it for the next directory.
    listing = mask;
    state.count = 0;
    bool ok = ReadEntries(listing, uint8_t(attributes & ~pc::kAttrDirectory), [](const pc::SearchRec& rec) {
        std::string_view name = rec.name;
        if (!(rec.attr & pc::kAttrVolume) && !(rec.attr & pc::kAttrDirectory) && name != ".")
            Add(rec.attr, LowerCase(name).View(), " ");
    });
    // Directories get their own pass with "*.*", so a mask such as "*.TXT" does not hide them. The
    // filter drops the files this pass also returns and the "." entry, but keeps ".." as the way
    // up.
    if (ok && (attributes & pc::kAttrDirectory)) {
        PathString all;
        if (!JoinPath(directory.View(), "*.*", all)) return false;
        ok = ReadEntries(all, attributes, [](const pc::SearchRec& rec) {
            std::string_view name = rec.name;
            if ((rec.attr & pc::kAttrDirectory) && name != ".") Add(rec.attr, name, "\\");
        });
    }
    return ok && state.count > 0;
}

// Relies on the sorted table: after 3 directories the first file is item 4. With directories alone
// the choice starts at item 1.
uint16_t FirstFile() {
    for (uint16_t i = 1; i <= state.count; ++i)
        if (!state.table[i - 1].IsDirectory()) return i;
    return 1;
}

// The listing is a private copy that changes with each directory entered; result is written just
// before the successful return, so the other exits leave it as SelectFile cleared it.
void Pick(PathString listing, uint8_t attributes, int left, int top, int right, int bottom,
          const PickColours& colours, PathString& result) {
    for (;;) {
        PathString directory;
        if (!ListDirectory(listing, attributes, directory)) return;
        SortEntries(state.table, 0, state.count - 1);
        uint16_t choice = FirstFile();
        if (!PickList(EntryText, state.count, left, top, right, bottom, true, colours, kTitle, choice))
            return;
        if (LastPickCommand() != kPickSelect) return;
        // Both e and name point into the table, which the next ListDirectory overwrites, so the
        // path is built before the loop goes round.
        const DirEntry& e = state.table[choice - 1];
        std::string_view name = e.Name();
        while (!name.empty() && name.back() == ' ') name.remove_suffix(1);
        PathString path;
        if (!JoinPath(directory.View(), name, path)) return;
        if (e.IsDirectory()) {
            // The file mask goes along into the chosen directory: "*.TXT" stays in force there.
            if (!JoinPath(path.View(), FilePart(listing.View()), listing)) return;
            continue;
        }
        UpperCase(path);
        std::string_view view = path.View();
        size_t slash = view.find_last_of('\\');
        // The dot is looked for after the last backslash, since a directory name may hold one too.
        // A name without an extension gets a closing dot, so "README" becomes "README.".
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
