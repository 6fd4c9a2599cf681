// The decoder under hostile input: random byte streams cut into random reads, fed as the input
// pump feeds them (a pending buffer of the machine's size between reads, the Esc timeout only
// when the terminal has been quiet).
#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "host/decoder.h"
#include "host/terminfo.h"

namespace pc {
namespace {

constexpr size_t kPending = 32;  // what the machine keeps of an unfinished sequence between reads

struct Event {
    KeyEventKind kind;
    uint16_t word;
    bool operator==(const Event& o) const { return kind == o.kind && word == o.word; }
};

// Decodes what is buffered; checks every answer against the bytes it was given. Returns false
// (with a failure recorded) when the decoder breaks its contract.
bool DecodeBuffered(std::string& pending, uint64_t idleUs, const DecoderOptions& options,
                    std::vector<Event>& events, const std::string& context) {
    size_t pos = 0;
    const auto* b = reinterpret_cast<const uint8_t*>(pending.data());
    while (pos < pending.size()) {
        size_t left = pending.size() - pos;
        DecodeOutput out = DecodeKey(b + pos, left, idleUs, options);
        if (out.result == DecodeResult::NeedMore) {
            if (idleUs >= kEscTimeoutUs) {
                ADD_FAILURE() << "waits for more after the timeout, " << left << " bytes left; " << context;
                return false;
            }
            break;
        }
        if (out.result == DecodeResult::Reject) {
            events.push_back({KeyEventKind::Key, KeyWordForByte(b[pos])});
            pos += 1;
            continue;
        }
        if (out.consumed == 0 || out.consumed > left) {
            ADD_FAILURE() << "consumed " << out.consumed << " of " << left << "; " << context;
            return false;
        }
        if (out.result == DecodeResult::Accept) {
            if (out.event.kind == KeyEventKind::None) {
                ADD_FAILURE() << "accepted an empty event; " << context;
                return false;
            }
            events.push_back({out.event.kind, out.event.word});
        }
        pos += out.consumed;
    }
    pending.erase(0, pos);
    if (pending.size() > kPending) pending.clear();  // as the pump: no sequence is that long
    return true;
}

struct Fed {
    std::vector<Event> events;
    bool ok = true;
};

// Feeds `stream` in reads of 1..maxChunk bytes; `quiet` decides per read whether the terminal
// was silent past the Esc timeout before the next one. At the end the terminal stays quiet, and
// what is left must drain without a byte more.
template <typename Quiet>
Fed Feed(const std::string& stream, std::mt19937& rng, size_t maxChunk, Quiet quiet,
         const DecoderOptions& options, const std::string& context) {
    Fed fed;
    std::string pending;
    size_t at = 0;
    while (at < stream.size()) {
        size_t n = std::min(stream.size() - at, size_t(1 + rng() % maxChunk));
        pending.append(stream, at, n);
        at += n;
        if (!DecodeBuffered(pending, rng() % kEscTimeoutUs, options, fed.events, context))
            return fed.ok = false, fed;
        if (quiet() &&
            !DecodeBuffered(pending, kEscTimeoutUs + rng() % 1000000, options, fed.events, context))
            return fed.ok = false, fed;
    }
    if (!DecodeBuffered(pending, kEscTimeoutUs, options, fed.events, context)) return fed.ok = false, fed;
    if (!pending.empty()) {
        ADD_FAILURE() << pending.size() << " bytes never decoded after the timeout; " << context;
        fed.ok = false;
    }
    return fed;
}

// Pieces that steer random streams into the decoder's paths: introducers, parameters, finals,
// string terminators, UTF-8 leads and continuations, long digit runs.
std::string Piece(std::mt19937& rng) {
    static const char* const kPieces[] = {
        "\x1b",     "\x1b[",  "\x1bO",  "\x1b\x1b", "$",      "^",     "@",      "a",
        "c",        "4h",     "\x1b]",  "\x1bP",    "\x1b_",  "\x1b^", "\x1b[[", "\x1b[M",
        "\x1b[<",   "\x1b[?", "\x1b[>", ";",        ":",      "~",     "u",      "M",
        "m",        "A",      "R",      "\x07",     "\x1b\\", "\xc3",  "\xa9",   "\xe2\x94",
        "\xf0\x9f", "\x80",   "\xff",   "\r",       "\x7f",   " ",     "1;2",    "57441",
    };
    uint32_t kind = rng() % 10;
    if (kind < 6) return kPieces[rng() % (sizeof kPieces / sizeof kPieces[0])];
    if (kind < 8) return std::string(1, char(rng() & 0xFF));
    // A run of digits long enough to overflow any counter that does not saturate.
    return std::string(1 + rng() % 40, char('0' + rng() % 10));
}

TEST(DecoderRobust, RandomStreamsAreConsumedWhole) {
    // Every convention, with and without the key strings of a terminfo entry that has many.
    static KeyStrings rxvt;
    ReadTerminalEntry("rxvt-unicode-256color", &rxvt);
    for (uint32_t seed = 1; seed <= 3000; ++seed) {
        std::mt19937 rng(seed);
        std::string stream;
        size_t want = rng() % 400;
        while (stream.size() < want) stream += Piece(rng);
        DecoderOptions options;
        options.convention = KeyConvention(seed % 4);
        options.strings = (seed & 4) != 0 ? &rxvt : nullptr;
        options.escDisambiguated = (seed & 8) != 0;
        uint32_t quietOneIn = 1 + rng() % 8;
        Fed fed = Feed(
            stream, rng, 1 + rng() % 64, [&] { return rng() % quietOneIn == 0; }, options,
            "seed " + std::to_string(seed));
        if (!fed.ok) break;  // one reproducible seed is enough to report
    }
}

TEST(DecoderRobust, ParameterRunsOfAnyLengthDecodeOrDrop) {
    // Whole sequences with huge numbers in one read: decoded or dropped, never a stray key.
    for (const char* intro : {"\x1b[", "\x1bO", "\x1b[<", "\x1b[?"}) {
        for (size_t digits : {9, 10, 11, 20, 31, 40, 200}) {
            for (const char* final : {"A", "P", "~", "u", "M", "R"}) {
                std::string seq = std::string(intro) + std::string(digits, '9') + final;
                std::vector<Event> events;
                std::string pending = seq;
                ASSERT_TRUE(DecodeBuffered(pending, 0, {}, events, "sequence " + seq.substr(1)));
                EXPECT_LE(events.size(), 1u) << "sequence " << seq.substr(1) << " broke into keys";
            }
        }
    }
}

struct Token {
    std::string bytes;
    std::vector<Event> events;
};

Event K(uint16_t word) {
    return {KeyEventKind::Key, word};
}

// Complete sequences and what they give; none of them is a prefix of another's meaning, so
// however they are cut between reads the decoded events must be the same.
const std::vector<Token>& Tokens() {
    static const std::vector<Token> tokens = {
        {"a", {K(0x1E61)}},
        {"Z", {K(0x2C5A)}},
        {"\r", {K(0x1C0D)}},
        {"[", {K(0x1A5B)}},
        {"~", {K(0x297E)}},
        {"\x1bw", {K(0x1100)}},
        {"\x1b[A", {K(0x4800)}},
        {"\x1bOB", {K(0x5000)}},
        {"\x1b[3~", {K(0x5300)}},
        {"\x1b[21~", {K(0x4400)}},
        {"\x1b[1;5C", {K(0x7400)}},
        {"\x1bO2P", {K(0x5400)}},
        {"\x1b[97;5u", {K(0x1E01)}},  // kitty Ctrl+A
        {"\x1b[57441u", {{KeyEventKind::ShiftState, 0}}},
        {"\x1b[<0;10;5M", {{KeyEventKind::Mouse, 0}}},
        {"\x1b[?1u", {{KeyEventKind::KittyAnswer, 1}}},
        {"\x1b[?64;1;2;6;22c", {}},  // device attributes: dropped whole
        {"\x1b[12;40R", {{KeyEventKind::CursorReport, 0}}},
        {"\x1b]11;rgb:0/0/0\x07", {}},    // colour answer ended by BEL
        {"\x1b]11;rgb:0/0/0\x1b\\", {}},  // ... and by ST
        {"\xc3\xa9", {K(0x82)}},          // e acute in code page 437
        {"\xe2\x94\x80", {K(0xC4)}},      // box drawing horizontal
    };
    return tokens;
}

TEST(DecoderRobust, KnownSequencesSurviveAnyCutBetweenReads) {
    const std::vector<Token>& tokens = Tokens();
    for (uint32_t seed = 1; seed <= 2000; ++seed) {
        std::mt19937 rng(seed);
        std::string stream;
        std::vector<Event> expected;
        size_t count = 1 + rng() % 40;
        for (size_t i = 0; i < count; ++i) {
            const Token& t = tokens[rng() % tokens.size()];
            stream += t.bytes;
            expected.insert(expected.end(), t.events.begin(), t.events.end());
        }
        // The terminal writes each sequence at once, so quiet gaps fall between them only:
        // here never, and reads are cut anywhere.
        Fed fed = Feed(
            stream, rng, 1 + rng() % 24, [] { return false; }, {}, "seed " + std::to_string(seed));
        ASSERT_TRUE(fed.ok);
        ASSERT_EQ(fed.events, expected) << "seed " << seed;
    }
}

}  // namespace
}  // namespace pc
