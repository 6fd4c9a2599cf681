// The environment lookup: the shell asks only for COMSPEC, but by the DOS rules of its time.
#include <string_view>

#include "common/fields.h"
#include "program/program.h"
#include "shell/launch.h"

namespace shell {

common::String255 LookupEnvironment(std::string_view name) {
    while (!name.empty() && name.front() == ' ') name.remove_prefix(1);
    common::String255 wanted = common::UpperAscii(name);
    std::string_view key = wanted.View();
    if (!key.empty() && key.back() == '=') key.remove_suffix(1);

    const char* const* block = pc::EnvironmentBlock();
    for (; block && *block && **block; ++block) {
        common::String255 entry(*block);  // longer strings count as their first 255 characters
        std::string_view text = entry.View();
        size_t equals = text.find('=');
        if (equals == std::string_view::npos) continue;
        if (text.substr(0, equals) == key) return common::String255(text.substr(equals + 1));
    }
    return {};
}

}  // namespace shell
