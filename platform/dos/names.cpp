// DOS names for host names: code page 437 conversion, the 8.3 rule and NAME~N.EXT aliases.
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "dos_internal.h"
#include "pc/cp437.h"

namespace pc::dosimpl {
namespace {

// Upper case of 80h-FFh: the accented small letters become their capitals where code page 437
// has one, otherwise the plain capital letter.
constexpr uint8_t UpperHigh(uint8_t c) {
    switch (c) {
        case 0x81:
            return 0x9A;
        case 0x82:
            return 0x90;
        case 0x84:
            return 0x8E;
        case 0x86:
            return 0x8F;
        case 0x87:
            return 0x80;
        case 0x91:
            return 0x92;
        case 0x94:
            return 0x99;
        case 0xA4:
            return 0xA5;
        case 0x83:
        case 0x85:
        case 0xA0:
        case 0xA6:
            return 'A';
        case 0x88:
        case 0x89:
        case 0x8A:
            return 'E';
        case 0x8B:
        case 0x8C:
        case 0x8D:
        case 0xA1:
            return 'I';
        case 0x93:
        case 0x95:
        case 0xA2:
        case 0xA7:
            return 'O';
        case 0x96:
        case 0x97:
        case 0xA3:
            return 'U';
        case 0x98:
            return 'Y';
        default:
            return c;
    }
}

bool Forbidden(uint8_t c) {
    if (c < 0x20 || c == 0x7F) return true;
    switch (c) {
        case ' ':
        case '"':
        case '*':
        case '+':
        case ',':
        case '.':
        case '/':
        case ':':
        case ';':
        case '<':
        case '=':
        case '>':
        case '?':
        case '[':
        case '\\':
        case ']':
        case '|':
            return true;
        default:
            return false;
    }
}

// The code page 437 code whose glyph is exactly this code point (no look-alikes), or -1.
int ExactCp437(uint32_t cp) {
    int code = UnicodeToCp437(cp);
    if (code < 0x80 || code > 0xFF) return -1;
    std::string_view back = Cp437ToUtf8(uint8_t(code));
    uint32_t decoded = 0;
    if (back.empty() || DecodeUtf8(back, 0, decoded) != back.size() || decoded != cp) return -1;
    return code;
}

// Set of names by open addressing over indices: a slot holds the index of an entry whose name
// the caller keeps (the DOS names given so far, the alias bases) and the name's hash, so that the
// table stays small and most probes compare no names. Reused from one directory to the next so
// that reading a directory allocates almost nothing; the table of a very large one is let go.
struct NameSet {
    struct Slot {
        uint32_t hash;
        int32_t index;  // -1: empty
    };
    std::vector<Slot> slots;
    size_t mask = 0;

    void Reset(size_t count) {
        size_t capacity = 64;
        while (capacity < count * 2 + 16) capacity <<= 1;
        slots.assign(capacity, Slot{0, -1});
        mask = capacity - 1;
    }
    void Release() {
        if (slots.size() > kKeptSlots) std::vector<Slot>().swap(slots);
    }
    static uint32_t Hash(const char* name) {
        uint64_t h = 1469598103934665603ull;
        for (; *name; ++name) h = (h ^ uint8_t(*name)) * 1099511628211ull;
        return uint32_t(h ^ (h >> 29));
    }
    void Prefetch(uint32_t hash) const { __builtin_prefetch(&slots[hash & mask]); }
    // The slot of name: occupied by it, or the empty one where it would go. nameOf(index) gives
    // the name of an occupied slot.
    template <typename NameOf>
    Slot& Find(const char* name, uint32_t hash, NameOf nameOf) {
        size_t i = hash & mask;
        while (slots[i].index >= 0 &&
               (slots[i].hash != hash || std::strcmp(nameOf(slots[i].index), name) != 0))
            i = (i + 1) & mask;
        return slots[i];
    }
    // Room for one more entry: the table doubles when it is half full (the slots keep their
    // hashes, so no name is looked at).
    void MakeRoom(size_t used) {
        if ((used + 1) * 2 <= slots.size()) return;
        std::vector<Slot> old;
        old.swap(slots);
        slots.assign(old.size() * 2, Slot{0, -1});
        mask = slots.size() - 1;
        for (const Slot& s : old) {
            if (s.index < 0) continue;
            size_t i = s.hash & mask;
            while (slots[i].index >= 0) i = (i + 1) & mask;
            slots[i] = s;
        }
    }
    static constexpr size_t kKeptSlots = size_t(1) << 16;
};

// An alias basis ("REPORT.TXT") and the next number to try for it.
struct Counter {
    char key[16];
    int32_t next;
};

struct NameState {
    NameSet names;     // DOS names given so far: index of the entry that has it
    NameSet counters;  // alias bases: index into counterKeys
    std::vector<Counter> counterKeys;
    std::vector<uint8_t> rank;
    std::string scratch;
};
thread_local NameState state;  // views are also built by the read-ahead workers

// The DOS name a host name shows as when it needs no alias, and how strongly it claims it when
// case twins want the same one: 0 host name already upper case, 1 other case, 2 .EXE added.
bool NaturalName(std::string_view host, bool executableNoDot, std::string& cp437, char out[13],
                 uint8_t& rank) {
    if (!HostToCp437(host, cp437)) return false;
    if (executableNoDot) {
        if (cp437.size() > 8 || !IsValidShortName(cp437)) return false;
        cp437 += ".EXE";
    } else if (!IsValidShortName(cp437)) {
        return false;
    }
    bool upper = true;
    for (size_t i = 0; i < cp437.size(); ++i) {
        uint8_t c = uint8_t(cp437[i]);
        uint8_t u = UpperDos(c);
        if (u != c) upper = false;
        out[i] = char(u);
    }
    out[cp437.size()] = '\0';
    rank = executableNoDot ? 2 : upper ? 0 : 1;
    return true;
}

// An alias keeps this many characters of its basis at most ("NAME~1").
constexpr size_t kAliasKept = 6;

// Alias basis: the name without leading dots, blanks and inner dots, forbidden characters as
// "_", as far as an alias keeps it; the extension is what follows the last dot (EXE for a dotless
// executable), three at most.
void AliasBasis(std::string_view host, bool executableNoDot, std::string& cp437, std::string& base,
                std::string& ext) {
    HostToCp437(host, cp437);
    size_t start = 0;
    while (start < cp437.size() && cp437[start] == '.') ++start;
    size_t dot = executableNoDot ? std::string::npos : cp437.rfind('.');
    if (dot != std::string::npos && dot < start) dot = std::string::npos;
    size_t baseEnd = dot == std::string::npos ? cp437.size() : dot;
    base.clear();
    ext.clear();
    auto put = [](std::string& to, uint8_t c) {
        if (c == ' ' || c == '.') return;
        to.push_back(Forbidden(c) ? '_' : char(UpperDos(c)));
    };
    for (size_t i = start; i < baseEnd && base.size() < kAliasKept; ++i) put(base, uint8_t(cp437[i]));
    if (dot != std::string::npos)
        for (size_t i = dot + 1; i < cp437.size() && ext.size() < 3; ++i) put(ext, uint8_t(cp437[i]));
    if (executableNoDot) {
        ext.clear();
        ext.append(3, 'E');
        ext[1] = 'X';
    }
    if (base.empty()) base.push_back('_');
}

// out := the first `keep` characters of base, then tail, then a dot and ext when ext is not
// empty. out has room for 8 + 12 + 1 + 3 characters and the NUL.
void Join(char* out, const std::string& base, size_t keep, const char* tail, const std::string& ext) {
    size_t n = std::min(keep, base.size());
    std::memcpy(out, base.data(), n);
    for (; *tail; ++tail) out[n++] = *tail;
    if (!ext.empty()) {
        out[n++] = '.';
        std::memcpy(out + n, ext.data(), ext.size());
        n += ext.size();
    }
    out[n] = '\0';
}

}  // namespace

uint8_t UpperDos(uint8_t ch) {
    if (ch >= 'a' && ch <= 'z') return uint8_t(ch - 'a' + 'A');
    return ch >= 0x80 ? UpperHigh(ch) : ch;
}

void UpperDos(std::string& text) {
    for (char& c : text) c = char(UpperDos(uint8_t(c)));
}

bool HostToCp437(std::string_view host, std::string& out) {
    // Most host names are plain ASCII, which is code page 437 as it stands.
    if (std::all_of(host.begin(), host.end(), [](char c) { return uint8_t(c) < 0x80; })) {
        out.assign(host);
        return true;
    }
    out.clear();
    bool exact = true;
    for (size_t i = 0; i < host.size();) {
        uint8_t b = uint8_t(host[i]);
        if (b < 0x80) {
            out.push_back(char(b));
            ++i;
            continue;
        }
        uint32_t cp = 0;
        size_t n = DecodeUtf8(host, i, cp);
        int code = n ? ExactCp437(cp) : -1;
        if (code < 0) {
            out.push_back('_');
            exact = false;
            i += n ? n : 1;
        } else {
            out.push_back(char(code));
            i += n;
        }
    }
    return exact;
}

void Cp437ToHost(std::string_view dos, std::string& out) {
    out = Cp437TextToUtf8(dos);
}

bool IsValidShortName(std::string_view name) {
    size_t dot = name.find('.');
    std::string_view base = name.substr(0, dot);
    std::string_view ext = dot == std::string_view::npos ? std::string_view() : name.substr(dot + 1);
    if (base.empty() || base.size() > 8) return false;
    if (dot != std::string_view::npos && (ext.empty() || ext.size() > 3)) return false;
    for (char c : base)
        if (Forbidden(uint8_t(c))) return false;
    for (char c : ext)
        if (Forbidden(uint8_t(c))) return false;
    return true;
}

namespace {

// The naming of one directory over any kind of item: Host(i), ExeNoDot(i) and Name(i), the
// buffer of 13 characters where item i's DOS name goes; hostOrder[k] is the k-th in host name order.
template <typename Items, typename Order>
void NameAll(const Items& items, size_t count, const Order& hostOrder) {
    NameSet& names = state.names;
    names.Reset(count);
    auto dosName = [&items](int32_t i) -> const char* { return items.Name(size_t(i)); };
    state.rank.assign(count, 0xFF);  // 0xFF: needs an alias
    std::string& cp437 = state.scratch;
    // Pass 1: every host name that can show as itself claims its name; among case twins the
    // strongest claim wins, and the first in host name order among equals. The names of a batch
    // are made first, and the slots they go to fetched meanwhile, then they claim them: the table
    // of a large directory is larger than the processor's nearer caches.
    size_t aliases = 0;
    constexpr size_t kBatch = 16;
    uint32_t hashes[kBatch];
    uint8_t ranks[kBatch];
    for (size_t first = 0; first < count; first += kBatch) {
        size_t batch = std::min(kBatch, count - first);
        for (size_t b = 0; b < batch; ++b) {
            uint32_t i = hostOrder[first + b];
            char* out = items.Name(i);
            if (!NaturalName(items.Host(i), items.ExeNoDot(i), cp437, out, ranks[b])) {
                ranks[b] = 0xFF;
                continue;
            }
            hashes[b] = NameSet::Hash(out);
            names.Prefetch(hashes[b]);
        }
        for (size_t b = 0; b < batch; ++b) {
            uint32_t i = hostOrder[first + b];
            uint8_t rank = ranks[b];
            if (rank == 0xFF) {
                ++aliases;
                continue;
            }
            uint32_t hash = hashes[b];
            NameSet::Slot& slot = names.Find(items.Name(i), hash, dosName);
            if (slot.index < 0) {
                slot = NameSet::Slot{hash, int32_t(i)};
                state.rank[i] = rank;
            } else if (rank < state.rank[size_t(slot.index)]) {
                state.rank[size_t(slot.index)] = 0xFF;
                slot.index = int32_t(i);  // the same name, now given to the stronger claim
                state.rank[i] = rank;
                ++aliases;
            } else {
                ++aliases;
            }
        }
    }
    // Pass 2: the others get NAME~N.EXT with the lowest free number, in host name order.
    NameSet& counters = state.counters;
    // Most aliases of a directory share a few bases: the table grows with the bases.
    counters.Reset(0);
    std::vector<Counter>& keys = state.counterKeys;
    keys.clear();
    auto keyOf = [&keys](int32_t k) { return keys[size_t(k)].key; };
    std::string base, ext;
    char key[16], alias[32];
    for (size_t k = 0; k < count && aliases > 0; ++k) {
        uint32_t i = hostOrder[k];
        if (state.rank[i] != 0xFF) continue;
        AliasBasis(items.Host(i), items.ExeNoDot(i), cp437, base, ext);
        Join(key, base, kAliasKept, "", ext);
        uint32_t keyHash = NameSet::Hash(key);
        counters.MakeRoom(keys.size());
        NameSet::Slot& counterSlot = counters.Find(key, keyHash, keyOf);
        if (counterSlot.index < 0) {
            counterSlot = NameSet::Slot{keyHash, int32_t(keys.size())};
            Counter fresh{};
            std::memcpy(fresh.key, key, sizeof fresh.key);
            fresh.next = 1;
            keys.push_back(fresh);
        }
        Counter& counter = keys[size_t(counterSlot.index)];
        for (int32_t n = counter.next;; ++n) {
            char digits[12];
            char* d = digits + sizeof digits;
            *--d = '\0';
            for (uint32_t v = uint32_t(n); v > 0 || *d == '\0'; v /= 10) *--d = char('0' + v % 10);
            *--d = '~';
            size_t length = size_t(digits + sizeof digits - 1 - d);
            Join(alias, base, length < 8 ? 8 - length : 0, d, ext);
            uint32_t hash = NameSet::Hash(alias);
            NameSet::Slot& slot = names.Find(alias, hash, dosName);
            if (slot.index >= 0) continue;
            std::memcpy(items.Name(i), alias, 13);
            slot = NameSet::Slot{hash, int32_t(i)};
            counter.next = n + 1;
            break;
        }
    }
    names.Release();
    counters.Release();
}

struct InputItems {
    NameInput* items;
    std::string_view Host(size_t i) const { return std::string_view(items[i].host, items[i].length); }
    bool ExeNoDot(size_t i) const { return items[i].executableNoDot; }
    char* Name(size_t i) const { return items[i].dos; }
};

struct EntryItems {
    ViewEntry* entries;
    std::string_view Host(size_t i) const { return entries[i].HostName(); }
    bool ExeNoDot(size_t i) const { return entries[i].flags & kExecutableNoDot; }
    char* Name(size_t i) const { return entries[i].name; }
};

}  // namespace

void AssignDosNames(NameInput* items, size_t count, const uint32_t* hostOrder) {
    NameAll(InputItems{items}, count, hostOrder);
}

void AssignDosNames(ViewEntry* entries, size_t count) {
    struct InOrder {
        uint32_t operator[](size_t k) const { return uint32_t(k); }
    };
    NameAll(EntryItems{entries}, count, InOrder{});
}

std::vector<std::string> DosNamesOf(const std::vector<std::string>& hostNames,
                                    const std::vector<bool>& executableNoDot) {
    size_t n = hostNames.size();
    std::vector<NameInput> items(n);
    std::vector<uint32_t> order(n);
    for (size_t i = 0; i < n; ++i) {
        items[i] = NameInput{hostNames[i].data(),
                             uint32_t(hostNames[i].size()),
                             i < executableNoDot.size() && executableNoDot[i],
                             {}};
        order[i] = uint32_t(i);
    }
    std::sort(order.begin(), order.end(),
              [&](uint32_t a, uint32_t b) { return hostNames[a] < hostNames[b]; });
    AssignDosNames(items.data(), n, order.data());
    std::vector<std::string> out(n);
    for (size_t i = 0; i < n; ++i) out[i] = items[i].dos;
    return out;
}

}  // namespace pc::dosimpl

namespace pc {

bool ValidFileName(std::string_view name) {
    return dosimpl::IsValidShortName(name);
}

}  // namespace pc
