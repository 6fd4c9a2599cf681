// The children the shell runs itself: the help viewer, the file selector and the floppy format.
#include <string>

#include "dos/dos.h"
#include "pc/bios.h"
#include "program/program.h"
#include "screen/video.h"
#include "screen/windows.h"
#include "shell/launch.h"

namespace shell {

namespace {

constexpr const char* kPickFile = "PICKFILE.OP";

// DOS EXEC as the shell uses it: the path up to 63 characters, the tail up to 126 (the CR that
// ends it takes the last byte of the PSP's command line). A child that failed (an exit code
// other than 0: a help file it could not read, a run-time error) may have left anything on the
// screen, so the shell's screen and cursor are put back as they were before it.
bool RunChild(std::string_view path, std::string_view tail) {
    std::string program(path.substr(0, 63));
    std::string commandTail(tail.substr(0, 126));
    static uint8_t screen[80 * 25 * 2];
    screen::MoveBlock(1, 1, 80, 25, screen, false);
    uint8_t col = 0, row = 0;
    pc::BiosGetCursorPos(col, row);
    int exitCode = 0;
    bool started = pc::Exec(program.c_str(), commandTail.c_str(), exitCode) == pc::kErrNone;
    if (started && exitCode != 0) {
        screen::MoveBlock(1, 1, 80, 25, screen, true);
        pc::BiosSetCursorPos(col, row);
    }
    return started;
}

// The selector writes its answer into the current directory, or into its home directory (the
// start directory) when the current one is not the user's to write.
std::string PickFileAtHome(std::string_view startDirectory) {
    std::string path(startDirectory);
    if (path.empty() || path.back() != '\\') path += '\\';
    return path + kPickFile;
}

// Removes an answer file; false when one is there still (in a directory this user may not
// change, say), so that what it holds would be an earlier selector's answer.
bool RemoveAnswer(const char* file) {
    int error = pc::FileDelete(file);
    return error == pc::kErrNone || error == pc::kErrFileNotFound || error == pc::kErrPathNotFound;
}

// The first line of the answer file, up to 255 characters; false when it cannot be opened or read.
bool ReadPickFile(const char* file, common::String255& answer) {
    int handle = -1;
    if (pc::FileOpen(file, pc::OpenMode::Read, handle) != pc::kErrNone) return false;
    char text[255];
    size_t length = 0;
    bool ok = true;
    bool ended = false;
    while (!ended && length < sizeof text) {
        char chunk[64];
        size_t got = 0;
        if (pc::FileRead(handle, chunk, sizeof chunk, got) != pc::kErrNone) {
            ok = false;
            break;
        }
        if (got == 0) break;
        for (size_t i = 0; i < got && length < sizeof text; ++i) {
            if (chunk[i] == '\r' || chunk[i] == '\n' || chunk[i] == pc::kTextEnd) {
                ended = true;
                break;
            }
            text[length++] = chunk[i];
        }
    }
    pc::FileCloseRead(handle);
    // Taken: one left behind is removed, or refused, before the next selector runs.
    RemoveAnswer(file);
    if (ok) answer.Assign(std::string_view(text, length));
    return ok;
}

}  // namespace

void ShowShellHelp() {
    RunChild("TAVREN.OV3", "TAVREN1.HLP");
}

MaskExpansion ExpandFileMask(common::String255& parameters, std::string_view startDirectory) {
    std::string_view p = parameters.View();
    size_t open = p.find('{');
    if (open == std::string_view::npos) return MaskExpansion::Unchanged;
    std::string_view rest = p.substr(open + 1);
    size_t close = rest.find('}');
    if (close == std::string_view::npos) return MaskExpansion::Unchanged;
    std::string before(p.substr(0, open));
    std::string mask(rest.substr(0, close));
    std::string remainder(rest.substr(close + 1));

    // A start directory at a drive's root already ends in "\"; doubling it would name no file.
    std::string selector(startDirectory);
    if (selector.empty() || selector.back() != '\\') selector += '\\';
    selector += "TAVREN.OV4";
    // An answer left over from an earlier selector that died must not be taken for this one: one
    // that cannot be removed is not read afterwards.
    std::string atHome = PickFileAtHome(startDirectory);
    bool homeIsHere = pc::FullDosPath(atHome.c_str()) == pc::FullDosPath(kPickFile);
    bool hereCleared = RemoveAnswer(kPickFile);
    bool homeCleared = !homeIsHere && RemoveAnswer(atHome.c_str());
    if (!RunChild(selector, mask + " " + std::string(startDirectory))) return MaskExpansion::Unchanged;

    // An empty line is Esc (or nothing there to pick): the user backed out, so the item is not
    // run with the mask dropped from its parameters.
    common::String255 answer;
    uint8_t attr = 0;
    bool fromHome = homeCleared && pc::GetFileAttr(atHome.c_str(), attr) == pc::kErrNone;
    if (!fromHome && !hereCleared) return MaskExpansion::NothingPicked;
    if (!ReadPickFile(fromHome ? atHome.c_str() : kPickFile, answer) || answer.Empty())
        return MaskExpansion::NothingPicked;
    common::String255 expanded(before);
    expanded += answer.View();
    expanded += remainder;
    parameters = expanded;
    return MaskExpansion::Expanded;
}

void RunUtility(std::string_view code) {
    if (code.empty() || code[0] != 'F') return;
    screen::OpenWindow(1, 1, 25, 80, 0x0F, 0, 0, 0);
    screen::WindowTitle(2, "Floppy Disk Format");
    // FORMAT.COM here is a program of the host (a script that formats a stick, say): it writes
    // to a terminal, which is given the window below its title row.
    // One that cannot be started shows nothing: the window goes again at once, as after any run.
    int exitCode = 0;
    static_cast<void>(pc::ExecInWindow("\\FORMAT.COM", "A:", 1, 2, 80, 25, exitCode));
    screen::RemoveWindow();
}

}  // namespace shell
