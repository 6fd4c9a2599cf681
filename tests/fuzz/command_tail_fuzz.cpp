// The command tail: any tail splits into non-empty words without blanks, and the launcher turns a
// hand-off into a host command whose words are exactly the tail's (or a message), never more.
#include <sys/stat.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "dos/dos.h"
#include "launcher/launcher.h"
#include "tests/fuzz/fuzz_drive.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static bool filesReady = [] {
        // A program to run, and words that name DOS files and directories.
        const uint8_t script[] = "#!/bin/sh\n";
        fuzz::PutFile("PROG.EXE", script, sizeof script - 1);
        chmod((fuzz::DriveRoot() + "/PROG.EXE").c_str(), 0755);
        fuzz::PutFile("A.TXT", script, 0);
        mkdir((fuzz::DriveRoot() + "/SUB").c_str(), 0755);
        return true;
    }();
    (void)filesReady;
    std::string_view input(reinterpret_cast<const char*>(data), size);
    size_t bar = input.find('|');
    std::string_view program =
        bar == std::string_view::npos ? std::string_view("C:\\PROG.EXE") : input.substr(0, bar);
    std::string_view tail = bar == std::string_view::npos ? input : input.substr(bar + 1);
    if (program.size() > 255) program = program.substr(0, 255);
    if (tail.size() > 255) tail = tail.substr(0, 255);
    std::vector<std::string> words = pc::SplitCommandTail(tail);
    for (const std::string& w : words) {
        fuzz::Require(!w.empty());
        fuzz::Require(w.find(' ') == std::string::npos && w.find('\t') == std::string::npos);
    }
    tavrun::HostCommand command;
    std::string message = tavrun::BuildHostCommand(program, tail, command);
    if (message.empty()) {
        fuzz::Require(!command.program.empty());
        fuzz::Require(command.arguments.size() <= words.size());
        for (const std::string& a : command.arguments)
            fuzz::Require(a.find('\0') == std::string::npos, "no NUL reaches a host argument");
    }
    return 0;
}
