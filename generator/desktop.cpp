// The desktop's applications in the menus. A menu with DESKTOP records gets the entries whose
// categories hold one of them, after the items it has, sorted by name. Each becomes an item line:
//  - a terminal program (Terminal=true) whose command a menu item can say exactly is an item like
//    any other: its directory, its program, its parameters, and field 6 "Y", since a program
//    that runs in a terminal is interactive and wants the whole of it;
//  - any other entry is named by its own file in field 3 (a path with a dot, which the shell
//    hands over as written); the launcher starts such an item as the entry says, a program for
//    the desktop detached from the terminal. The files the user picks ({*.*} in field 4, for
//    %f %F %u %U) go where the entry's command takes them.
// The names are UTF-8 in the entries; the menus take them in the table's encoding: UTF-8 for a
// table in UTF-8 or plain ASCII (as the shipped one), so that Linux tools read the menus and no
// character is lost, code page 437 for a table in code page 437, so that no menu mixes the two.
#include "dos/desktop.h"

#include <algorithm>
#include <map>
#include <string>
#include <unordered_set>
#include <vector>

#include "common/textcode.h"
#include "console/console.h"
#include "dos/dos.h"
#include "generator/generator.h"

namespace generator {

namespace {

constexpr std::string_view kFileMask = "{*.*}";

// What a menu field can hold of a word and give back to the program as it is: printable ASCII
// without blanks, separators or the characters the shell gives a meaning in parameters.
bool PlainWord(std::string_view word) {
    if (word.empty()) return false;
    for (char c : word)
        if (c <= ' ' || c > '~' || c == '|' || c == '{' || c == '}') return false;
    return true;
}

std::string Upper(std::string_view text) {
    std::string out(text);
    for (char& c : out)
        if (c >= 'a' && c <= 'z') c = char(c - 'a' + 'A');
    return out;
}

std::string BaseName(const std::string& path) {
    return path.substr(path.rfind('/') + 1);
}

std::string DirName(const std::string& path) {
    size_t slash = path.rfind('/');
    return slash == 0 ? "/" : path.substr(0, slash);
}

// The DOS paths of one reading's directories, each worked out once (the entries of a machine
// share a few directories, and their programs fewer).
struct DosPaths {
    struct Directory {
        bool ok = false;
        std::string dos, real;
    };
    std::map<std::string, Directory> known;

    const Directory& Of(const std::string& hostDir) {
        auto it = known.find(hostDir);
        if (it != known.end()) return it->second;
        Directory& d = known[hostDir];
        d.ok = pc::StableDosDirectory(hostDir, d.dos, d.real);
        return d;
    }
    bool DirectoryPath(const std::string& hostDir, std::string& dos) {
        const Directory& d = Of(hostDir);
        dos = d.dos;
        return d.ok;
    }
    bool FilePath(const std::string& hostPath, std::string& dos) {
        const Directory& d = Of(DirName(hostPath));
        std::string name;
        if (!d.ok || !pc::StableDosName(d.real, BaseName(hostPath), name)) return false;
        dos = d.dos + (d.dos.size() > 3 ? "\\" : "") + name;
        return true;
    }
};

// The program as a menu's command, looked up in the item's directory: its name where the shell's
// search of NAME.EXE finds it (vim for VIM.EXE), or its name with the dot it has (vim.tiny).
bool CommandOf(const std::string& program, DosPaths& paths, std::string& command) {
    std::string dos;
    if (!paths.FilePath(program, dos)) return false;
    std::string last = dos.substr(dos.rfind('\\') + 1);
    std::string base = BaseName(program);
    if (base.find('.') == std::string::npos) {
        if (last != Upper(base) + ".EXE" || !PlainWord(base)) return false;
        command = base;
    } else {
        // A name ending in .BAT would go to the command interpreter.
        if (Upper(last).ends_with(".BAT")) return false;
        command = last;
    }
    return true;
}

// The parameters of a terminal program's item: each argument a plain word, the picked file an
// argument of its own. False when the command cannot be said so.
bool ParametersOf(const pc::DesktopApp& app, std::string& parameters) {
    parameters.clear();
    for (const pc::DesktopArgument& a : app.arguments) {
        if (!parameters.empty()) parameters += ' ';
        if (a.takesFile) {
            if (!a.text.empty()) return false;
            parameters += kFileMask;
        } else {
            if (!PlainWord(a.text)) return false;
            parameters += a.text;
        }
    }
    // "?" would ask for the parameters, a leading "*" announce a shell.
    return parameters != "?" && (parameters.empty() || parameters[0] != '*');
}

// The title in the menus' encoding, cut to its field on a character boundary.
common::String80 TitleOf(const std::string& name) {
    std::string title = name;
    std::replace(title.begin(), title.end(), '|', '/');  // a field separator in a menu line
    if (TableEncoding() == textcode::Encoding::Cp437) title = textcode::Utf8ToCp437(title);
    if (title.size() > common::String80::MaxLength()) {
        size_t cut = common::String80::MaxLength();
        if (TableEncoding() != textcode::Encoding::Cp437)
            while (cut > 0 && (uint8_t(title[cut]) & 0xC0) == 0x80) --cut;
        title.resize(cut);
    }
    return common::String80(title);
}

// The item of one application: false when no menu line can say it.
bool MakeItem(const pc::DesktopApp& app, GenItem& item, DosPaths& paths) {
    std::string dirHost = app.workingDirectory.empty() ? DirName(app.program) : app.workingDirectory;
    std::string directory;
    if (!paths.DirectoryPath(dirHost, directory) || directory.size() > common::String80::MaxLength())
        return false;
    item = GenItem();
    item.kind = 'D';
    item.title = TitleOf(app.name);
    item.directory = directory;
    std::string command, parameters, flags;
    bool plain = app.terminal && CommandOf(app.program, paths, command) && ParametersOf(app, parameters);
    if (plain && !app.workingDirectory.empty()) {
        // The command is looked up in the item's directory: from another, by its whole path.
        std::string programDir;
        if (!paths.DirectoryPath(DirName(app.program), programDir)) return false;
        command = programDir + "\\" + command;
    }
    if (!plain) {
        if (!paths.FilePath(app.file, command)) return false;
        parameters.clear();
        for (const pc::DesktopArgument& a : app.arguments)
            if (a.takesFile) parameters = kFileMask;
    }
    std::string line(item.title.View());
    line += "|" + directory + "|" + command + "|" + parameters;
    if (app.terminal) line += "||Y";
    if (line.size() > common::String255::MaxLength()) return false;
    item.itemLine = line;
    return true;
}

// Where a program a found CMD item names is, as a program's identity.
std::unordered_set<std::string> ProgramsFound() {
    std::unordered_set<std::string> found;
    for (const GenMenu& menu : GenMenus()) {
        for (const GenItem& item : menu.items) {
            if (item.kind != 'C' || item.directory.Empty()) continue;
            std::string dos = item.directory.Str();
            if (dos.size() != 3) dos += '\\';
            dos += item.fileToFind.View();
            std::string host;
            if (pc::ResolvePath(dos.c_str(), host) == pc::kErrNone) found.insert(pc::ProgramIdentity(host));
        }
    }
    return found;
}

bool Wants(const GenMenu& menu, const pc::DesktopApp& app) {
    for (const common::String80& category : menu.desktop)
        if (std::find(app.categories.begin(), app.categories.end(), category.View()) != app.categories.end())
            return true;
    return false;
}

// Names in the order a reader looks them up: letters without regard to case, then as written.
bool ByName(const GenItem& a, const GenItem& b) {
    std::string x = Upper(a.title.View()), y = Upper(b.title.View());
    return x != y ? x < y : a.title.View() < b.title.View();
}

void ShowFind(const std::string& id, const GenItem& item) {
    console::SetTextRegion(1, 1, 80, 23);
    console::GotoXY(1, 23);
    std::string line = id + " found. = ";
    line += item.title.View();
    WriteTableLine(line);
}

}  // namespace

void AddDesktopItems() {
    std::deque<GenMenu>& menus = GenMenus();
    bool wanted = false;
    for (const GenMenu& menu : menus) wanted |= !menu.desktop.empty();
    if (!wanted) return;
    std::vector<pc::DesktopApp> apps = pc::DesktopApplications();
    std::unordered_set<std::string> found = ProgramsFound();
    DosPaths paths;
    std::vector<GenItem> items(apps.size());
    std::vector<bool> usable(apps.size());
    for (size_t i = 0; i < apps.size(); ++i)
        usable[i] = !found.count(apps[i].identity) && MakeItem(apps[i], items[i], paths);
    for (GenMenu& menu : menus) {
        if (menu.desktop.empty()) continue;
        std::vector<size_t> chosen;
        for (size_t i = 0; i < apps.size(); ++i)
            if (usable[i] && Wants(menu, apps[i])) chosen.push_back(i);
        std::stable_sort(chosen.begin(), chosen.end(),
                         [&items](size_t a, size_t b) { return ByName(items[a], items[b]); });
        for (size_t i : chosen) {
            menu.items.push_back(items[i]);
            ++menu.count;
            ShowFind(apps[i].id, items[i]);
        }
    }
}

}  // namespace generator
