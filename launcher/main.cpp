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
    if (options.help) {
        std::fputs(tavrun::HelpText(), stdout);
        return 0;
    }
    return tavrun::RunLauncher(options);
}
