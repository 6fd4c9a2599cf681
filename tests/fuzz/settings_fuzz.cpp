// The machine's settings: any text either reads as a record or is refused with the item and why;
// a record read is written out as text that reads back as the same record.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "pc/settings.h"
#include "tests/fuzz/fuzz_drive.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string_view text(reinterpret_cast<const char*>(data), size);
    pc::PcSettings settings;
    std::string error;
    if (!pc::ParseSettings(text, settings, error)) {
        fuzz::Require(error.find(": ") != std::string::npos, "a refusal names the item and why");
        return 0;
    }
    std::string written = pc::FormatSettings(settings);
    pc::PcSettings back;
    fuzz::Require(pc::ParseSettings(written, back, error), "what is written reads back");
    fuzz::Require(back == settings, "what is written reads back as the same record");
    fuzz::Require(pc::FormatSettings(back) == written, "and is written the same again");
    return 0;
}
