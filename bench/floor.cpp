// The floor of a start: a static program that puts the terminal in raw mode, writes one frame
// (the bytes bench/shell.sh embeds as frame.h, the frame our shell wrote) and waits for a lone
// Esc. Any program that shows that frame pays at least this: a process start and one write
// through the pty. The bench builds it and runs it beside the shell.
#include <termios.h>
#include <unistd.h>

#include "frame.h"  // static const unsigned char kFrame[]

int main() {
    termios saved{}, raw{};
    bool haveModes = tcgetattr(0, &saved) == 0;
    if (haveModes) {
        raw = saved;
        cfmakeraw(&raw);
        tcsetattr(0, TCSANOW, &raw);
    }
    if (write(1, kFrame, sizeof kFrame) < 0) return 1;
    for (;;) {
        unsigned char in[64];
        ssize_t n = read(0, in, sizeof in);
        if (n <= 0 || (n == 1 && in[0] == 0x1b)) break;
    }
    static const char kLeave[] = "\x1b[?1049l";
    if (write(1, kLeave, sizeof kLeave - 1) < 0) return 1;
    if (haveModes) tcsetattr(0, TCSANOW, &saved);
    return 0;
}
