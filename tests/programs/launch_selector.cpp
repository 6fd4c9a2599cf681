// A stand-in for the file selector in the launch tests: it records its command tail in
// SELARGS.TXT and answers with the contents of ANSWER.TXT in PICKFILE.OP (no ANSWER.TXT: it
// writes no PICKFILE.OP at all, as a selector that died would).
#include <string>

#include "dos/dos.h"
#include "program/program.h"

namespace {

// A file that cannot be written is the run-time error stop, which the test sees.
void WriteFile(const char* name, const std::string& text) {
    int handle = -1;
    int error = pc::FileOpen(name, pc::OpenMode::Rewrite, handle);
    if (error != pc::kErrNone) pc::RunError(error);
    error = pc::FileWrite(handle, text.data(), text.size());
    int closed = pc::FileClose(handle);
    if (error == pc::kErrNone) error = closed;
    if (error != pc::kErrNone) pc::RunError(error);
}

bool ReadFile(const char* name, std::string& text) {
    int handle = -1;
    if (pc::FileOpen(name, pc::OpenMode::Read, handle) != pc::kErrNone) return false;
    char buffer[512];
    size_t got = 0;
    while (pc::FileRead(handle, buffer, sizeof buffer, got) == pc::kErrNone && got > 0)
        text.append(buffer, got);
    pc::FileCloseRead(handle);
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    pc::StartProgram(argc, argv, "TAVREN.OV4", 9008);
    std::string tail;
    for (int i = 1; i <= pc::ParamCount(); ++i) {
        if (i > 1) tail += ' ';
        tail += pc::ParamStr(i);
    }
    WriteFile("SELARGS.TXT", tail);
    std::string answer;
    if (ReadFile("ANSWER.TXT", answer)) WriteFile("PICKFILE.OP", answer);
    pc::ExitProgram(0);
}
