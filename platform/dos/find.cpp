// Find first / find next over the DOS view of a directory, with DOS's 8.3 wildcard matching and
// attribute rule, and the attributes of a single file.
#include <sys/stat.h>

#include <cstring>
#include <memory>
#include <string>

#include "dos_internal.h"
#include "pc/trace.h"

namespace pc {

// One search: the view it lists (shared with the cache, freed with the record) and where it is.
struct SearchRec::State {
    std::shared_ptr<const dosimpl::View> view;
    FileMask mask;
    uint8_t attr = 0;
    bool sizesAndTimes = true;  // false: names and attributes only (FindFirstNames)
    int dots = 0;               // "." and ".." still to list: 2, 1 or 0
    uint32_t parentTime = 0;
    size_t next = 0;
    uint32_t found = 0;  // entries given so far, for the trace
};

namespace {

constexpr uint8_t kSpecialBits = kAttrHidden | kAttrSystem | kAttrDirectory;

// "NAME.EXT" as the 11 characters of a directory entry: name and extension padded with blanks.
void Expand(const char* name, char out[11]) {
    std::memset(out, ' ', 11);
    if (name[0] == '.') {  // "." and ".."
        out[0] = '.';
        if (name[1] == '.') out[1] = '.';
        return;
    }
    int i = 0;
    const char* p = name;
    while (*p && *p != '.' && i < 8) out[i++] = *p++;
    while (*p && *p != '.') ++p;
    if (*p == '.') ++p;
    for (int j = 8; *p && j < 11; ++p) out[j++] = *p;
}

// The file part of a mask as DOS parses it: "*" fills the rest of the name or extension with
// "?"; the name and the extension are matched separately, so "*.*" also matches "README".
void ParsePattern(std::string_view p, char out[11]) {
    std::memset(out, ' ', 11);
    if (p == "." || p == "..") {
        std::memcpy(out, p.data(), p.size());
        return;
    }
    size_t pos = 0;
    for (int i = 0; pos < p.size() && p[pos] != '.'; ++pos) {
        if (p[pos] == '*') {
            for (; i < 8; ++i) out[i] = '?';
        } else if (i < 8) {
            out[i++] = char(dosimpl::UpperDos(uint8_t(p[pos])));
        }
    }
    if (pos < p.size()) ++pos;  // the dot
    for (int j = 8; pos < p.size() && p[pos] != '.'; ++pos) {
        if (p[pos] == '*') {
            for (; j < 11; ++j) out[j] = '?';
        } else if (j < 11) {
            out[j++] = char(dosimpl::UpperDos(uint8_t(p[pos])));
        }
    }
}

// The file part of a mask, a name without wildcards ignoring one trailing dot as DOS does
// ("README." finds README).
FileMask ParseMask(std::string_view file) {
    FileMask mask;
    mask.empty = file.empty();
    bool wildcard = file.find_first_of("*?") != std::string_view::npos;
    if (!wildcard && file.size() > 1 && file.back() == '.' && file != "..") file.remove_suffix(1);
    ParsePattern(file, mask.pattern);
    mask.matchAll = std::memcmp(mask.pattern, "???????????", 11) == 0;
    return mask;
}

bool NameMatches(const FileMask& mask, const char* name) {
    if (mask.matchAll) return true;
    char expanded[11];
    Expand(name, expanded);
    for (int i = 0; i < 11; ++i)
        if (mask.pattern[i] != '?' && mask.pattern[i] != expanded[i]) return false;
    return true;
}

bool Matches(const SearchRec::State& s, const char* name, uint8_t attr) {
    if (attr & ~s.attr & kSpecialBits) return false;
    return NameMatches(s.mask, name);
}

void Fill(SearchRec& rec, const char* name, uint8_t attr, uint32_t size, uint32_t time) {
    size_t length = strnlen(name, sizeof rec.name - 1);
    std::memcpy(rec.name, name, length);
    rec.name[length] = '\0';
    rec.attr = attr;
    rec.size = size;
    rec.time = time;
}

// The next matching entry into rec, or false (and the state freed) at the end.
bool Next(SearchRec& rec) {
    SearchRec::State& s = *rec.state;
    while (s.dots > 0) {
        static const char kDots[2][13] = {"..", "."};
        const char* name = kDots[s.dots - 1];
        uint32_t time = s.dots == 2 ? s.view->selfTime : s.parentTime;
        --s.dots;
        if (Matches(s, name, kAttrDirectory)) {
            Fill(rec, name, kAttrDirectory, 0, s.sizesAndTimes ? time : 0);
            ++s.found;
            return true;
        }
    }
    const dosimpl::View& view = *s.view;
    while (s.next < view.Size()) {
        const dosimpl::ViewEntry& e = view.InDosOrder(s.next++);
        if (!Matches(s, e.name, e.attr)) continue;
        if (s.sizesAndTimes || !(e.Known() & dosimpl::kKnownAttr)) {
            dosimpl::Details d = dosimpl::Detail(*s.view, e);
            Fill(rec, e.name, d.attr, s.sizesAndTimes ? d.size : 0, s.sizesAndTimes ? d.time : 0);
        } else {
            Fill(rec, e.name, e.attr, 0, 0);
        }
        ++s.found;
        return true;
    }
    delete rec.state;
    rec.state = nullptr;
    return false;
}

}  // namespace

SearchRec::~SearchRec() {
    delete state;
}

namespace {

int Start(const char* mask, uint8_t attr, bool sizesAndTimes, SearchRec& rec) {
    delete rec.state;
    rec.state = nullptr;
    dosimpl::SyncHostCwd();
    std::string_view m(mask ? mask : "");
    // Directory part: up to the last delimiter, keeping "C:", "C:\" and "\" whole.
    size_t cut = m.find_last_of("\\/:");
    std::string_view dir, file;
    if (cut == std::string_view::npos) {
        file = m;
    } else {
        file = m.substr(cut + 1);
        bool keepDelimiter = m[cut] == ':' || cut == 0 || (cut == 2 && m[1] == ':');
        dir = m.substr(0, keepDelimiter ? cut + 1 : cut);
    }
    static dosimpl::Resolved where;  // the program's thread only; its strings keep their room
    if (dosimpl::Resolve(dir, where) != kErrNone || !where.exists || !where.isDirectory)
        return kErrPathNotFound;
    bool wildcard = file.find_first_of("*?") != std::string_view::npos;
    int none = wildcard ? kErrNoMoreFiles : kErrFileNotFound;
    if (file.empty() || attr == kAttrVolume) return none;  // no volume labels here
    int error = kErrNone;
    std::shared_ptr<const dosimpl::View> view =
        dosimpl::GetView(where.host, dosimpl::Freshness::Listing, error);
    if (!view) return kErrPathNotFound;
    auto* s = new SearchRec::State();
    s->view = std::move(view);
    s->attr = attr;
    s->sizesAndTimes = sizesAndTimes;
    s->dots = where.isRoot ? 0 : 2;
    s->parentTime = where.parentTime;
    if (!where.isRoot && s->parentTime == 0) {
        struct stat st;
        std::string parent = where.host + "/..";
        s->parentTime = stat(parent.c_str(), &st) == 0 ? dosimpl::DosTime(st.st_mtime) : s->view->selfTime;
    }
    s->mask = ParseMask(file);
    rec.state = s;
    return Next(rec) ? kErrNone : none;
}

int Started(const char* mask, uint8_t attr, bool sizesAndTimes, SearchRec& rec) {
    int error = Start(mask, attr, sizesAndTimes, rec);
    if (TraceOn())
        TraceLine("DOS find-first %s attr %02X -> %d %s", mask ? mask : "", attr, error,
                  error == kErrNone ? rec.name : "");
    return error;
}

}  // namespace

int FindFirst(const char* mask, uint8_t attr, SearchRec& rec) {
    return Started(mask, attr, true, rec);
}

int FindFirstNames(const char* mask, uint8_t attr, SearchRec& rec) {
    return Started(mask, attr, false, rec);
}

int FindNext(SearchRec& rec) {
    if (!rec.state) return kErrNoMoreFiles;
    uint32_t found = rec.state->found;
    if (Next(rec)) return kErrNone;
    if (TraceOn()) TraceLine("DOS find-next -> 18 after %u entries", found);
    return kErrNoMoreFiles;
}

FileMask ParseFileMask(const char* filePart) {
    return ParseMask(filePart ? filePart : "");
}

bool MatchesFileMask(const char* name, const FileMask& mask) {
    return !mask.empty && NameMatches(mask, name ? name : "");
}

bool MatchesFileMask(const char* name, const char* filePart) {
    return MatchesFileMask(name, ParseFileMask(filePart));
}

int GetFileAttr(const char* dosPath, uint8_t& attr) {
    dosimpl::SyncHostCwd();
    dosimpl::Resolved r;
    int error = dosimpl::Resolve(dosPath ? dosPath : "", r, dosimpl::Freshness::Listing);
    if (error == kErrNone && !r.exists) error = kErrFileNotFound;
    if (error == kErrNone) attr = r.attr;
    if (TraceOn())
        TraceLine("DOS get-attr %s -> %d attr %02X", dosPath ? dosPath : "", error, error ? 0 : attr);
    return error;
}

}  // namespace pc
