// The terminal side connects itself to the PC's host entries.
#include "host/display.h"
#include "host/pump.h"
#include "host/terminal.h"
#include "pc/host_link.h"

namespace pc {
namespace {

bool HasInput() {
    return TerminalInputFd() >= 0;
}

void Bell() {
    if (StdoutIsTerminal()) WriteTerminal("\a", 1);
}

}  // namespace

void ConnectTerminal() {
    ConnectHost(HostServices{PresentFrame, FrameChanged, MaybePresentFrame, PumpInput, IdleDue, IdleWait,
                             TerminalInputEnded, HasInput, TerminalReportsMouse, Bell});
}

}  // namespace pc
