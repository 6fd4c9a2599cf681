// The handed-over program and command tail as a host command. No shell ever sees the tail: it is
// split into words here and each word becomes one argument, so a file name with blanks, quotes,
// ";" or "$(...)" in it stays data.
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cstdlib>

#include "dos/dos.h"
#include "host/display.h"
#include "launcher/launcher.h"
#include "pc/cp437.h"

namespace tavrun {
namespace {

std::string Cp437ToHost(std::string_view text) {
    std::string out;
    for (char c : text) {
        uint8_t ch = uint8_t(c);
        if (ch < 0x80) {
            out += c;
        } else {
            out += pc::Cp437ToUtf8(ch);
        }
    }
    return out;
}

std::string Upper(std::string_view text) {
    std::string out(text);
    for (char& c : out) c = char(std::toupper(static_cast<unsigned char>(c)));
    return out;
}

bool IsExecutableFile(const std::string& path) {
    struct stat st;
    return stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) && access(path.c_str(), X_OK) == 0;
}

bool ResolveExisting(const std::string& dos, std::string& host) {
    struct stat st;
    return pc::ResolvePath(dos.c_str(), host) == pc::kErrNone && stat(host.c_str(), &st) == 0;
}

std::string HostShell() {
    const char* shell = std::getenv("SHELL");
    if (shell && shell[0] == '/' && IsExecutableFile(shell)) return shell;
    return "/bin/sh";
}

// The program is the command interpreter when it is the file that COMSPEC names.
bool IsCommandInterpreter(const std::string& hostProgram) {
    const char* comspec = std::getenv("COMSPEC");
    if (!comspec || !*comspec) return false;
    std::string host;
    if (!ResolveExisting(comspec, host)) return false;
    char a[4096], b[4096];
    return realpath(host.c_str(), a) && realpath(hostProgram.c_str(), b) && std::string(a) == b;
}

}  // namespace

std::vector<std::string> SplitTail(std::string_view tail) {
    std::vector<std::string> words;
    size_t i = 0;
    while (i < tail.size()) {
        while (i < tail.size() && tail[i] == ' ') ++i;
        size_t start = i;
        while (i < tail.size() && tail[i] != ' ') ++i;
        if (i > start) words.emplace_back(tail.substr(start, i - start));
    }
    return words;
}

std::string HostArgument(const std::string& word) {
    uint8_t attr = 0;
    std::string host;
    if (pc::GetFileAttr(word.c_str(), attr) == pc::kErrNone && ResolveExisting(word, host)) return host;
    return Cp437ToHost(word);
}

void SetCommandInterpreter() {
    const char* comspec = std::getenv("COMSPEC");
    if (comspec && *comspec) return;
    std::string dos;
    if (pc::HostToDos(HostShell().c_str(), dos)) setenv("COMSPEC", dos.c_str(), 1);
}

std::string BuildHostCommand(std::string_view program, std::string_view tail, HostCommand& command) {
    command = HostCommand();
    std::string name(program);
    if (name.empty()) return "No program to run: COMSPEC is not set, so a batch file cannot run.";
    if (pc::ResolvePath(pc::GetCurrentDir().c_str(), command.directory) != pc::kErrNone)
        return "The directory " + Cp437ToHost(pc::GetCurrentDir()) + " is gone.";
    std::string host;
    if (!ResolveExisting(name, host)) return "Cannot find the program " + Cp437ToHost(name) + ".";
    if (!IsExecutableFile(host)) return "The program " + Cp437ToHost(name) + " is not an executable file.";

    std::vector<std::string> words = SplitTail(tail);
    if (words.size() >= 2 && Upper(words[0]) == "/C" && IsCommandInterpreter(host)) {
        // "/C NAME tail": the batch file NAME.BAT of the current directory, run by the host shell.
        std::string batch = words[1] + ".BAT";
        std::string batchHost;
        if (!ResolveExisting(batch, batchHost))
            return "Cannot find the batch file " + Cp437ToHost(batch) + ".";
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
