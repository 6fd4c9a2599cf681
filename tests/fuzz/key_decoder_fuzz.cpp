// The key decoder on any byte stream, at any idle time, in every convention, with and without a
// terminal's own key strings: every call consumes within the bytes it was given, makes progress
// unless it asks for more, and a stream always drains.
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "host/decoder.h"
#include "tests/fuzz/fuzz_drive.h"

namespace {

// Key strings as terminfo entries have them, the odd ones among them: rxvt's modifier finals and
// lower-case arrows, the Linux console's ESC [ [ and ESC Tab, xterm's modifier parameters.
const char* Lookup(const char* name, void*) {
    static const char* const kEntry[][2] = {
        {"kf1", "\x1b[[A"},     {"kf2", "\x1bOQ"},    {"kf11", "\x1b[23~"}, {"kf13", "\x1b[1;2P"},
        {"kcbt", "\x1b\t"},     {"kDC", "\x1b[3$"},   {"kUP", "\x1b[a"},    {"kUP5", "\x1bOa"},
        {"kRIT5", "\x1b[1;5C"}, {"khome", "\x1b[7~"}, {"kdch1", "\x1b[3~"}, {"kf25", "\x1b[11^"},
    };
    for (const auto& e : kEntry) {
        if (std::strcmp(e[0], name) == 0) return e[1];
    }
    return nullptr;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 2) return 0;
    static pc::KeyStrings strings;
    if (strings.count == 0) pc::BuildKeyStrings(pc::KeyConvention::Xterm, Lookup, nullptr, strings);
    pc::DecoderOptions options;
    options.convention = pc::KeyConvention(data[0] & 3);
    options.escDisambiguated = data[0] & 4;
    options.strings = data[0] & 8 ? &strings : nullptr;
    uint64_t idleUs = uint64_t(data[1]) * 1000;  // 0 to 255 ms: both sides of the Esc timeout
    data += 2;
    size -= 2;
    size_t pos = 0;
    while (pos < size) {
        pc::DecodeOutput out = pc::DecodeKey(data + pos, size - pos, idleUs, options);
        fuzz::Require(out.consumed <= size - pos);
        switch (out.result) {
            case pc::DecodeResult::Accept:
            case pc::DecodeResult::Ignore:
                fuzz::Require(out.consumed > 0);
                pos += out.consumed;
                break;
            case pc::DecodeResult::Reject:
                pos += 1;  // the first byte goes on as a typed key
                break;
            case pc::DecodeResult::NeedMore: {
                // After the Esc timeout nothing may wait any longer.
                pc::DecodeOutput late = pc::DecodeKey(data + pos, size - pos, pc::kEscTimeoutUs + 1, options);
                fuzz::Require(late.result != pc::DecodeResult::NeedMore);
                pos += late.result == pc::DecodeResult::Reject ? 1 : late.consumed;
                fuzz::Require(late.result == pc::DecodeResult::Reject || late.consumed > 0);
                break;
            }
        }
    }
    return 0;
}
