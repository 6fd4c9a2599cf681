// tavrun's --speaker option: the back ends a user chooses from, and a clear refusal otherwise.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "launcher/launcher.h"

namespace {

TEST(LauncherOptions, SpeakerChoosesTheBackEnd) {
    struct Case {
        std::vector<const char*> args;
        bool ok;
        const char* speaker;
    };
    // No option at all is valid and leaves the speaker empty. The value may follow an equals sign
    // or come as the next argument, and an option without a value is refused.
    const Case cases[] = {
        {{}, true, ""},
        {{"--speaker=server"}, true, "server"},
        {{"--speaker", "bell"}, true, "bell"},
        {{"--speaker=off"}, true, "off"},
        {{"--speaker=loud"}, false, ""},
        {{"--speaker=record"}, false, ""},  // for tests, not for users
        {{"--speaker"}, false, ""},
    };
    for (const Case& c : cases) {
        // The program name takes argv[0], so the case with "--speaker" and "bell" passes a count
        // of 3.
        std::vector<char*> argv = {const_cast<char*>("tavrun")};
        for (const char* a : c.args) argv.push_back(const_cast<char*>(a));
        tavrun::Options options;
        std::string error;
        bool ok = tavrun::ParseOptions(int(argv.size()), argv.data(), options, error);
        SCOPED_TRACE(c.args.empty() ? "(none)" : c.args[0]);
        EXPECT_EQ(ok, c.ok);
        if (ok) {
            EXPECT_EQ(options.speaker, c.speaker);
        } else {
            // Unknown, test-only and absent values must all give this text, though other words may
            // surround it.
            EXPECT_NE(error.find("--speaker takes server, bell or off"), std::string::npos) << error;
        }
    }
}

}  // namespace
