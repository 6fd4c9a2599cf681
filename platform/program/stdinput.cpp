// Standard input as a program's text: read while the terminal is still watched for keys.
#include <poll.h>
#include <unistd.h>

#include <cerrno>

#include "dos/dos.h"
#include "host/decoder.h"
#include "host/pump.h"
#include "host/terminal.h"
#include "pc/host_link.h"
#include "pc/machine_state.h"
#include "program/program.h"

namespace pc {

bool StandardInputIsTerminal() {
    return isatty(STDIN_FILENO) == 1;
}

int ReadStandardInput(void* buffer, size_t size, size_t& got, bool& ended) {
    got = 0;
    ended = false;
    // The keys come from the terminal; when that is standard input itself there is nothing else
    // to watch.
    int keys = Machine().settings.headless ? -1 : TerminalInputFd();
    if (keys == STDIN_FILENO) keys = -1;
    // A wait: the user sees what was drawn so far.
    PresentScreen();
    for (;;) {
        // A lone Esc waits in the decoder until no more of a sequence can follow it.
        int timeoutMs =
            keys >= 0 && Machine().keyboard.pendingLength > 0 ? int(kEscTimeoutUs / 1000) + 1 : -1;
        pollfd p[2] = {{STDIN_FILENO, POLLIN, 0}, {keys, POLLIN, 0}};
        int r = poll(p, keys >= 0 ? 2 : 1, timeoutMs);
        if (r < 0) {
            if (errno == EINTR) continue;
            return kErrReadFault;
        }
        if (r == 0) {
            PumpInput(0);
            return kErrNone;
        }
        if (p[0].revents & (POLLIN | POLLHUP | POLLERR | POLLNVAL)) {
            ssize_t n = read(STDIN_FILENO, buffer, size);
            if (n > 0) {
                got = size_t(n);
                return kErrNone;
            }
            if (n == 0) {
                ended = true;
                return kErrNone;
            }
            if (errno == EINTR || errno == EAGAIN) continue;
            if (errno == EBADF) {  // no standard input at all: an empty text
                ended = true;
                return kErrNone;
            }
            return kErrReadFault;
        }
        if (keys >= 0 && (p[1].revents & (POLLIN | POLLHUP | POLLERR))) {
            PumpInput(0);
            return kErrNone;
        }
    }
}

}  // namespace pc
