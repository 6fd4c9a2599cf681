// tavrun: starts the Tavren menus in this terminal and runs the programs chosen in them.
#include <cstdio>
#include <string>

#include "launcher/launcher.h"

int main(int argc, char** argv) {
    tavrun::Options options;
    std::string error;
    if (!tavrun::ParseOptions(argc, argv, options, error)) {
        std::fprintf(stderr, "tavrun: %s\n", error.c_str());
        return 2;
    }
    if (options.help || options.version) {
        std::fputs(options.help ? tavrun::HelpText() : tavrun::VersionText(), stdout);
        return 0;
    }
    // What the administrator set comes first; a file that cannot be understood stops us rather
    // than leave the menus open by mistake.
    tavrun::SystemSettings system;
    if (!tavrun::ReadSystemFile(tavrun::SystemFilePath(), system, error)) {
        std::fprintf(stderr, "tavrun: %s\n", error.c_str());
        return 1;
    }
    if (options.hasCommand) return tavrun::RunShellCommand(options, system.applies && system.locked);
    tavrun::RunSettings run;
    if (!tavrun::ResolveRunSettings(options, system, tavrun::DefaultMenuDirectory(), run, error)) {
        std::fprintf(stderr, "tavrun: %s\n", error.c_str());
        return 1;
    }
    return tavrun::RunLauncher(options, run);
}
