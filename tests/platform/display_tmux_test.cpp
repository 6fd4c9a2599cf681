// The same session of the menus seen through libvterm and through tmux must come out cell for
// cell the same, whatever each terminal lets the renderer use (libvterm repeats any glyph; tmux
// claims the repeat under TERM=xterm-256color but repeats single bytes only).
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "host/display.h"
#include "tests/platform/terminal_pty.h"

namespace {

using displaytest::PtyChild;
using displaytest::Screen;

bool HaveTmux() {
    return std::system("command -v tmux >/dev/null 2>&1") == 0;
}

// Glyph and colours of every cell, and the cursor. A blank shows no foreground, and terminals
// differ in what they keep of it where they erase (libvterm the pen's, tmux its default), so a
// blank's foreground is left out.
std::vector<std::string> Cells(const Screen& s) {
    std::vector<std::string> rows;
    for (int row = 0; row < 25; ++row) {
        std::string text;
        for (int col = 0; col < 80; ++col) {
            VTermScreenCell c = s.Cell(row, col);
            uint8_t fr, fg, fb, br, bg, bb;
            s.Rgb(c.fg, fr, fg, fb);
            if (c.chars[0] == 0 || c.chars[0] == 0x20) fr = fg = fb = 0;
            s.Rgb(c.bg, br, bg, bb);
            char cell[48];
            std::snprintf(cell, sizeof cell, "%X:%02X%02X%02X/%02X%02X%02X%s ",
                          c.chars[0] ? c.chars[0] : 0x20, fr, fg, fb, br, bg, bb, c.attrs.blink ? "b" : "");
            text += cell;
        }
        rows.push_back(text);
    }
    VTermPos at = s.Cursor();
    rows.push_back(s.CursorVisible() ? "cursor " + std::to_string(at.row) + "," + std::to_string(at.col)
                                     : "hidden");
    return rows;
}

void Settle(PtyChild& child, int quietMs = 200) {
    size_t size = child.output.size();
    for (int rounds = 0; rounds < 100; ++rounds) {
        child.ReadUntil("\x01never", quietMs);
        if (child.output.size() == size) return;
        size = child.output.size();
    }
}

class Session {
   public:
    Session() {
        char name[] = "/tmp/tav-tmux-XXXXXX";
        dir_ = mkdtemp(name) ? name : "";
        std::ofstream(dir_ + "/TAVREN.TMU", std::ios::binary)
            << "Cell for cell\r\nMissing||NOSUCH|\r\nSub-menu||TAVREN|SUB.TMU\r\nThird||NOSUCH|\r\n";
        std::ofstream(dir_ + "/SUB.TMU", std::ios::binary)
            << "Deeper\r\nA program||NOSUCH|\r\nAnother||NOSUCH|\r\n";
        socket_ = "tav-cells-" + std::to_string(getpid());
    }
    ~Session() {
        std::system(("tmux -L " + socket_ + " kill-server >/dev/null 2>&1").c_str());
        std::system(("rm -rf '" + dir_ + "'").c_str());
    }
    std::string Command() const {
        return "cd '" + dir_ + "' && env -u TAVPC_FD -u COLORTERM TERM=xterm-256color TAVPC='C=" + dir_ +
               ";pace=off' '" + TAV_BIN_DIR + "/TAVREN'";
    }
    const std::string& dir() const { return dir_; }
    const std::string& socket() const { return socket_; }

   private:
    std::string dir_, socket_;
};

// Keys that move the bar, open a sub-menu, show and close message boxes, close the sub-menu.
const char* const kSteps[] = {"\x1b[B", "\r", "\x1b[B", "\x1bOP", "\x1b", "\x1b", "\x1b[A", "\x1bOR", "\x1b"};
constexpr size_t kMessageStep = 4;  // after F1 in the sub-menu
constexpr size_t kBarStep = 1;      // the bar on the second entry of the root menu
constexpr size_t kBackStep = 6;     // the same after the sub-menu and a message box in it closed

std::string Text(const Screen& s) {
    std::string text;
    for (int row = 0; row < 25; ++row)
        for (int col = 0; col < 80; ++col) text += char(s.Char(row, col) < 0x80 ? s.Char(row, col) : '#');
    return text;
}

// Runs the steps; `socket` names the tmux server the session is in, if it is in one.
std::vector<std::vector<std::string>> Drive(PtyChild& child, const std::string& socket,
                                            std::vector<std::string>& texts) {
    std::vector<std::vector<std::string>> shown;
    Settle(child, socket.empty() ? 200 : 400);
    auto note = [&] {
        shown.push_back(Cells(child.screen));
        texts.push_back(Text(child.screen));
    };
    note();
    for (const char* key : kSteps) {
        child.Send(key);
        Settle(child);
        note();
    }
    return shown;
}

TEST(CellForCell, LibvtermAndTmuxShowTheSameScreens) {
    if (!HaveTmux()) GTEST_SKIP() << "tmux is not installed";
    Session session;
    PtyChild direct({"/bin/sh", "-c", session.Command()}, {});
    ASSERT_TRUE(direct.started());
    ASSERT_TRUE(direct.ReadUntil("Dos", 10000));
    std::vector<std::string> texts, tmuxTexts;
    std::vector<std::vector<std::string>> viaLibvterm = Drive(direct, "", texts);

    std::string conf = session.dir() + "/tmux.conf";
    std::ofstream(conf) << "set -g status off\nset -s escape-time 0\n";
    std::string start = "tmux -L " + session.socket() + " -f '" + conf +
                        "' new-session -d -s s -x 80 -y 25 \"" + session.Command() + "\"";
    ASSERT_EQ(std::system(start.c_str()), 0);
    PtyChild client({"/bin/sh", "-c", "exec tmux -L " + session.socket() + " attach -t s"}, {});
    ASSERT_TRUE(client.started());
    ASSERT_TRUE(client.ReadUntil("Dos", 10000));
    std::vector<std::vector<std::string>> viaTmux = Drive(client, session.socket(), tmuxTexts);

    ASSERT_EQ(viaLibvterm.size(), viaTmux.size());
    for (size_t step = 0; step < viaTmux.size(); ++step) {
        for (size_t row = 0; row < viaTmux[step].size(); ++row) {
            ASSERT_EQ(viaLibvterm[step][row], viaTmux[step][row]) << "step " << step << ", row " << row;
        }
    }
    // The session went where it should: a sub-menu, a message box over it, back to the root.
    EXPECT_NE(texts[2].find(" Deeper "), std::string::npos);
    EXPECT_NE(texts[kMessageStep].find(" Press ESC."), std::string::npos);
    EXPECT_EQ(texts[kBackStep].find(" Deeper "), std::string::npos);
    for (size_t step = 1; step < texts.size(); ++step) EXPECT_NE(viaTmux[step], viaTmux[step - 1]) << step;
    // The same screen drawn twice, once from a clear and once as the windows over it went, looks
    // the same in tmux (not what it keeps of a blank's foreground: a blank is written in whatever
    // foreground the pen has).
    EXPECT_EQ(viaTmux[kBackStep], viaTmux[kBarStep]);
}

}  // namespace
