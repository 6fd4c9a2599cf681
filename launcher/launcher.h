// tavrun: the resident parent of the menu shell. It makes the machine and the two hand-off
// buffers, starts TAVREN, and runs the program the shell hands over, until the user leaves the
// menus.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace tavrun {

struct Options {
    std::vector<std::pair<char, std::string>> drives;  // --drive C=/path, in order
    bool mono = false;
    int pace = -1;      // -1: the machine's default, 0 off, 1 on
    std::string menus;  // --menus DIR; empty: the user's own menu directory
    bool help = false;
};

// Parses the command line; false with a one-line reason in `error`.
bool ParseOptions(int argc, char** argv, Options& options, std::string& error);
const char* HelpText();

// The hand-off buffers: 256 bytes each at 1000:0000 and 1000:0100 of conventional memory.
constexpr uint16_t kBufferSegment = 0x1000;
constexpr uint16_t kBufferOffset[2] = {0x0000, 0x0100};
// Records the buffers in the machine, empties them, and gives the shell's two arguments.
std::string ProvideHandoffBuffers();
// Reads buffer k (0 or 1) as a length-prefixed string.
std::string ReadHandoffBuffer(int k);

// The menu directory.
std::string DefaultMenuDirectory();  // $XDG_DATA_HOME/tavren or ~/.local/share/tavren
std::string ProgramDirectory();      // where TAVREN, TAVREN.OV3, TAVREN.OV4 and TAVGEN are
std::string DataDirectory();         // the installed default menus and help, or empty
// Creates the directory when missing, fills it from the defaults on first use, and links the
// programs into it under their own names. False with a reason.
bool PrepareMenuDirectory(const std::string& dir, const std::string& programDir, const std::string& dataDir,
                          std::string& error);

// A handed-over program as the host runs it.
struct HostCommand {
    std::string program;                 // host path of the executable
    std::vector<std::string> arguments;  // argv[1..]
    std::string directory;               // host working directory
};
std::vector<std::string> SplitTail(std::string_view tail);
// A word of the tail as the host program gets it: the host path when it names an existing DOS
// file or directory, otherwise the word itself in UTF-8.
std::string HostArgument(const std::string& word);
// Buffer 1 and 2 into a host command, run in the DOS current directory. "/C NAME tail" for the
// command interpreter (COMSPEC) runs NAME.BAT with the host shell. An empty string on success,
// otherwise the message the user sees.
std::string BuildHostCommand(std::string_view program, std::string_view tail, HostCommand& command);
// COMSPEC for the shell: the DOS name of the host shell, unless already set.
void SetCommandInterpreter();

// Running a program. Exit code 122: through a pseudo-terminal (80 x 25) that passes its output to
// the real terminal while a terminal emulator keeps a copy, which becomes the PC's screen when it
// ends. 123: the program gets the real terminal itself, at its own size; the PC's screen is blank
// afterwards, so the menus come back at once. Both give a message for the user, empty when the
// program ran and ended normally.
std::string RunPassThrough(const HostCommand& command);
std::string RunDirect(const HostCommand& command);

// The PC's screen: text written below what is there, as a program would (a message of ours).
void ScreenMessage(std::string_view text);
void ClearScreenMemory();
uint8_t* VideoMemory();

// The launcher's whole life. Returns the exit code.
int RunLauncher(const Options& options);

}  // namespace tavrun
