// TAVGEN's command line. A run takes no arguments; --help and --version answer and end, and any
// other argument is refused: a run writes over the menus in the current directory, so nothing
// but the bare command may start one.
#include <string>
#include <string_view>

#include "generator/generator.h"

namespace generator {

namespace {

constexpr const char* kHelp =
    "Searches DOS drives C: to F: for the programs that the generator table\n"
    "TAVGEN.TBL in the current directory names, and writes a menu file there for\n"
    "each menu of the table that has something to show; a menu file it replaces\n"
    "is kept as NAME.BAK. Run it in the menu directory. Drives come from TAVPC, as\n"
    "for tavrun(1). With standard output not a terminal it writes its lines as\n"
    "plain text.\n"
    "\n"
    "  --help     this text\n"
    "  --version  the version\n"
    "\n"
    "Exit status: 0 when it ran to its end; 1 when TAVGEN.TBL cannot be read or\n"
    "has an error; 2 for an argument it does not take; the DOS error number (101\n"
    "a full disk) when a menu file cannot be written; the run-time error number\n"
    "when it stopped on one.\n";

}  // namespace

GeneratorCall ReadGeneratorArguments(int argc, const char* const* argv) {
    GeneratorCall call;
    if (argc <= 1) return call;
    std::string_view self = argc > 0 && argv[0] ? argv[0] : "TAVGEN";
    if (size_t slash = self.find_last_of('/'); slash != std::string_view::npos) self.remove_prefix(slash + 1);
    std::string usage = "Usage: " + std::string(self) + " [--help | --version]\n";
    call.run = false;
    for (int i = 1; i < argc; ++i) {
        std::string_view arg = argv[i] ? argv[i] : "";
        if (arg == "--help" || arg == "--version") continue;
        call.error = std::string(self) + ": unknown argument '" + std::string(arg) + "'\n" + usage;
        call.code = kExitUsage;
        return call;
    }
    if (std::string_view(argv[1]) == "--help")
        call.out = usage + kHelp;
    else
        call.out = std::string(self) + " (Tavren Menus) " TAV_VERSION "\n";
    return call;
}

}  // namespace generator
