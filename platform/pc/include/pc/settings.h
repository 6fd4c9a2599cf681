// The machine's settings as one typed record: what a program that makes its own machine takes
// from the environment variable TAVPC, what the launcher's options give, and what a host program
// of the menus is handed so that a program of ours it starts sees the same machine. The record
// becomes text only where the environment is read or written (ParseSettings, FormatSettings).
//
// The text is a list separated by ";": "C=/srv/dos;D=/data;mono;pace=off;trace=/tmp/run.log".
// A value that holds ";" (or begins with a double quote) is written in double quotes, a quote
// inside doubled: trace="/tmp/a;b.log". Every path that can be named can be carried.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "pc/machine.h"

namespace pc {

// Where the speaker sounds. Default: the sound server, or the recorder on a headless machine (or
// the WAV file when one is named).
enum class Speaker : uint8_t { Default, Server, Bell, Off, Wav, Record };
// The display adapter; Default leaves it as the machine has it (monochrome when NO_COLOR is set).
enum class Adapter : uint8_t { Default, Colour, Mono };
// Pacing of direct-video output by the virtual retrace; Default leaves the machine's (on).
enum class Pace : uint8_t { Default, On, Off };

struct PcSettings {
    std::array<std::string, kDrives> drives = {};  // each drive's host directory; empty: not set here
    Adapter adapter = Adapter::Default;
    Pace pace = Pace::Default;
    Speaker speaker = Speaker::Default;  // "wav=" sets Wav
    std::string wav = {};                // the WAV file the speaker writes; empty: none
    std::string trace = {};              // the trace file; empty: no trace
    std::string cd = {};                 // the DOS current directory to start in; empty: as it is
    bool resume = false;                 // the shell comes back to the menus it left
    bool operator==(const PcSettings&) const = default;
};

// A speaker by its name in the settings. `forUsers`: only the back ends a user chooses from
// (server, bell, off); the others serve tests.
bool SpeakerNamed(std::string_view name, Speaker& speaker, bool forUsers = false);
const char* SpeakerName(Speaker speaker);   // "" for Default
std::string SpeakerChoices(bool forUsers);  // "server, bell or off"
bool PaceNamed(std::string_view name, Pace& pace);

// Why a path cannot be a setting held in `room` bytes of the machine, or null when it can.
const char* PathProblem(std::string_view path, size_t room);

// The text of TAVPC as a record. False with "ITEM: why" for an item not understood; items that
// come later win over earlier ones.
bool ParseSettings(std::string_view text, PcSettings& settings, std::string& error);
// The record as TAVPC text; ParseSettings gives the record back.
std::string FormatSettings(const PcSettings& settings);
// For a message: a text, or its start when it is long.
std::string ShownText(std::string_view text);
// For a message: one item as FormatSettings writes it ("C=/srv/dos"), as ShownText shows it.
std::string ShownItem(std::string_view name, std::string_view value);

// What this machine has now (its drive map, adapter, pacing, speaker, trace), for a program that
// will make a machine of its own: with it in TAVPC, it sees the same drives.
PcSettings MachineSettings();

}  // namespace pc
