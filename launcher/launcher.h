// tavrun: the resident parent of the menu shell. It makes the machine and the two hand-off
// buffers, starts TAVREN, and runs the program the shell hands over, until the user leaves the
// menus.
#pragma once

#include <sys/types.h>

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "pc/settings.h"

namespace tavrun {

struct Options {
    // --drive L=DIR, --mono, --pace, --speaker, --trace FILE (made absolute) and --resume; what
    // they leave at its default stays as TAVPC and the machine have it.
    pc::PcSettings settings;
    std::string menus;  // --menus DIR; empty: the user's own menu directory
    bool help = false;
    bool version = false;
    bool login = false;  // started as a login shell (argv[0] begins with "-")
    // -c COMMAND [ARG...]: run as a shell runs it (ssh host COMMAND, su -c, scp, rsync).
    bool hasCommand = false;
    std::vector<std::string> command;  // COMMAND and what follows it
};

// Parses the command line; false with a one-line reason in `error`.
bool ParseOptions(int argc, char** argv, Options& options, std::string& error);
const char* HelpText();
const char* VersionText();

// The system file, /etc/tavren/tavrun.conf for an installation in /usr (PREFIX/etc/tavren
// otherwise), as the administrator wrote it: "NAME = VALUE" lines, "#" comments.
struct SystemSettings {
    std::string menus;        // menus = DIR: everybody's menu directory (read-only for them)
    bool locked = false;      // locked = yes
    std::string lockedGroup;  // locked-group = NAME: menus and locked only for its members
    int resume = -1;          // resume = yes|no; -1: not set
    bool applies = true;      // this user is one the file speaks for (the group's member)
};
std::string SystemFilePath();
std::string SystemFilePathFor(const std::string& programDirectory);  // tavrun's own folder
// The file's text; false with "line N: why" for anything not understood.
bool ParseSystemFile(std::string_view text, SystemSettings& settings, std::string& error);
// Reads and parses the file and decides whether it applies to this user; a missing file sets
// nothing. False with a one-line reason (the file cannot be read, a bad line, an unknown group).
bool ReadSystemFile(const std::string& path, SystemSettings& settings, std::string& error);

// What one run goes by: the system file over the options, TAVPC and the environment.
struct RunSettings {
    std::string menus;         // the menu directory
    bool systemMenus = false;  // the administrator's (or the installed defaults): never written
    bool menusNamed = false;   // named by --menus: created only where its parent exists
    bool locked = false;
    bool resume = false;
    bool resumeFixed = false;  // the system file decided, whatever TAVPC says
    bool userSettings = true;  // TAVPC from the environment counts
    pc::PcSettings settings;   // the options' settings the run honours, over TAVPC's
};
// False with a one-line reason when there is no menu directory to use.
bool ResolveRunSettings(const Options& options, const SystemSettings& system, const std::string& defaultMenus,
                        RunSettings& run, std::string& error);

// Locked menus: the environment every program gets, whatever the user's was: the command
// interpreter is /bin/sh, SHELL a program that only says no, LESSSECURE=1 (pagers and editors
// that honour them start no shell), and no TAVPC or COMSPEC of the user's.
void LockEnvironment();
constexpr const char* kRefusingShell = "/usr/sbin/nologin";
// -c COMMAND: through /bin/sh -c, as a shell runs it; refused in locked menus. Returns the exit
// code only when the command could not be started (or was refused).
int RunShellCommand(const Options& options, bool locked);

// Started as a login shell: there is no shell behind us that a stop could return to.
void SetLoginShell(bool login);
bool LoginShell();

// The hand-off buffers: 256 bytes each at 1000:0000 and 1000:0100 of conventional memory.
constexpr uint16_t kBufferSegment = 0x1000;
constexpr uint16_t kBufferOffset[2] = {0x0000, 0x0100};
// Records the buffers in the machine, empties them, and gives the shell's two arguments.
std::string ProvideHandoffBuffers();
// Reads buffer k (0 or 1) as a length-prefixed string.
std::string ReadHandoffBuffer(int k);

// The menu directory.
// The shell holds its start directory in 80 characters: a longer DOS path could never be made
// current again after a launch.
constexpr size_t kStartDirectoryMax = 80;
std::string DefaultMenuDirectory();  // $XDG_DATA_HOME/tavren or ~/.local/share/tavren
std::string SelfDirectory();         // where tavrun itself is
std::string ProgramDirectory();      // where TAVREN, TAVREN.OV3, TAVREN.OV4 and TAVGEN are
std::string DataDirectory();         // the installed default menus and help, or empty
// The programs linked into a menu directory under the names the menus run them by: ours, and
// COMMAND.COM, the menus' command interpreter (the user's login shell).
constexpr const char* kMenuPrograms[] = {"TAVREN", "TAVREN.OV3", "TAVREN.OV4", "TAVGEN", "COMMAND.COM"};
// How a menu directory is prepared.
enum class MenuDirectoryKind {
    Default,  // the user's own default: created with its parents, filled from the defaults
    Named,    // --menus DIR: created only where its parent exists, filled from the defaults
    System,   // the administrator's (or the installed defaults): never created, filled or changed
              // beyond the program links, and refused when they are missing and cannot be made
};
// Creates the directory when missing (as its kind allows), keeps the user's copies of the
// default files in step (defaults.cpp), and links the programs into it. False with a reason.
bool PrepareMenuDirectory(const std::string& dir, const std::string& programDir, const std::string& dataDir,
                          std::string& error, MenuDirectoryKind kind = MenuDirectoryKind::Default);

// The user's copies of the default files (menus, help files, the generator table). A copy the
// user never changed follows the installed file when that changes; a changed copy is kept; a
// default file new to the installation arrives; one the user deleted stays away. A menu item
// whose program (a full DOS path) is not on this machine is left out of the copy, so that every
// item offered runs. The copies the launcher wrote are noted in the directory's kDefaultsNote.
constexpr const char* kDefaultsNote = ".tavren-defaults";
void FollowDefaults(const std::string& dir, const std::string& dataDir);
// The menu file's text with the items whose program is missing left out (needs the machine).
std::string OfferedItems(std::string_view menuText);

// A handed-over program as the host runs it.
struct HostCommand {
    std::string program;                 // host path of the executable
    std::vector<std::string> arguments;  // argv[1..]
    std::string directory;               // host working directory
};
// A word of the tail as the host program gets it: the host path when it names an existing DOS
// file or directory, otherwise the word itself in UTF-8. A word that begins with "/" (a DOS
// switch, or a host path already) is never resolved.
std::string HostArgument(const std::string& word);
// Why a command tail cannot be handed to any program (a NUL would cut a word short), or empty.
std::string TailError(std::string_view tail);
// Buffer 1 and 2 into a host command, run in the DOS current directory; the tail is split into
// words as every program of the machine gets it (pc::SplitCommandTail). "/C NAME tail" for the
// command interpreter (COMSPEC) runs NAME.BAT with the host shell. An empty string on success,
// otherwise the message the user sees.
std::string BuildHostCommand(std::string_view program, std::string_view tail, HostCommand& command);
// Whether the DOS program is one of the system's own (TAVREN, TAVREN.OV3, TAVREN.OV4, TAVGEN, as
// installed beside tavrun): those run on the launcher's machine.
bool IsProgramOfOurs(std::string_view dosProgram);
// In locked menus: why the handed-over program may not run (the command interpreter itself,
// COMMAND.COM), or empty. A batch file ("/C NAME") runs.
std::string LockedRefusal(std::string_view program, std::string_view tail);
// COMSPEC for the shell: the DOS name of the host shell, unless already set.
void SetCommandInterpreter();

// Running a program. Exit code 122: through a pseudo-terminal (80 x 25) that passes its output to
// the real terminal while a terminal emulator keeps a copy, which becomes the PC's screen when it
// ends. 123: the program gets the real terminal itself, at its own size; the PC's screen is blank
// afterwards, so the menus come back at once. Both give a message for the user, empty when the
// program ran and ended normally. Host programs get the machine's settings in TAVPC (not the
// machine itself), so that one of ours started by them sees the same drives.
std::string RunPassThrough(const HostCommand& command);
std::string RunDirect(const HostCommand& command);
// A program of ours runs on the machine itself (DOS EXEC), with the terminal as the menus have it
// and the command tail as DOS words; after 123 the PC's screen is blank, as after RunDirect.
std::string RunOnMachine(std::string_view dosProgram, std::string_view tail, bool direct);
// A handed-over program that is a desktop entry (*.desktop): its host path. Such an item runs as
// the entry says (RunDesktopEntry): its command with the picked files (the tail) in the places
// its field codes give, a program for the terminal as any other, one for the desktop detached.
bool IsDesktopEntry(std::string_view dosProgram, std::string& hostPath);
std::string RunDesktopEntry(const std::string& entryPath, std::string_view tail, bool direct);
// Starts the program detached from the terminal and the menus: a session of its own, no
// controlling terminal, standard streams on /dev/null, not our child. The message the user sees
// when it could not be executed, else empty.
std::string RunDetached(const HostCommand& command);
// What the shell handed over (exit code 122 or 123, buffers filled), run in the DOS current
// directory; the message the user sees, empty when it ran and ended normally.
std::string RunHandedOver(bool direct);

// Signals that end tavrun (SIGHUP, SIGTERM, SIGINT, SIGQUIT, when sent to it): each is passed on
// to the programs that run (the machine's, and a host program's process group), tavrun waits for
// them, and then ends with that signal after restoring the terminal. A second one ends the
// programs with SIGKILL. Handlers only pass signals on and take note of them.
void InstallEndSignals();
int PendingEndSignal();  // 0 when none came
[[noreturn]] void EndBySignal(int sig);
// The host program that runs now: its own process group (`group`), or a process in ours.
void SetHostProgram(pid_t pid, bool group);

// The PC's screen: text written below what is there, as a program would (a message of ours, in
// UTF-8).
void ScreenMessage(std::string_view text);
void ClearScreenMemory();
uint8_t* VideoMemory();
// The shell's run-time error line ("Runtime error NNN at SSSS:OOOO.") as its screen shows it, in
// UTF-8; empty when there is none.
std::string RunTimeErrorLine();

// The launcher's whole life. Returns the exit code.
int RunLauncher(const Options& options, const RunSettings& run);

}  // namespace tavrun
