// The viewer's command line. Started on its own it takes a Linux user's command line: one file
// at most ("-" or none: standard input), --help and --version, "--" before a name that begins
// with "-"; anything else is refused with one line. On the menus' machine (a child of the shell,
// the editor or the selector) argument 1 is the help file and further arguments are ignored, as
// DOS programs give them.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

enum class ViewerAsked : uint8_t { Show, Help, Version, Refused };

struct ViewerCommand {
    ViewerAsked asked = ViewerAsked::Show;
    bool fileGiven = false;  // Show: a file, else standard input
    std::string file;        // its name as given
    std::string error;       // Refused: the line, after the program's name
    int code = 0;            // Refused: the exit code
};

constexpr int kUsageExitCode = 2;  // a command line the viewer does not take

// A Linux user's command line (argv[1] on); `self` is the name the viewer was started under.
ViewerCommand ParseViewerCommand(int argc, const char* const* argv, std::string_view self);

// How the viewer is used: --help writes it, and the pager shows it when there is nothing to read.
std::string ViewerUsage(std::string_view self);
std::string ViewerVersion(std::string_view self);

// The command line taken before the terminal is touched: help and version are written to
// standard output and end the program, a refused line ends it with that line; otherwise the
// file it names is set (SetViewerFile).
void TakeViewerCommand(int argc, char** argv, std::string_view self);
