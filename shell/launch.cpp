// Launching an item: links and utilities stay in the shell; a program item is resolved into a
// program name and a command tail and handed to the launcher, which runs it after we end.
#include "shell/launch.h"

#include <cctype>
#include <string>

#include "common/fields.h"
#include "common/handoff.h"
#include "console/console.h"
#include "dos/dos.h"
#include "pc/ports.h"
#include "program/program.h"
#include "screen/mouse.h"
#include "shell/locked.h"
#include "shell/menus.h"
#include "shell/resume.h"
#include "shell/shell.h"

namespace shell {

namespace {

constexpr std::string_view kLinkKeyword = "TAVREN";
constexpr std::string_view kUtilityKeyword = "Tavute";
constexpr std::string_view kShellBanner = " Enter 'exit' to return to Tavren. ";
constexpr std::string_view kNoLauncher = "Programs run only under tavrun - start the menus with tavrun!";
constexpr std::string_view kForeignBuffers = "The hand-off addresses are not tavrun's buffers - nothing run!";

// Everything one launch of a program item holds while it resolves the item, step by step.
struct Launch {
    common::String80 startDirectory;
    common::String255 directory;
    common::String255 command;
    common::String255 program;
    common::String255 parameters;
    common::String255 resetFlag;
    common::String255 exitFlag;
};

void ChangeBackToStart(const Launch& launch) {
    const common::String80& start = launch.startDirectory;
    int error = pc::SetCurrentDrive(start[0]);
    if (error == pc::kErrNone) error = pc::ChangeDir(start.CStr());
    if (error != pc::kErrNone) pc::RunError(error);
}

// Field 2: make its drive current first, then its directory. False (with the drive restored)
// when either cannot be made current.
bool EnterDirectory(const Launch& launch) {
    const common::String255& directory = launch.directory;
    if (directory.Empty()) return true;
    bool hasDrive = directory.Length() >= 2 && directory[1] == ':' &&
                    std::isalpha(static_cast<unsigned char>(directory[0]));
    bool ok = true;
    if (hasDrive) ok = pc::SetCurrentDrive(common::UpperAscii(directory[0])) == pc::kErrNone;
    if (ok && !(hasDrive && directory.Length() == 2)) ok = pc::ChangeDir(directory.CStr()) == pc::kErrNone;
    if (!ok) {
        int error = pc::SetCurrentDrive(launch.startDirectory[0]);
        if (error != pc::kErrNone) pc::RunError(error);
    }
    return ok;
}

// A command without a dot is looked up as .EXE, .COM and .BAT, in that order; entries of any
// attribute count, as DOS's own search does.
bool FindProgram(const common::String255& command, common::String255& program) {
    if (command.View().find('.') != std::string_view::npos) {
        program = command;
        return true;
    }
    for (std::string_view extension : {".EXE", ".COM", ".BAT"}) {
        common::String255 candidate = command;
        candidate += extension;
        pc::SearchRec rec;
        if (pc::FindFirst(candidate.CStr(), pc::kAttrAny, rec) == pc::kErrNone) {
            program = candidate;
            return true;
        }
    }
    return false;
}

void AskForParameters(common::String255& parameters) {
    console::GotoXY(1, 23);
    console::WriteText("Enter parameter string - ");
    screen::CursorVisible(true);
    parameters = console::ReadLine(255);
}

// A batch file runs through the command interpreter: "/C NAME parameters".
void ThroughCommandInterpreter(common::String255& program, common::String255& parameters) {
    std::string_view name = program.View();
    common::String255 tail = "/C ";
    tail += name.substr(0, name.size() >= 4 ? name.size() - 4 : 0);
    tail += " ";
    tail += parameters.View();
    parameters = tail;
    program = LookupEnvironment("comspec=");
}

void ResetScreen() {
    pc::WritePort(pc::kPortBorder, 0);
    console::SetTextMode3();
    console::GotoXY(1, 25);
}

void ShowShellBanner() {
    console::TextColor(15);
    console::TextBackground(1);
    console::WriteText(kShellBanner);
    console::TextBackground(0);
    console::WriteText(" ");
    console::WriteLine();
    console::TextColor(15);
    console::TextBackground(0);
}

// The item's fields, as the launch starts.
Launch ReadItem(const common::String255& line) {
    Launch launch;
    launch.directory = common::GetField(line, 2);
    launch.command = common::GetField(line, 3);
    launch.parameters = common::GetField(line, 4);
    launch.resetFlag = common::GetField(line, 5);
    launch.exitFlag = common::GetField(line, 6);
    return launch;
}

// Step 1: the item's directory becomes current, the start directory noted. False, with the
// message shown, when it cannot.
bool EnterItemDirectory(Launch& launch) {
    launch.startDirectory = pc::GetCurrentDir();
    if (EnterDirectory(launch)) return true;
    common::String255 message = "Invalid directory - '";
    message += launch.directory.View();
    message += "'!";
    MessageBox(message);
    return false;
}

// Step 2: the program the command names. False, with the message shown and the start directory
// current again, when there is none.
bool FindItemProgram(Launch& launch) {
    if (FindProgram(launch.command, launch.program)) return true;
    common::String255 message = "Unable to find command '";
    message += launch.command.View();
    message += "'!";
    MessageBox(message);
    ChangeBackToStart(launch);
    return false;
}

// Step 3: the parameter string: a picked file for a {mask}, a typed line for "?", and for a
// batch file the command interpreter's "/C NAME parameters". False (start directory current
// again) when the selector picked nothing.
bool PrepareParameters(Launch& launch) {
    if (ExpandFileMask(launch.parameters, launch.startDirectory) == MaskExpansion::NothingPicked) {
        ChangeBackToStart(launch);
        return false;
    }
    if (launch.parameters == "?") AskForParameters(launch.parameters);
    std::string_view program = launch.program.View();
    common::String255 last3 =
        common::UpperAscii(program.substr(program.size() >= 3 ? program.size() - 3 : 0));
    if (last3 == "BAT") ThroughCommandInterpreter(launch.program, launch.parameters);
    return true;
}

// Step 4: the screen as the program gets it, the buffers written, and the shell ends.
[[noreturn]] void HandOff(Launch& launch) {
    if (!(launch.resetFlag == "N")) ResetScreen();
    if (launch.parameters[0] == '*') {
        ShowShellBanner();
        launch.parameters = "";
    }
    screen::CursorVisible(true);
    NoteOpenMenus();
    WriteHandoff(launch.program, launch.parameters);
    pc::ExitLeavingScreen(launch.exitFlag == "Y" ? common::kExitRunDirect : common::kExitRunProgram);
}

}  // namespace

void LaunchItem(int item) {
    const common::String255& line = Menu().entry[item].line;
    common::String255 command = common::GetField(line, 3);
    if (command == kLinkKeyword) {
        OpenSubMenu(item);
        return;
    }
    if (command == kUtilityKeyword) {
        RunUtility(common::GetField(line, 4));
        return;
    }
    // Without the launcher's buffers there is nobody to run the program: say so before any
    // directory is changed or anything is asked.
    if (!Shell().launcherMode) {
        MessageBox(kNoLauncher);
        return;
    }
    if (!HandoffAddressesValid()) {
        MessageBox(kForeignBuffers);
        return;
    }

    Launch launch = ReadItem(line);
    console::SetTextRegion(1, 1, 80, 25);
    console::TextColor(15);
    console::TextBackground(0);
    if (!EnterItemDirectory(launch)) return;
    if (!FindItemProgram(launch)) return;
    if (LockedRefusesItem(launch.program, launch.parameters.View())) {
        ChangeBackToStart(launch);
        return;
    }
    if (!PrepareParameters(launch)) return;
    HandOff(launch);
}

}  // namespace shell
