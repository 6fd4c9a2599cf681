// The machine's settings written out as the list a program of its own reads them from.
#include <cstring>
#include <string>
#include <string_view>

#include "pc/machine_state.h"

namespace pc {

std::string MachineSettings() {
    const MachineState& m = Machine();
    std::string list;
    auto add = [&list](std::string_view item) {
        if (!list.empty()) list += ';';
        list += item;
    };
    for (int d = 0; d < kDrives; ++d) {
        const DriveState& drive = m.dos.drive[d];
        // A semicolon in the root would read as the end of the item, so such a drive is left out.
        // Drive 2 with root /games gives C=/games.
        if (!drive.mapped || std::strchr(drive.root, ';')) continue;
        add(std::string(1, char('A' + d)) + "=" + drive.root);
    }
    add(m.settings.mono ? "mono" : "colour");
    add(m.settings.pace ? "pace=on" : "pace=off");
    // Here the path stands in for the speaker's name. With wav chosen but its path empty or
    // holding a semicolon, neither branch adds an item, because the second one excludes wav.
    if (std::strcmp(m.settings.speaker, "wav") == 0 && m.settings.wavPath[0] &&
        !std::strchr(m.settings.wavPath, ';')) {
        add(std::string("wav=") + m.settings.wavPath);
    } else if (m.settings.speaker[0] && std::strcmp(m.settings.speaker, "wav") != 0) {
        add(std::string("speaker=") + m.settings.speaker);
    }
    if (m.settings.tracePath[0] && !std::strchr(m.settings.tracePath, ';'))
        add(std::string("trace=") + m.settings.tracePath);
    return list;
}

}  // namespace pc
