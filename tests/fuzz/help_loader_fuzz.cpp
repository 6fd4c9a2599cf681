// The help loader on any bytes, given whole or in pieces: the store stays within its slots, a
// loaded text ends on a page boundary, and the pieces give the same store as the whole.
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "tests/fuzz/fuzz_drive.h"
#include "viewer/helptext.h"

using namespace viewer;

namespace {

HelpStore whole, pieces;

bool SameStore(const HelpStore& a, const HelpStore& b) {
    if (a.lineCount != b.lineCount) return false;
    for (int i = 1; i <= a.lineCount && i <= kHelpSlots; ++i)
        if (a.slot[i].View() != b.slot[i].View() || a.attr[i] != b.attr[i]) return false;
    return std::memcmp(a.titleChar, b.titleChar, sizeof a.titleChar) == 0;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    size_t piece = size_t(data[0] % 17) + 1;
    ++data;
    --size;
    LoadHelpBytes(data, size, whole);
    fuzz::Require(whole.lineCount >= 0 && whole.lineCount <= kHelpSlots, "the store holds its slots");
    fuzz::Require((whole.lineCount + 1) % kHelpPageLines == 0, "the text ends on a page boundary");
    for (int i = 1; i <= whole.lineCount; ++i)
        fuzz::Require(whole.slot[i].Length() <= kHelpWidth, "lines fit");
    StartHelpText(pieces, whole.encoding);
    for (size_t at = 0; at < size; at += piece) {
        size_t n = size - at < piece ? size - at : piece;
        if (!FeedHelpText(pieces, data + at, n)) break;
    }
    FinishHelpText(pieces);
    fuzz::Require(SameStore(whole, pieces), "pieces load as the whole");
    return 0;
}
