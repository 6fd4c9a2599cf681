// tavrun's --speaker option: the back ends a user chooses from, and a clear refusal otherwise.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "launcher/launcher.h"

namespace {

// Feeds each command line of a table to ParseOptions and checks the verdict, then the chosen back
// end or the refusal text.
TEST(LauncherOptions, SpeakerChoosesTheBackEnd) {
    struct Case {
        std::vector<const char*> args;
        bool ok;
        // Compared only when parsing succeeds, so refused rows leave it as {}.
        pc::Speaker speaker;
    };
    const Case cases[] = {
        {{}, true, pc::Speaker::Default},
        {{"--speaker=server"}, true, pc::Speaker::Server},
        {{"--speaker", "bell"}, true, pc::Speaker::Bell},
        {{"--speaker=off"}, true, pc::Speaker::Off},
        {{"--speaker=loud"}, false, {}},
        {{"--speaker=record"}, false, {}},  // for tests, not for users
        {{"--speaker=wav"}, false, {}},
        {{"--speaker"}, false, {}},
    };
    for (const Case& c : cases) {
        // The program name fills argv[0] and the row's words follow: {"--speaker", "bell"} gives a
        // count of 3.
        std::vector<char*> argv = {const_cast<char*>("tavrun")};
        for (const char* a : c.args) argv.push_back(const_cast<char*>(a));
        tavrun::Options options;
        std::string error;
        bool ok = tavrun::ParseOptions(int(argv.size()), argv.data(), options, error);
        // The first row has no words, so args[0] must not be read there.
        SCOPED_TRACE(c.args.empty() ? "(none)" : c.args[0]);
        EXPECT_EQ(ok, c.ok);
        if (ok) {
            EXPECT_EQ(options.settings.speaker, c.speaker);
        } else {
            // An unknown value and a missing one get the same message.
            EXPECT_EQ(error, "--speaker takes server, bell or off");
        }
    }
}

}  // namespace
