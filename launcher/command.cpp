// The handed-over program and command tail as a host command. No shell ever sees the tail: it is
// split into words here and each word becomes one argument, so a file name with blanks, quotes,
// ";" or "$(...)" in it stays data.
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cstdlib>

#include "dos/dos.h"
#include "launcher/hostfiles.h"
#include "launcher/launcher.h"
#include "pc/cp437.h"

namespace tavrun {
namespace {

// Turns a DOS program path and its command tail into a HostCommand: host path, argument list and
// working directory. The checks that can come before a run are here too, and those that give text
// return an empty string for "no objection". COMSPEC ties the functions together:
// SetCommandInterpreter fills it in, and LockedRefusal and BuildHostCommand read it to recognise
// the command interpreter, so it has to be set before either is asked. Files are compared by real
// path, so a link or another spelling of the same file still matches.
constexpr const char* kOurPrograms[] = {"TAVREN", "TAVREN.OV3", "TAVREN.OV4", "TAVGEN"};

std::string Upper(std::string_view text) {
    std::string out(text);
    // The cast matters for bytes above 127, which may be negative as char and are then undefined
    // input for toupper.
    for (char& c : out) c = char(std::toupper(static_cast<unsigned char>(c)));
    return out;
}

bool IsExecutableFile(const std::string& path) {
    struct stat st;
    // A directory can pass the access test too, since its execute bit means search; S_ISREG rules
    // it out.
    return stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) && access(path.c_str(), X_OK) == 0;
}

bool ResolveExisting(const std::string& dos, std::string& host) {
    struct stat st;
    // stat follows links, so a link whose target is gone counts as absent.
    return pc::ResolvePath(dos.c_str(), host) == pc::kErrNone && stat(host.c_str(), &st) == 0;
}

// The user's shell: $SHELL, else the password entry's; never tavrun itself (the menus as the
// login shell), which would open the menus again where a shell was wanted.
std::string HostShell() {
    std::string self = RealPath("/proc/self/exe");
    const passwd* user = getpwuid(getuid());
    for (const char* shell : {std::getenv("SHELL"), user ? user->pw_shell : nullptr}) {
        // A relative shell path would depend on the current directory, so it is passed over and
        // the next candidate is tried.
        if (shell && shell[0] == '/' && IsExecutableFile(shell) && RealPath(shell) != self) return shell;
    }
    return "/bin/sh";
}

// The program is the command interpreter when it is the file that COMSPEC names.
bool IsCommandInterpreter(const std::string& hostProgram) {
    const char* comspec = std::getenv("COMSPEC");
    if (!comspec || !*comspec) return false;
    std::string host;
    if (!ResolveExisting(comspec, host)) return false;
    std::string a = RealPath(host);
    // Without the test for empty, two paths that both fail to resolve would compare equal.
    return !a.empty() && a == RealPath(hostProgram);
}

}  // namespace

std::string HostArgument(const std::string& word) {
    // A leading "/" marks a switch: "/P" is converted as text and never looked up as a file.
    if (!word.empty() && word[0] == '/') return pc::Cp437TextToUtf8(word);
    uint8_t attr = 0;
    std::string host;
    if (pc::GetFileAttr(word.c_str(), attr) == pc::kErrNone && ResolveExisting(word, host)) return host;
    return pc::Cp437TextToUtf8(word);
}

std::string TailError(std::string_view tail) {
    if (tail.find('\0') != std::string_view::npos)
        return "The command tail holds a NUL character, which no program can be given; nothing was run.";
    return {};
}

void SetCommandInterpreter() {
    const char* comspec = std::getenv("COMSPEC");
    if (comspec && *comspec) return;
    std::string dos;
    // Stored as a DOS path because IsCommandInterpreter resolves it as one. If the conversion
    // fails, COMSPEC stays unset and no program counts as the interpreter.
    if (pc::HostToDos(HostShell().c_str(), dos)) setenv("COMSPEC", dos.c_str(), 1);
}

bool IsProgramOfOurs(std::string_view dosProgram) {
    // Built once, on the first call; files of ours that do not resolve are left out.
    static const std::vector<std::string> ours = [] {
        std::vector<std::string> files;
        std::string programDir = ProgramDirectory();
        for (const char* name : kOurPrograms) {
            std::string real = programDir.empty() ? std::string() : RealPath(programDir + "/" + name);
            if (!real.empty()) files.push_back(real);
        }
        return files;
    }();
    std::string host;
    if (ours.empty() || dosProgram.empty() || !ResolveExisting(std::string(dosProgram), host)) return false;
    std::string real = RealPath(host);
    for (const std::string& file : ours)
        if (real == file) return true;
    return false;
}

std::string LockedRefusal(std::string_view program, std::string_view tail) {
    static constexpr std::string_view kRefused = "The menus are locked: the command interpreter is not run.";
    std::string host;
    if (program.empty() || !ResolveExisting(std::string(program), host)) return {};
    std::string real = RealPath(host);
    std::string programDir = ProgramDirectory();
    if (!programDir.empty() && real == RealPath(programDir + "/COMMAND.COM")) return std::string(kRefused);
    std::vector<std::string> words = pc::SplitCommandTail(tail);
    // Must agree with the batch test in BuildHostCommand. "/c GO" gives two words and passes; "/C"
    // alone or an empty tail would start the interpreter itself and is refused.
    bool batch = words.size() >= 2 && Upper(words[0]) == "/C";
    if (IsCommandInterpreter(host) && !batch) return std::string(kRefused);
    return {};
}

std::string BuildHostCommand(std::string_view program, std::string_view tail, HostCommand& command) {
    command = HostCommand();
    std::string name(program);
    if (name.empty()) return "No program to run: COMSPEC is not set, so a batch file cannot run.";
    if (std::string error = TailError(tail); !error.empty()) return error;
    if (pc::ResolvePath(pc::GetCurrentDir().c_str(), command.directory) != pc::kErrNone)
        return "The directory " + pc::Cp437TextToUtf8(pc::GetCurrentDir()) + " is gone.";
    std::string host;
    if (!ResolveExisting(name, host)) return "Cannot find the program " + pc::Cp437TextToUtf8(name) + ".";
    if (!IsExecutableFile(host))
        return "The program " + pc::Cp437TextToUtf8(name) + " is not an executable file.";

    std::vector<std::string> words = pc::SplitCommandTail(tail);
    // With "/C GO X" the interpreter gets the host path of GO.BAT, then X; "/C" itself is dropped.
    // For any other program "/C" is passed on as an ordinary argument.
    if (words.size() >= 2 && Upper(words[0]) == "/C" && IsCommandInterpreter(host)) {
        // "/C NAME tail": the batch file NAME.BAT of the current directory, run by the host shell.
        std::string batch = words[1] + ".BAT";
        std::string batchHost;
        if (!ResolveExisting(batch, batchHost))
            return "Cannot find the batch file " + pc::Cp437TextToUtf8(batch) + ".";
        command.program = host;
        command.arguments.push_back(batchHost);
        for (size_t i = 2; i < words.size(); ++i) command.arguments.push_back(HostArgument(words[i]));
        return {};
    }
    command.program = host;
    for (const std::string& word : words) command.arguments.push_back(HostArgument(word));
    return {};
}

}  // namespace tavrun
