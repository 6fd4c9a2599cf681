// The command line of tavrun.
#include <unistd.h>

#include <cctype>
#include <cstring>

#include "launcher/hostfiles.h"
#include "launcher/launcher.h"

namespace tavrun {
namespace {

// "--name=value" or "--name value"; false when the option is not `name`.
bool TakeValue(std::string_view name, int argc, char** argv, int& i, std::string& value, bool& missing) {
    std::string_view arg = argv[i];
    // The exact form takes the next argument whatever it looks like: "--trace --mono" makes
    // "--mono" the file name.
    if (arg == name) {
        // The name matched but nothing follows it. Returning true with `missing` set keeps the
        // caller from trying the other options and calling a known one unknown.
        if (i + 1 >= argc) {
            missing = true;
            return true;
        }
        // `i` is the caller's loop index, so moving it here keeps the value from being parsed
        // again as an option.
        value = argv[++i];
        return true;
    }
    // The length test comes first so that the character after the name exists. That character must
    // be '=': "--drives=x" is not taken for "--drive".
    if (arg.size() > name.size() && arg.substr(0, name.size()) == name && arg[name.size()] == '=') {
        // The value may come out empty: "--trace=" gives "" with `missing` still false, so callers
        // that need text test for both.
        value = std::string(arg.substr(name.size() + 1));
        return true;
    }
    return false;
}

// Every program of the run gets the path, through the machine or in TAVPC: one that no machine
// can hold is refused here, where the user gave it (`given`: the option before the path).
bool Carried(const std::string& given, const std::string& path, std::string& error) {
    // A null result means the path can be carried; otherwise it is the reason, which goes into the
    // message.
    const char* problem = pc::PathProblem(path, pc::kHostPathMax);
    // `error` is written only on a refusal. The length is counted in bytes of the path as it is
    // passed on, which can exceed the characters the user sees.
    if (problem)
        error = given + pc::ShownText(path) + ": " + problem + " (" + std::to_string(path.size()) +
                " bytes, at most " + std::to_string(pc::kHostPathMax - 1) + ")";
    return !problem;
}

}  // namespace

const char* VersionText() {
    // The version macro is joined to its neighbours as one string literal, so the text lasts for
    // the whole run and nobody frees it.
    return "tavrun (Tavren Menus) " TAV_VERSION "\n";
}

const char* HelpText() {
    return "Usage: tavrun [OPTION]...\n"
           "       tavrun -c COMMAND [ARGUMENT]...\n"
           "Starts the Tavren menus in this terminal and runs the programs chosen in them.\n"
           "As a login shell it is the menus; -c runs COMMAND with /bin/sh -c, as a shell\n"
           "does (refused when the administrator locked the menus).\n"
           "\n"
           "  --drive L=DIR   map DOS drive L: to the host directory DIR (repeatable); C:\n"
           "                  is the host root unless mapped, Z: always reaches it\n"
           "  --menus DIR     the menu directory: TAVREN.TMU and the other menu files, the\n"
           "                  help files, and the programs linked in under their own names;\n"
           "                  default $XDG_DATA_HOME/tavren (~/.local/share/tavren),\n"
           "                  made on first run from the installed default menus\n"
           "  --mono          the monochrome display adapter (also chosen when NO_COLOR is\n"
           "                  set)\n"
           "  --pace=on|off   pace screen output as on the PC (window grow effect); default\n"
           "                  on\n"
           "  --speaker=NAME  where the PC speaker sounds: server (the desktop's sound\n"
           "                  server, or the sound card; the default, with the terminal\n"
           "                  bell when neither answers), bell (the terminal bell for\n"
           "                  sounds of 100 ms or more), off\n"
           "  --trace FILE    append a line to FILE for each input event, frame, DOS call\n"
           "                  and program started, from every program of the run\n"
           "  --resume        after a program, come back to the menus that were open, with\n"
           "                  the bar where it was (while those menu files are unchanged)\n"
           "  --help          this text\n"
           "  --version       the version\n"
           "\n"
           "Items run as the menu item says: in its directory, with the command tail split\n"
           "into words at blanks and tabs (no shell in between), each word that names an\n"
           "existing DOS file or directory handed over as its host path; a word that begins\n"
           "with \"/\" goes as it is. A .BAT file runs with the host shell (COMSPEC, set from\n"
           "$SHELL unless set). TAVREN, TAVGEN and the other programs of the menus run on\n"
           "tavrun's own machine (its drives, adapter and pacing); other programs get those\n"
           "settings in TAVPC.\n"
           "  Exit-code flag (field 6) empty: the program runs on an 80 x 25\n"
           "                  pseudo-terminal; what it leaves on the screen stays under\n"
           "                  \"Press any Key to continue\" when the menus come back.\n"
           "  Exit-code flag \"Y\": the program gets the real terminal at its full size (for\n"
           "                  full-screen programs such as editors); the menus come back at\n"
           "                  once.\n"
           "\n"
           "What the administrator sets in tavrun.conf (menus = DIR, locked = yes,\n"
           "locked-group = NAME, resume = yes) goes before the options and TAVPC: see\n"
           "tavrun(1).\n"
           "\n"
           "Exit status: 0 when the menus are left; the shell's run-time error number when\n"
           "it stopped on one (reported on standard error); 1 when tavrun itself cannot\n"
           "start; 2 for a bad option; with -c, the command's.\n";
}

// Works from left to right, so a later setting replaces an earlier one. On false, `error` holds
// the reason and `options` may be partly filled in.
bool ParseOptions(int argc, char** argv, Options& options, std::string& error) {
    // By Unix convention a login shell is started with a name that begins with '-', such as
    // "-tavrun". An empty argument list or a null name counts as no login.
    options.login = argc > 0 && argv[0] && argv[0][0] == '-';
    for (int i = 1; i < argc; ++i) {
        std::string_view arg = argv[i];
        std::string value;
        bool missing = false;
        // Ends the parsing: in "--mono -c ls --help" the adapter is set, and "--help" belongs to
        // ls.
        if (arg == "-c") {
            // What follows is the command and its arguments, as sh -c takes them.
            if (i + 1 >= argc) {
                error = "-c needs a command";
                return false;
            }
            options.hasCommand = true;
            // The test above guarantees at least one element here, the command itself.
            options.command.assign(argv + i + 1, argv + argc);
            return true;
        } else if (arg == "-l" || arg == "--login") {
            options.login = true;
        } else if (arg == "--help" || arg == "-h") {
            // Only noted here; parsing goes on, so a bad option further along still makes the
            // whole call fail.
            options.help = true;
        } else if (arg == "--version") {
            options.version = true;
        } else if (arg == "--resume") {
            options.settings.resume = true;
        } else if (arg == "--mono") {
            options.settings.adapter = pc::Adapter::Mono;
        } else if (TakeValue("--drive", argc, argv, i, value, missing)) {
            if (missing) {
                error = "--drive needs L=DIR";
                return false;
            }
            // The shortest value that passes is "C=/", three characters. The size is tested first
            // so that both characters looked at exist, and the cast is needed because isalpha is
            // undefined for negative values.
            if (value.size() < 3 || value[1] != '=' || !std::isalpha(static_cast<unsigned char>(value[0]))) {
                error = "--drive " + value + ": expected a drive letter, '=' and a directory (C=/srv/dos)";
                return false;
            }
            std::string dir = value.substr(2);
            if (!IsDirectory(dir)) {
                error = "--drive " + value + (PathExists(dir) ? ": not a directory" : ": no such directory");
                return false;
            }
            while (dir.size() > 1 && dir.back() == '/') dir.pop_back();
            // Measured after the trailing slashes are gone, so the length judged is that of the
            // path stored: "/srv/dos//" counts as "/srv/dos", while "/" alone stays.
            if (!Carried(std::string("--drive ") + value[0] + "=", dir, error)) return false;
            // Either case of the letter reaches the same slot: 'c' and 'C' both give 2. Naming a
            // drive twice keeps the last directory.
            options.settings.drives[size_t(std::toupper(static_cast<unsigned char>(value[0])) - 'A')] = dir;
        } else if (TakeValue("--pace", argc, argv, i, value, missing)) {
            if (!pc::PaceNamed(value, options.settings.pace)) {
                error = "--pace takes on or off";
                return false;
            }
        } else if (TakeValue("--trace", argc, argv, i, value, missing)) {
            // Besides refusing both empty forms, this makes the look at the first character below
            // valid.
            if (missing || value.empty()) {
                error = "--trace needs a file";
                return false;
            }
            // The programs run in other directories: they must all find the same file.
            if (value[0] != '/') {
                char cwd[4096];
                // This fails when the current directory has been removed or its path does not fit
                // the buffer; without it a relative name cannot be made absolute.
                if (!getcwd(cwd, sizeof cwd)) {
                    error = "--trace " + value + ": the current directory is unknown";
                    return false;
                }
                // Only the root directory has nothing after its first character, and it needs no
                // second slash: "/" and "log" give "/log", "/home" and "log" give "/home/log".
                value = std::string(cwd) + (cwd[1] ? "/" : "") + value;
            }
            // The check waits for the absolute path, since adding the directory can push a short
            // name over the limit.
            if (!Carried("--trace ", value, error)) return false;
            options.settings.trace = value;
        } else if (TakeValue("--speaker", argc, argv, i, value, missing)) {
            // The same flag goes to the parser and to the list in the error message; keep the two
            // alike so that the message names what is accepted.
            if (!pc::SpeakerNamed(value, options.settings.speaker, true)) {
                error = "--speaker takes " + pc::SpeakerChoices(true);
                return false;
            }
        } else if (TakeValue("--menus", argc, argv, i, value, missing)) {
            if (missing || value.empty()) {
                error = "--menus needs a directory";
                return false;
            }
            // Unlike a drive's directory, this one is not looked at here, so a path that does not
            // exist passes the parsing.
            options.menus = value;
        } else {
            // Plain words end up here too, since only -c takes arguments that are not options.
            error = "unknown option '" + std::string(arg) + "' (try --help)";
            return false;
        }
    }
    return true;
}

}  // namespace tavrun
