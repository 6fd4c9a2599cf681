// Writing the menu files. Each is replaced whole or not at all, so a full disk or a crash never
// leaves half a menu behind; and the run as a whole changes every menu or none:
//  - every file to be written is checked before the first is, and a refusal is reported by line
//    with nothing changed;
//  - a menu file that is replaced is kept as NAME.BAK (one generation: the menus as they were
//    before this run), written the same safe way;
//  - a write that fails all the same (a disk that fills meanwhile) puts back what the run wrote.
// A menu whose file already holds exactly the new text is not written, so a second run does not
// put the first run's menus over the user's own in NAME.BAK.
#include <deque>
#include <string>
#include <vector>

#include "console/console.h"
#include "dos/dos.h"
#include "generator/generator.h"

namespace generator {

namespace {

constexpr int kDiskWriteError = 101;  // the run time's code for a failed write
// A file larger than this is no menu the generator wrote or a user typed; it is not replaced.
constexpr size_t kMaxOldFile = size_t(1) << 20;

void AppendLine(std::string& text, std::string_view line) {
    text.append(line);
    text.append("\r\n");
}

std::string MenuText(const GenMenu& menu) {
    std::string text;
    AppendLine(text, menu.title);
    for (const GenItem& item : menu.items) {
        if (item.kind == ' ') continue;
        if (item.directory.Empty() && item.kind != 'L') continue;  // a program that was not found
        if (item.kind == 'D') {
            AppendLine(text, item.itemLine);
            continue;
        }
        std::string line(item.title.View());
        line.append("|").append(item.directory.View());
        line.append("|").append(item.command.View());
        line.append("|").append(item.parameters.View());
        AppendLine(text, line);
    }
    return text;
}

// A file of the current directory as it was before the run, and what the run did to it.
struct FileState {
    std::string name;
    bool existed = false;
    std::string before;
    bool written = false;  // by this run: put back on failure
};

struct Writing {
    std::deque<FileState> files;    // references stay good as it grows
    std::vector<FileState*> order;  // as the run wrote them, each once
    std::string failure;            // the line that reports a failure
    int code = 0;                   // the exit code it ends the run with
};

const char* Reason(int error) {
    switch (error) {
        case pc::kErrFileNotFound:
        case pc::kErrPathNotFound:
            return "no such file or directory";
        case pc::kErrTooManyFiles:
            return "too many open files";
        case pc::kErrDiskFull:
            return "the disk is full";
        case pc::kErrCannotMake:
            return "the directory takes no new file";
        case pc::kErrWriteFault:
        case pc::kErrReadFault:
            return "the disk failed";
        default:
            return "access denied";
    }
}

int ExitCodeOf(int error) {
    return error == pc::kErrDiskFull || error == pc::kErrWriteFault ? kDiskWriteError : error;
}

void Fail(Writing& w, const std::string& what, int error) {
    w.failure =
        "TAVGEN: Unable to " + what + " - " + Reason(error) + " (DOS error " + std::to_string(error) + ").";
    w.code = ExitCodeOf(error);
}

// The whole of a file into `bytes`: 0, or the DOS error (2 when there is no such file).
int ReadWhole(const std::string& name, std::string& bytes) {
    bytes.clear();
    uint8_t attr = 0;
    if (int error = pc::GetFileAttr(name.c_str(), attr); error != pc::kErrNone) return error;
    // A directory of the name holds no menu to keep; it is refused as a place to write.
    if (attr & pc::kAttrDirectory) return pc::kErrFileNotFound;
    int handle = -1;
    if (int error = pc::FileOpen(name.c_str(), pc::OpenMode::Read, handle); error != pc::kErrNone)
        return error;
    char buffer[4096];
    int error = pc::kErrNone;
    for (;;) {
        size_t got = 0;
        error = pc::FileRead(handle, buffer, sizeof buffer, got);
        if (error != pc::kErrNone || got == 0) break;
        bytes.append(buffer, got);
        if (bytes.size() > kMaxOldFile) {
            error = pc::kErrAccessDenied;
            break;
        }
    }
    pc::FileCloseRead(handle);
    return error;
}

FileState& StateOf(Writing& w, const std::string& name) {
    for (FileState& f : w.files)
        if (f.name == name) return f;
    FileState& f = w.files.emplace_back();
    f.name = name;
    return f;
}

// Learns what the files are now; false (with the failure) when a menu that is to be replaced
// cannot be read, so could not be kept.
bool Learn(Writing& w, FileState& f, bool mustRead) {
    int error = ReadWhole(f.name, f.before);
    f.existed = error == pc::kErrNone;
    if (f.existed || error == pc::kErrFileNotFound || !mustRead) return true;
    std::string bak = f.name.substr(0, f.name.size() - 4) + ".BAK";
    Fail(w, "read " + f.name + " to keep it as " + bak, error);
    return false;
}

// Puts every file the run wrote back as it was: first those it made (removing them frees room on
// a full disk), then those it replaced, last written first. Gives the names of those that could
// not be.
std::string PutBack(Writing& w) {
    std::string notBack;
    for (bool made : {true, false}) {
        for (auto it = w.order.rbegin(); it != w.order.rend(); ++it) {
            FileState& f = **it;
            if (f.existed == made) continue;
            int error = f.existed ? pc::ReplaceTextFile(f.name.c_str(), f.before.data(), f.before.size())
                                  : pc::FileDelete(f.name.c_str());
            if (error != pc::kErrNone) notBack += (notBack.empty() ? "" : ", ") + f.name;
        }
    }
    return notBack;
}

bool Replace(Writing& w, FileState& f, const std::string& text, const std::string& what) {
    int error = pc::ReplaceTextFile(f.name.c_str(), text.data(), text.size());
    if (error == pc::kErrNone) {
        if (!f.written) w.order.push_back(&f);
        f.written = true;
        return true;
    }
    Fail(w, what, error);
    return false;
}

std::string BakName(const std::string& menuFile) {
    return menuFile.substr(0, menuFile.size() - 4) + ".BAK";
}

// Plans and checks; false (with the failure) when some file could not be written.
bool Check(Writing& w, const std::vector<std::pair<const GenMenu*, std::string>>& plan) {
    for (const auto& [menu, text] : plan) {
        std::string name = menu->name.Str() + ".TMU";
        bool known = false;
        for (const FileState& f : w.files) known |= f.name == name;
        if (known) continue;
        FileState& file = StateOf(w, name);
        if (!Learn(w, file, true)) return false;
        bool changes = false, keeps = false;
        for (const auto& [other, otherText] : plan) {
            if (other->name.View() != menu->name.View()) continue;
            changes |= !file.existed || otherText != file.before;
        }
        keeps = file.existed && changes;
        if (changes) {
            if (int error = pc::CanReplaceTextFile(name.c_str()); error != pc::kErrNone) {
                Fail(w, "write " + name, error);
                return false;
            }
        }
        if (keeps) {
            FileState& bak = StateOf(w, BakName(name));
            if (!Learn(w, bak, false)) return false;
            if (int error = pc::CanReplaceTextFile(bak.name.c_str()); error != pc::kErrNone) {
                Fail(w, "keep " + name + " as " + bak.name, error);
                return false;
            }
        }
    }
    return true;
}

void Report(const std::string& line) {
    console::SetTextRegion(1, 1, 80, 25);
    console::GotoXY(1, 25);
    WriteTableLine(line);
}

}  // namespace

int WriteMenuFiles() {
    std::vector<std::pair<const GenMenu*, std::string>> plan;
    for (const GenMenu& menu : GenMenus())
        if (menu.count != 0) plan.emplace_back(&menu, MenuText(menu));
    Writing w;
    if (!Check(w, plan)) {
        Report(w.failure + " No menu was changed.");
        return w.code;
    }
    for (const auto& [menu, text] : plan) {
        Report("TAVGEN: Writing " + menu->title.Str() + ".");
        std::string name = menu->name.Str() + ".TMU";
        FileState& file = StateOf(w, name);
        // What the file holds now: as it was, or what this run wrote (two menus of one name).
        bool same = file.written ? false : file.existed && file.before == text;
        if (same) continue;
        if (file.existed && !file.written) {
            FileState& bak = StateOf(w, BakName(name));
            // The copy is as private as the menu from its first byte: made empty, given the
            // menu's mode, then replaced (which keeps its mode).
            std::string what = "keep " + name + " as " + bak.name;
            if (!bak.existed && !Replace(w, bak, "", what)) break;
            if (int error = pc::SetFileModeLike(bak.name.c_str(), name.c_str()); error != pc::kErrNone) {
                Fail(w, what, error);
                break;
            }
            if (!Replace(w, bak, file.before, what)) break;
            Report("TAVGEN: The menu it replaces is kept as " + bak.name + ".");
        }
        if (!Replace(w, file, text, "write " + name)) break;
    }
    if (w.code == 0) return 0;
    std::string notBack = PutBack(w);
    if (notBack.empty())
        Report(w.failure + " No menu was changed.");
    else
        Report(w.failure + " Not put back as they were: " + notBack + ".");
    return w.code;
}

}  // namespace generator
