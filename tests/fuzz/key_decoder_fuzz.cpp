// The key decoder on any byte stream, at any idle time: every call consumes within the bytes it
// was given, makes progress unless it asks for more, and a stream always drains.
#include <cstddef>
#include <cstdint>

#include "host/decoder.h"
#include "tests/fuzz/fuzz_drive.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 2) return 0;
    pc::DecoderOptions options;
    options.linuxConsole = data[0] & 1;
    options.escDisambiguated = data[0] & 2;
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
