// The presenter in a real pseudo-terminal: video memory and the BIOS cursor on the screen, only
// changes written, the terminal's size honoured.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "host/display.h"
#include "pc/host_link.h"
#include "pc/machine_state.h"
#include "pc/mouse.h"
#include "program/program.h"
#include "tests/platform/terminal_pty.h"

namespace {

using displaytest::PtyChild;
using displaytest::Shows;

constexpr int kCells = pc::kRows * pc::kColumns;

// The program's pattern (tests/programs/terminal_child.cpp).
std::vector<uint16_t> Pattern() {
    std::vector<uint16_t> cells(kCells);
    // The attribute goes in the high byte and the character in the low one: cell 10 gives 370 %
    // 256 = 0x72 and 0x0A, so 0x720A. As 37 is odd, any 256 consecutive cells carry 256 different
    // attributes.
    for (int i = 0; i < kCells; ++i) cells[i] = uint16_t(((i * 37) % 256) << 8 | (i % 256));
    return cells;
}

// Reads columns fromCol up to but not including toCol. Each code point is cut to one char, so the
// result is only faithful for ASCII text.
std::string Text(const displaytest::Screen& screen, int row, int fromCol, int toCol) {
    std::string text;
    for (int col = fromCol; col < toCol; ++col) text += char(screen.Char(row, col));
    return text;
}

TEST(PresentScreen, DrawsVideoMemoryAndThenOnlyChanges) {
    PtyChild child("present");
    ASSERT_TRUE(child.started());
    ASSERT_TRUE(child.ReadUntil("ready"));
    child.Send("a");
    // Each command is answered by a numbered ack, counted from 1 in each child. Waiting for it
    // keeps the checks below from running before the command's output has been read.
    ASSERT_TRUE(child.ReadUntil("ack 1"));
    std::vector<uint16_t> cells = Pattern();
    EXPECT_TRUE(Shows(child.screen, cells.data(), 24, false));
    EXPECT_FALSE(child.screen.CursorVisible());

    size_t before = child.output.size();
    child.Send("b");
    ASSERT_TRUE(child.ReadUntil("ack 2"));
    // Row 12, column 40 is cell 1000; the expected copy gets the same single change that "b" makes
    // in the child.
    cells[12 * 80 + 40] = 0x4E2A;
    EXPECT_TRUE(Shows(child.screen, cells.data(), 24, false));
    std::string frame = child.OutputSince(before);
    // The ack arrives as a window title sequence, ESC ]2;, after the frame. Cutting there leaves
    // only the presenter's bytes to be measured.
    frame = frame.substr(0, frame.find("\x1b]2;"));
    std::printf("[ bytes    ] one cell through the presenter: %zu\n", frame.size());
    // A redraw of all the cells could not fit in 64 bytes, so this bound proves that a diff was
    // sent.
    EXPECT_LE(frame.size(), 64u);
    EXPECT_EQ(frame.rfind(pc::kSyncBegin, 0), 0u) << "one synchronized frame";

    before = child.output.size();
    child.Send("p");
    ASSERT_TRUE(child.ReadUntil("ack 3"));
    // Position 0 means the ack's title sequence is the very first output, with no frame before it.
    EXPECT_EQ(child.OutputSince(before).find("\x1b]2;"), 0u) << "nothing changed, nothing written";

    child.Send("c");
    ASSERT_TRUE(child.ReadUntil("ack 4"));
    EXPECT_TRUE(child.screen.CursorVisible());
    EXPECT_EQ(child.screen.Cursor().col, 10);
    EXPECT_EQ(child.screen.Cursor().row, 5);
    child.Send("h");
    ASSERT_TRUE(child.ReadUntil("ack 5"));
    EXPECT_FALSE(child.screen.CursorVisible());

    child.Send("q");
    ASSERT_TRUE(child.Wait());
    EXPECT_TRUE(WIFEXITED(child.status()));
}

TEST(PresentScreen, MousePointerInTheFrameOnly) {
    PtyChild child("present");
    ASSERT_TRUE(child.started());
    ASSERT_TRUE(child.ReadUntil("ready"));
    child.Send("a");
    ASSERT_TRUE(child.ReadUntil("ack 1"));
    child.Send("m");
    ASSERT_TRUE(child.ReadUntil("ack 2"));
    std::vector<uint16_t> cells = Pattern();
    std::vector<uint16_t> pointed = cells;
    uint16_t& cell = pointed[3 * 80 + 20];
    // The pointer changes the cell by AND with the screen mask, then XOR with the pointer mask.
    // The reference writes into pointed only, so cells still holds the picture expected once the
    // pointer is hidden.
    cell = uint16_t((cell & pc::kDefaultScreenMask) ^ pc::kDefaultPointerMask);
    EXPECT_TRUE(Shows(child.screen, pointed.data(), 24, false));
    child.Send("n");
    ASSERT_TRUE(child.ReadUntil("ack 3"));
    EXPECT_TRUE(Shows(child.screen, cells.data(), 24, false)) << "video memory never held the pointer";
}

TEST(PresentScreen, SuspendHandsTheTerminalOverAndResumeRedrawsAll) {
    PtyChild child("present");
    ASSERT_TRUE(child.started());
    ASSERT_TRUE(child.ReadUntil("ready"));
    child.Send("a");
    ASSERT_TRUE(child.ReadUntil("ack 1"));
    child.Send("z");
    ASSERT_TRUE(child.ReadUntil("suspended"));
    termios t{};
    ASSERT_EQ(tcgetattr(child.slave(), &t), 0);
    // Line editing and echo must be back on while suspended, so that a host program finds an
    // ordinary terminal.
    EXPECT_NE(t.c_lflag & ICANON, 0u);
    EXPECT_NE(t.c_lflag & ECHO, 0u);
    EXPECT_EQ(child.screen.MouseMode(), 0);
    EXPECT_TRUE(child.screen.CursorVisible());
    // A host program draws over the screen meanwhile.
    child.screen.Feed("\x1b[0m\x1b[2J\x1b[Hhost output\r\n$ ");
    // The terminal is in canonical mode here, which delivers input only at the end of a line,
    // hence the newline after the command.
    child.Send("r\n");
    ASSERT_TRUE(child.ReadUntil("ack 2"));
    ASSERT_EQ(tcgetattr(child.slave(), &t), 0);
    EXPECT_EQ(t.c_lflag & (ICANON | ECHO), 0u);
    EXPECT_NE(child.screen.MouseMode(), 0);
    std::vector<uint16_t> cells = Pattern();
    // The emulator's screen was cleared behind the child's back, so a diff against the last frame
    // sent would leave most cells wrong.
    EXPECT_TRUE(Shows(child.screen, cells.data(), 24, false));
    EXPECT_FALSE(child.screen.CursorVisible());
}

TEST(PresentScreen, SmallTerminalShowsANoticeAndLargeOneTheScreenTopLeft) {
    PtyChild child("present", 60, 20);
    ASSERT_TRUE(child.started());
    ASSERT_TRUE(child.ReadUntil("ready"));
    child.Send("a");
    ASSERT_TRUE(child.ReadUntil("ack 1"));
    std::string notice = "Tavren Menus needs a terminal of at least 80 x 25; this one is 60x20.";
    // The notice is 69 characters long: 60 fill the first row and the last 9, "is 60x20.", wrap to
    // the second.
    EXPECT_EQ(Text(child.screen, 0, 0, 60) + Text(child.screen, 1, 0, int(notice.size()) - 60), notice);
    EXPECT_EQ(Text(child.screen, 2, 0, 60), std::string(60, ' ')) << "nothing else";

    // Grown past 80 x 25: the screen at the top-left, the rest blank.
    child.Resize(100, 30);
    child.Send("p");
    ASSERT_TRUE(child.ReadUntil("ack 2"));
    std::vector<uint16_t> cells = Pattern();
    EXPECT_TRUE(Shows(child.screen, cells.data(), 24, false));
    for (int row = 0; row < 30; ++row) {
        // Rows 0 to 24 are checked from column 80, right of the PC screen; rows 25 to 29 lie below
        // it and must be blank from column 0.
        int from = row < 25 ? 80 : 0;
        EXPECT_EQ(Text(child.screen, row, from, 100), std::string(size_t(100 - from), ' ')) << row;
    }

    // Shrunk again: the notice, with the new size; back to 80 x 25: the whole screen again.
    child.Resize(79, 25);
    child.Send("p");
    ASSERT_TRUE(child.ReadUntil("ack 3"));
    // The first 63 characters run up to the size, which is the only part that changes. One missing
    // column is enough to bring the notice back.
    EXPECT_EQ(Text(child.screen, 0, 0, 68), notice.substr(0, 63) + "79x25");
    child.Resize(80, 25);
    child.Send("p");
    ASSERT_TRUE(child.ReadUntil("ack 4"));
    EXPECT_TRUE(Shows(child.screen, cells.data(), 24, false));
}

TEST(PresentScreen, MonochromeAdapterDrawsItsOwnBuffer) {
    PtyChild child("present", 80, 25, "pace=off;mono");
    ASSERT_TRUE(child.started());
    ASSERT_TRUE(child.ReadUntil("ready"));
    child.Send("a");
    ASSERT_TRUE(child.ReadUntil("ack 1"));
    std::vector<uint16_t> cells = Pattern();
    EXPECT_TRUE(Shows(child.screen, cells.data(), 24, true));
}

TEST(PresentScreen, HeadlessMachinesDrawNothing) {
    pc::StartHeadlessMachine();
    uint8_t* video = pc::MemoryAt(pc::kColourVideo);
    // A character byte and its attribute byte, so there is something to draw if the presenter
    // wrongly draws.
    video[0] = 'X';
    video[1] = 0x1F;
    int pipeFds[2];
    ASSERT_EQ(pipe(pipeFds), 0);
    // Standard output is kept aside and put back before the checks, so that the test's own
    // messages do not end up in the pipe.
    int savedStdout = dup(1);
    dup2(pipeFds[1], 1);
    pc::PresentScreen(true);
    pc::MaybePresent();
    dup2(savedStdout, 1);
    close(savedStdout);
    // With descriptor 1 restored, this is the last write end. Left open, it would make the read
    // below block instead of reporting end of file.
    close(pipeFds[1]);
    char buffer[16];
    // A return of 0 is end of file, which comes only when the pipe holds no bytes.
    EXPECT_EQ(read(pipeFds[0], buffer, sizeof buffer), 0) << "nothing written";
    close(pipeFds[0]);
    EXPECT_FALSE(pc::Machine().display.shownValid);
}

}  // namespace
