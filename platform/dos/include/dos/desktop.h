// The desktop's application entries: the *.desktop files that packages put under applications/
// of each XDG data directory, read as desktop environments read them (the first directory wins a
// name, only the [Desktop Entry] group, hidden and foreign entries left out), so that the menus
// offer what the user's desktop offers. The menu generator puts them in its menus, the launcher
// starts one as it says.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

namespace pc {

// One argument of an entry's command after its escapes, quotes and field codes: its text, and
// for the one argument that takes the files the user picks (%f %F %u %U), where they go in it.
struct DesktopArgument {
    std::string text;
    bool takesFile = false;
    size_t fileAt = 0;  // the place in text where the picked file goes
};

struct DesktopApp {
    std::string id;    // desktop-file-id: "org.example.Viewer.desktop", "kde-app.desktop"
    std::string file;  // host path of the entry
    // Name in the user's language (LC_ALL, LC_MESSAGES, LANG), valid UTF-8, no control
    // characters.
    std::string name;
    std::vector<std::string> categories;
    std::string program;   // host path of the command's program, as found on PATH
    std::string identity;  // the program's ProgramIdentity (by DesktopApplications)
    std::vector<DesktopArgument> arguments;
    bool terminal = false;
    std::string workingDirectory;  // Path, or empty
};

// Every application entry the desktop offers here, by desktop-file-id (the first data directory
// that has an id wins, $XDG_DATA_HOME before $XDG_DATA_DIRS): of Type=Application, not Hidden or
// NoDisplay, shown in $XDG_CURRENT_DESKTOP by OnlyShowIn and NotShowIn, with its TryExec and its
// program there; an entry for the desktop (Terminal=false) only where a display is. In id order.
std::vector<DesktopApp> DesktopApplications();

// One entry file read for starting it, whatever a menu would show (Hidden, NoDisplay and the
// desktops it is for do not matter then): false with the reason when it is no application whose
// program is here.
[[nodiscard]] bool ReadDesktopEntry(const std::string& hostPath, DesktopApp& app, std::string& reason);

// Whether a display for desktop programs is there (DISPLAY or WAYLAND_DISPLAY).
bool DisplayPresent();

// What makes two paths the same program: the real path of its directory and its own name, so
// /bin/htop and /usr/bin/htop are one program where /bin is a link to usr/bin, but vi and the vim
// it links to are two (a program may act by the name it is run as).
std::string ProgramIdentity(const std::string& hostPath);

}  // namespace pc
