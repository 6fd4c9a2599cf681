// The viewer's command line: parsed, and acted on before the terminal is touched.
#include "viewer/command.h"

#include "dos/dos.h"
#include "pc/machine.h"
#include "program/program.h"
#include "viewer/pagetext.h"
#include "viewer/viewer.h"

namespace {

// The result leaves out the program's name at its start, as ViewerCommand::error is the line that
// follows it; `self` goes only into the hint, as in "unknown option -x (see tavview --help)".
std::string Refused(std::string_view self, std::string why) {
    return why + " (see " + std::string(self) + " --help)";
}

}  // namespace

// Goes from left to right and returns at the first --help, --version or unknown option, so "a b
// --help" gives the help although two files are refused: they are counted only after the loop.
// Nothing is opened or written here; TakeViewerCommand acts on the result.
ViewerCommand ParseViewerCommand(int argc, const char* const* argv, std::string_view self) {
    ViewerCommand command;
    bool optionsEnd = false;
    int files = 0;
    for (int i = 1; i < argc; ++i) {
        // A null entry is taken as an empty name, so it counts as a file and is refused below when
        // it is the only one.
        std::string_view arg = argv[i] ? argv[i] : "";
        if (!optionsEnd && arg == "--") {
            optionsEnd = true;
        } else if (!optionsEnd && (arg == "--help" || arg == "-h")) {
            return ViewerCommand{ViewerAsked::Help, false, {}, {}, 0};
        } else if (!optionsEnd && arg == "--version") {
            return ViewerCommand{ViewerAsked::Version, false, {}, {}, 0};
        } else if (!optionsEnd && arg.size() > 1 && arg[0] == '-') {
            command = ViewerCommand{ViewerAsked::Refused, false, {}, {}, kUsageExitCode};
            command.error = Refused(self, "unknown option " + std::string(arg));
            return command;
        } else {
            // A lone "-" comes here too, being too short for an option, and so does every argument
            // after "--". A later name overwrites an earlier one, which never shows, as more than
            // one is refused.
            ++files;
            command.file = arg;
        }
    }
    if (files > 1) {
        // One text at a time: showing the first alone would hide that the others were not.
        command = ViewerCommand{ViewerAsked::Refused, false, {}, {}, kUsageExitCode};
        command.error = Refused(self, "shows one file at a time, not " + std::to_string(files));
        return command;
    }
    if (files == 1 && command.file.empty()) {
        // No file has an empty name; the usage shown in its place would pass for success.
        command.asked = ViewerAsked::Refused;
        command.error = "'': No such file or directory";
        command.code = pc::kErrFileNotFound;
        return command;
    }
    // The name "-" was counted as a file but means standard input, even after "--"; it is cleared
    // so that no name goes with fileGiven false.
    command.fileGiven = files == 1 && command.file != "-";
    if (!command.fileGiven) command.file.clear();
    return command;
}

std::string ViewerUsage(std::string_view self) {
    std::string s(self);
    return "Usage: " + s + " [FILE]\n" +
           "Shows a text a page at a time: FILE, or what comes on standard input. A help\n"
           "file (a name ending in .HLP) is shown in the help box of the menus.\n"
           "\n"
           "  tavview FILE          shows FILE\n"
           "  COMMAND | tavview     shows what COMMAND writes, as it comes (so does the\n"
           "                        name -)\n"
           "  tavview -- -NAME      a file whose name begins with -\n"
           "  --help                this text\n"
           "  --version             the version\n"
           "\n"
           "Keys: Up and Down move a line, PgUp and PgDn (or Space and b) a page,\n"
           "Home and End go to the start and the end, Left and Right scroll sideways,\n"
           "/ searches forward for a text, n finds the next match, q or Esc quits.\n"
           "\n"
           "What comes on standard input is kept in a temporary file, up to " +
           std::to_string(kSpoolMax >> 30) +
           " GiB and\n"
           "at most half the room its file system has free; the rest is not read.\n"
           "\n"
           "Exit status: 0 after q or Esc; 2 for a command line it does not take; for a\n"
           "file that cannot be read, one line naming it and the DOS error number (2 not\n"
           "found, 3 path not found, 5 a directory, a device or no permission).\n";
}

std::string ViewerVersion(std::string_view self) {
    return std::string(self) + " (Tavren Menus) " TAV_VERSION "\n";
}

namespace {

// Hands over each line without its line feed. The one that ends the text gives no extra empty
// line, while an empty line inside is passed on with length 0: "a\n\nb\n" makes three calls, for
// "a", "" and "b".
void WriteLines(const std::string& text) {
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string::npos) end = text.size();
        pc::WritePlainLine(text.data() + start, end - start);
        start = end + 1;
    }
}

}  // namespace

void TakeViewerCommand(int argc, char** argv, std::string_view self) {
    if (!pc::MachineOwner()) {
        // Started by the menus: the DOS command line, argument 1 the file.
        bool given = pc::ParamCount() >= 1;
        // argc is checked as well because `given` comes from the DOS command line, not from argv.
        SetViewerFile(given, given && argc > 1 ? argv[1] : "", pc::ParamStr(1));
        return;
    }
    ViewerCommand command = ParseViewerCommand(argc, argv, self);
    // The first three cases have no break: they count on ExitBeforeDrawing and StopWithLine ending
    // the program, and would otherwise run on into the next case.
    switch (command.asked) {
        case ViewerAsked::Help:
        case ViewerAsked::Version:
            WriteLines(command.asked == ViewerAsked::Help ? ViewerUsage(self) : ViewerVersion(self));
            pc::ExitBeforeDrawing(0);
        case ViewerAsked::Refused:
            pc::StopWithLine(command.code, command.error);
        case ViewerAsked::Show:
            break;
    }
    // A Linux user's name is a host path first; the same text is tried as a DOS path after.
    SetViewerFile(command.fileGiven, command.file, command.file);
}
