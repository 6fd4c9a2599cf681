// The machine's settings as TAVPC text: every record written out reads back the same, whatever its
// paths hold; the lists users already write keep their meaning; an item not understood is named
// with the reason; and what a machine has reaches the machine of a program that reads it.
#include "pc/settings.h"

#include <gtest/gtest.h>

#include <string>

#include "dos/dos.h"
#include "pc/machine_state.h"
#include "program/program.h"
#include "tests/support/temp_folder.h"

namespace {

// Puts each root in the slot of its letter, counted from A: 'C' goes to slot 2, 'Z' to slot 25.
// Letters must be capitals, since nothing here folds or checks them and 'c' would give 34. Drives
// not listed keep their default.
pc::PcSettings Drives(std::initializer_list<std::pair<char, std::string>> roots) {
    pc::PcSettings s;
    for (const auto& [letter, root] : roots) s.drives[size_t(letter - 'A')] = root;
    return s;
}

// Works on its own copy of the record, so a table entry can start from Drives() and set further
// fields within one expression. The change is a plain function pointer, so a lambda passed here
// must capture nothing.
pc::PcSettings With(pc::PcSettings s, void (*change)(pc::PcSettings&)) {
    change(s);
    return s;
}

TEST(SettingsText, EveryRecordReadsBackAsItWasWritten) {
    // One slash and kHostPathMax - 2 letters make kHostPathMax - 1 characters, which leaves one
    // place for a terminating zero in a buffer of kHostPathMax.
    const std::string longest = "/" + std::string(pc::kHostPathMax - 2, 'p');
    struct Case {
        const char* what;
        pc::PcSettings settings;
        const char* text;  // as written, where it matters that it reads well; null: not checked
    };
    // A value is quoted only if it holds a ; or begins with a quote, and only then are the quotes
    // inside it doubled: "q becomes an opening quote, two for the one it holds, q and a closing
    // quote. A WAV path alone implies the wav speaker, so no speaker item is written. With the
    // bell, speaker=bell must follow wav=, because reading wav= selects the WAV back end.
    const Case cases[] = {
        {"nothing", {}, ""},
        {"drives", Drives({{'C', "/srv/dos"}, {'D', "/data"}, {'Z', "/"}}), "C=/srv/dos;D=/data;Z=/"},
        {"spaces, = and UTF-8 go as they are", Drives({{'E', "/home/ann/Müsik = sång/x y"}}),
         "E=/home/ann/Müsik = sång/x y"},
        {"a ; in quotes", Drives({{'C', "/tmp/a;b"}}), "C=\"/tmp/a;b\""},
        {"a quote inside goes as it is", Drives({{'C', "/tmp/say \"hi\""}}), "C=/tmp/say \"hi\""},
        {"a leading quote is quoted, doubled", Drives({{'C', "\"q"}}), "C=\"\"\"q\""},
        {"quotes and ;", Drives({{'C', "\";\";\"\""}}), nullptr},
        {"a newline", {.trace = "/tmp/two\nlines.log"}, "trace=/tmp/two\nlines.log"},
        {"the longest path", {.trace = longest}, nullptr},
        {"mono, no pacing", {.adapter = pc::Adapter::Mono, .pace = pc::Pace::Off}, "mono;pace=off"},
        {"colour, pacing", {.adapter = pc::Adapter::Colour, .pace = pc::Pace::On}, "colour;pace=on"},
        {"bell", {.speaker = pc::Speaker::Bell}, "speaker=bell"},
        {"server", {.speaker = pc::Speaker::Server}, "speaker=server"},
        {"off", {.speaker = pc::Speaker::Off}, "speaker=off"},
        {"record", {.speaker = pc::Speaker::Record}, "speaker=record"},
        {"wav without a file", {.speaker = pc::Speaker::Wav}, "speaker=wav"},
        {"a WAV file", {.speaker = pc::Speaker::Wav, .wav = "/tmp/out;1.wav"}, "wav=\"/tmp/out;1.wav\""},
        {"a WAV file, then the bell",
         {.speaker = pc::Speaker::Bell, .wav = "/tmp/o.wav"},
         "wav=/tmp/o.wav;speaker=bell"},
        {"a trace holding ;", {.trace = "/tmp/run;1.log"}, "trace=\"/tmp/run;1.log\""},
        {"cd and resume", {.cd = "C:\\MENUS\\SUB", .resume = true}, "cd=C:\\MENUS\\SUB;resume"},
        {"everything",
         With(Drives({{'C', "/a;b"}, {'Y', "/ü ; ="}}),
              [](pc::PcSettings& s) {
                  s.adapter = pc::Adapter::Mono;
                  s.pace = pc::Pace::Off;
                  s.speaker = pc::Speaker::Off;
                  // This path needs quotes for its ; alone, while the trace below also begins with
                  // a quote, so its own quotes must be doubled as well.
                  s.wav = "/w=1;.wav";
                  s.trace = "\"t\";";
                  s.cd = "D:\\X";
                  s.resume = true;
              }),
         nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::string text = pc::FormatSettings(c.settings);
        if (c.text) {
            EXPECT_EQ(text, c.text);
        }
        // Read into a fresh record, so that a setting the text leaves out has to match its
        // default.
        pc::PcSettings back;
        std::string error;
        ASSERT_TRUE(pc::ParseSettings(text, back, error)) << text << ": " << error;
        EXPECT_TRUE(back == c.settings) << text << " reads back as " << pc::FormatSettings(back);
    }
}

// What users and scripts wrote before keeps its meaning.
TEST(SettingsText, ListsAsUsersWriteThemKeepTheirMeaning) {
    struct Case {
        const char* text;
        pc::PcSettings settings;
    };
    // Items apply from left to right and the last one wins, so wav= after speaker=bell switches to
    // the WAV back end. Empty items between semicolons are skipped, a drive letter may be small,
    // and only the first = divides name from value. An empty trace= is accepted and clears an
    // earlier one.
    const Case cases[] = {
        {"C=/srv/dos;D=/media/data;mono;pace=off", With(Drives({{'C', "/srv/dos"}, {'D', "/media/data"}}),
                                                        [](pc::PcSettings& s) {
                                                            s.adapter = pc::Adapter::Mono;
                                                            s.pace = pc::Pace::Off;
                                                        })},
        {"c=/lower", Drives({{'C', "/lower"}})},
        {"C=/first;C=/second", Drives({{'C', "/second"}})},
        {";;color;", {.adapter = pc::Adapter::Colour}},
        {"mono;colour", {.adapter = pc::Adapter::Colour}},
        {"speaker=bell;wav=/w.wav", {.speaker = pc::Speaker::Wav, .wav = "/w.wav"}},
        {"trace=", {}},
        {"trace=/a;trace=", {}},
        {"trace=/a\"b", {.trace = "/a\"b"}},
        {"trace=/x=y", {.trace = "/x=y"}},
        {"cd=C:\\DIR;resume", {.cd = "C:\\DIR", .resume = true}},
        {"", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        pc::PcSettings s;
        std::string error;
        ASSERT_TRUE(pc::ParseSettings(c.text, s, error)) << error;
        EXPECT_TRUE(s == c.settings) << pc::FormatSettings(s);
    }
}

TEST(SettingsText, AnItemNotUnderstoodIsNamedWithTheReason) {
    // This is kHostPathMax + 1 characters long, two more than the longest path the round trip
    // above accepts.
    const std::string longPath = "/" + std::string(pc::kHostPathMax, 'w');
    struct Case {
        std::string text;
        std::string error;
    };
    // Names are matched by case, so Mono is unknown although mono is not. An unclosed quote takes
    // in the rest of the list, which is why ;mono appears in that error. An item too long to show
    // is cut to 60 characters before the dots: "wav=/" is 5 and 55 letters follow, "cd=C:\" is 6
    // and 54 follow.
    const Case cases[] = {
        {"nonsense", "nonsense: unknown setting"},
        {"mono;Mono", "Mono: unknown setting"},
        {"mono=yes", "mono=yes: unknown setting"},
        {"=x", "=x: unknown setting"},
        {"pace=fast", "pace=fast: pace takes on or off"},
        {"mono;speaker=loud;pace=off",
         "speaker=loud: unknown speaker back end (server, bell, off, wav or record)"},
        {"wav=", "wav=: no path"},
        {"C=", "C=: no path"},
        {"cd=", "cd=: no path"},
        {"mono;trace=\"/tmp/a;mono", "trace=\"/tmp/a;mono: no closing quote"},
        {"trace=\"/tmp/a\"b;mono", "trace=\"/tmp/a\"b: text after the closing quote"},
        {"wav=" + longPath, "wav=/" + std::string(55, 'w') + "...: path too long"},
        {"cd=C:\\" + std::string(pc::kDosPathMax, 'D'),
         "cd=C:\\" + std::string(54, 'D') + "...: path too long"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text.substr(0, 40));
        // The trace is set beforehand so that a failed parse which cleared or replaced the record
        // would show.
        pc::PcSettings s = {.trace = "/kept"};
        std::string error;
        EXPECT_FALSE(pc::ParseSettings(c.text, s, error));
        EXPECT_EQ(error, c.error);
        EXPECT_EQ(s.trace, "/kept") << "a list not understood sets nothing";
    }
}

// A machine's settings written out for a host program and read by a program of ours that it
// starts: that program's machine has the same drives, adapter, pacing, speaker and trace.
TEST(MachineSettings, ReachTheMachineOfAProgramThatReadsThem) {
    // The folders must exist before the settings are applied, because a drive whose root is no
    // directory is refused. Their names hold the characters that matter to the text form:
    // semicolon, equals sign, space, quote and a UTF-8 letter.
    TempFolder folder("tavsettings");
    folder.MakeFolder("a;b=c d/ü");
    folder.MakeFolder("\"quoted\"");
    pc::StartHeadlessMachine();
    pc::PcSettings given = Drives({{'D', folder.Host("a;b=c d/ü")}, {'E', folder.Host("\"quoted\"")}});
    given.adapter = pc::Adapter::Mono;
    given.pace = pc::Pace::On;
    given.speaker = pc::Speaker::Bell;
    given.trace = folder.Host("a;b=c d/trace;1.log");
    std::string error;
    ASSERT_TRUE(pc::ApplySettings(given, error)) << error;
    // Taken from the machine and not from the record given, and before the restart below, which
    // begins with a fresh machine.
    pc::PcSettings had = pc::MachineSettings();
    std::string text = pc::FormatSettings(had);

    pc::StartHeadlessMachine();  // the other program's machine, fresh
    pc::PcSettings read;
    ASSERT_TRUE(pc::ParseSettings(text, read, error)) << text << ": " << error;
    ASSERT_TRUE(pc::ApplySettings(read, error)) << error;
    pc::PcSettings now = pc::MachineSettings();
    EXPECT_TRUE(now == had) << text << "\nbecame\n" << pc::FormatSettings(now);
    const pc::MachineState& m = pc::Machine();
    // Comparing the two records would miss an item lost in the same way on both machines, so the
    // machine's own fields are checked against what was first given.
    EXPECT_STREQ(m.dos.drive['D' - 'A'].root, folder.Host("a;b=c d/ü").c_str());
    EXPECT_STREQ(m.dos.drive['E' - 'A'].root, folder.Host("\"quoted\"").c_str());
    EXPECT_TRUE(m.settings.mono);
    EXPECT_TRUE(m.settings.pace);
    EXPECT_EQ(m.settings.speaker, pc::Speaker::Bell);
    EXPECT_EQ(std::string(m.settings.tracePath), given.trace);
}

// What the machine cannot take is refused with the item that says it.
TEST(MachineSettings, AnItemTheMachineCannotTakeIsNamed) {
    pc::StartHeadlessMachine();
    struct Case {
        const char* what;
        pc::PcSettings settings;
        std::string error;
    };
    // The error shows the item as it would be written in a list, so the path with a ; appears in
    // quotes although the record holds none. The long trace is cut to 60 characters: 7 for
    // "trace=/" and 53 letters.
    const Case cases[] = {
        {"no such directory", Drives({{'Q', "/no/such;dir"}}), "Q=\"/no/such;dir\": no such directory"},
        {"no such DOS directory", {.cd = "C:\\NO\\SUCH"}, "cd=C:\\NO\\SUCH: no such DOS directory"},
        {"a trace too long",
         {.trace = "/" + std::string(pc::kHostPathMax, 't')},
         "trace=/" + std::string(53, 't') + "...: path too long"},
    };
    // The cases share one machine with no restart between them, so anything a refused record left
    // behind would still be there for the checks after the loop.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::string error;
        EXPECT_FALSE(pc::ApplySettings(c.settings, error));
        EXPECT_EQ(error, c.error);
    }
    EXPECT_FALSE(pc::DriveExists('Q'));
    EXPECT_EQ(pc::Machine().settings.tracePath[0], '\0');
}

}  // namespace
