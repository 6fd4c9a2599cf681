// The sort of a directory's names: the order is strcmp's for every kind of name set, eight bytes
// of key at a time or not: short names, names that end inside a key or on its edge, long shared
// prefixes, many names that agree far, bytes above 7Fh, sets small and large.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "name_sort.h"

namespace {

// The names in the order the sort gives, checking that it gives each index once.
std::vector<std::string> Sorted(const std::vector<std::string>& names) {
    pc::dosimpl::NameSortScratch scratch;
    std::vector<bool> seen(names.size());
    std::vector<std::string> out;
    for (const pc::dosimpl::NameKey& k : pc::dosimpl::SortByName(
             names.size(), [&](uint32_t i) { return names[i].c_str(); }, scratch)) {
        uint32_t i = k.index;
        EXPECT_LT(i, names.size());
        if (i >= names.size()) break;
        EXPECT_FALSE(seen[i]) << "index " << i << " twice";
        seen[i] = true;
        out.push_back(names[i]);
    }
    EXPECT_EQ(out.size(), names.size());
    return out;
}

std::vector<std::string> ByStrcmp(std::vector<std::string> names) {
    std::sort(names.begin(), names.end(), [](const std::string& a, const std::string& b) {
        return std::strcmp(a.c_str(), b.c_str()) < 0;
    });
    return names;
}

struct SortCase {
    const char* what;
    std::vector<std::string> names;  // as the directory lists them
    std::vector<std::string> sorted;
};

void PrintTo(const SortCase& c, std::ostream* os) {
    *os << c.what;
}

const std::string k40(40, 'p');  // a prefix that spans five keys

const SortCase kSortCases[] = {
    {"nothing", {}, {}},
    {"one name", {"a"}, {"a"}},
    {"one-byte names", {"b", "A", "a", "~", "0", "B"}, {"0", "A", "B", "a", "b", "~"}},
    {"a name before every longer one it begins",
     {"abcdefghi", "abcdefgh", "abc", "abcdefg", "abcdefghij", "ab", "abcdefghijklmnopq", "abcdefghijklmnop"},
     {"ab", "abc", "abcdefg", "abcdefgh", "abcdefghi", "abcdefghij", "abcdefghijklmnop",
      "abcdefghijklmnopq"}},
    {"names that differ at the last byte of a key, and at the first of the next",
     {"abcdefgB", "abcdefgA", "abcdefghB", "abcdefghA", "abcdefghijklmnoZ", "abcdefghijklmnoY",
      "abcdefghijklmnopB", "abcdefghijklmnopA"},
     {"abcdefgA", "abcdefgB", "abcdefghA", "abcdefghB", "abcdefghijklmnoY", "abcdefghijklmnoZ",
      "abcdefghijklmnopA", "abcdefghijklmnopB"}},
    {"a long shared prefix, the difference at its end or after it",
     {k40 + "b", k40 + "a", k40, k40 + "ab", k40 + "a" + k40 + "z", k40 + "a" + k40 + "y", k40.substr(1)},
     {k40.substr(1), k40, k40 + "a", k40 + "ab", k40 + "a" + k40 + "y", k40 + "a" + k40 + "z", k40 + "b"}},
    {"bytes above 7Fh after every ASCII byte, as unsigned bytes",
     {"caf\xC3\xA9", "cafe", "caf\x7F", "caf\xFF", "caf", "\xE2\x82\xAC", "z"},
     {"caf", "cafe", "caf\x7F", "caf\xC3\xA9", "caf\xFF", "z", "\xE2\x82\xAC"}},
    // Equal names, and equal names that end inside a key (20 bytes: none is read past its end).
    {"equal names side by side",
     {"same", "other", "same", "same name", "same", "twenty bytes, twice.", "twenty bytes, twice."},
     {"other", "same", "same", "same", "same name", "twenty bytes, twice.", "twenty bytes, twice."}},
    {"DOS names and aliases",
     {"REPORT~2.TXT", "REPORT~10.TXT", "README", "REPORT~1.TXT", "README.TXT", "R"},
     {"R", "README", "README.TXT", "REPORT~1.TXT", "REPORT~10.TXT", "REPORT~2.TXT"}},
};

class NameSortCases : public ::testing::TestWithParam<SortCase> {};

TEST_P(NameSortCases, OrderAsStrcmp) {
    const SortCase& c = GetParam();
    ASSERT_EQ(ByStrcmp(c.names), c.sorted) << "the case's own order";
    EXPECT_EQ(Sorted(c.names), c.sorted);
}

INSTANTIATE_TEST_SUITE_P(Names, NameSortCases, ::testing::ValuesIn(kSortCases));

// Many names that agree in a long prefix, in runs of every size around the point where the keys
// are counted instead of compared, and as large as a large directory.
TEST(NameSort, ManyNamesSharingPrefixes) {
    for (size_t n : {size_t(63), size_t(64), size_t(65), size_t(1000), size_t(100000)}) {
        std::vector<std::string> names;
        for (size_t i = 0; i < n; ++i) {
            std::string number = std::to_string((i * 7919) % n);
            switch (i % 4) {
                case 0:
                    names.push_back("Report " + number + " final draft.txt");
                    break;
                case 1:
                    names.push_back("Report " + number + " final draft.txt.bak");
                    break;
                case 2:
                    names.push_back("f" + number);
                    break;
                default:
                    names.push_back(std::string(20, 'q') + number);
                    break;
            }
        }
        EXPECT_EQ(Sorted(names), ByStrcmp(names)) << n << " names";
    }
}

// Random sets against std::sort with strcmp: alphabets of two letters (long shared prefixes
// everywhere) to all bytes but 0, lengths of 1 to 40, some names built on a common stem, equal
// names among them.
TEST(NameSort, RandomSetsAsStdSortWithStrcmp) {
    std::mt19937 rng(20240611);
    for (int round = 0; round < 300; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        std::uniform_int_distribution<int> sizeOf(0, round % 10 == 0 ? 5000 : 300);
        size_t n = size_t(sizeOf(rng));
        int alphabet = std::vector<int>{2, 3, 26, 255}[size_t(round) % 4];
        std::uniform_int_distribution<int> byte(0, alphabet - 1), length(1, 40), coin(0, 3);
        auto letter = [&] { return char(alphabet == 255 ? 1 + byte(rng) : 'a' + byte(rng)); };
        std::string stem;
        for (int i = length(rng); i > 0; --i) stem += letter();
        std::vector<std::string> names;
        for (size_t i = 0; i < n; ++i) {
            std::string name;
            int kind = coin(rng);
            if (kind == 0 && !names.empty()) {
                names.push_back(names[std::uniform_int_distribution<size_t>(0, names.size() - 1)(rng)]);
                continue;
            }
            if (kind == 1) name = stem.substr(0, size_t(length(rng)) % (stem.size() + 1));
            for (int j = length(rng) % 12; j >= 0; --j) name += letter();
            names.push_back(name);
        }
        std::vector<std::string> sorted = Sorted(names);
        ASSERT_EQ(sorted, ByStrcmp(names));
    }
}

}  // namespace
