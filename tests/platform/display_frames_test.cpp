// The frames the real programs present, one by one: the grow effect under pacing, nothing
// presented twice or drawn over at once, and a program that prints nothing costing the menus it
// keeps no redraw.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

#include "host/display.h"
#include "tests/platform/terminal_pty.h"

namespace {

using displaytest::PtyChild;
using displaytest::Screen;

std::string Bin(const char* name) {
    return std::string(TAV_BIN_DIR) + "/" + name;
}

// The terminal test program in `mode`, for a run with variables of its own.
std::vector<std::string> TestProgram(const char* mode) {
    std::vector<std::string> argv(2);
    argv[0] = displaytest::ChildProgram();
    argv[1] = mode;
    return argv;
}

// A folder of its own with the menus and programs a case needs, removed afterwards.
class Folder {
   public:
    Folder() {
        char name[] = "/tmp/tav-frames-XXXXXX";
        path_ = mkdtemp(name) ? name : "";
    }
    ~Folder() {
        if (!path_.empty()) std::system(("rm -rf '" + path_ + "'").c_str());
    }
    const std::string& path() const { return path_; }
    void Write(const std::string& name, const std::string& text) const {
        std::ofstream(path_ + "/" + name, std::ios::binary) << text;
    }
    void Mkdir(const std::string& name) const { mkdir((path_ + "/" + name).c_str(), 0755); }
    void Link(const std::string& target, const std::string& name) const {
        EXPECT_EQ(symlink(target.c_str(), (path_ + "/" + name).c_str()), 0);
    }

   private:
    std::string path_;
};

// A program started in the folder.
std::vector<std::string> InFolder(const Folder& folder, const std::string& program) {
    return {"/bin/sh", "-c", "cd '" + folder.path() + "' && exec '" + program + "'"};
}

// What the terminal shows: every cell (glyph and colours) and the cursor.
std::string Snapshot(const Screen& s) {
    std::string text;
    for (int row = 0; row < s.rows(); ++row) {
        for (int col = 0; col < s.cols(); ++col) {
            VTermScreenCell c = s.Cell(row, col);
            // A blank's foreground shows nothing, and is whatever the pen had as it was written.
            bool blank =
                (s.Char(row, col) == 0 || s.Char(row, col) == 0x20) && !c.attrs.reverse && !c.attrs.underline;
            if (blank) c.fg = VTermScreenCell{}.fg;
            char cell[64];
            std::snprintf(cell, sizeof cell, "%X/%d.%d.%d.%d.%d.%d/", s.Char(row, col), c.fg.type,
                          c.fg.indexed.idx, c.fg.rgb.red, c.bg.type, c.bg.indexed.idx, c.bg.rgb.red);
            text += cell;
        }
    }
    VTermPos at = s.Cursor();
    text += s.CursorVisible() ? "cursor " + std::to_string(at.row) + "," + std::to_string(at.col) : "hidden";
    return text;
}

// The output replayed frame by frame (each ends with the end of synchronized output): `look` is
// called with the terminal as it stands after each.
template <typename Look>
void Replay(const std::string& output, Look look) {
    Screen screen;
    size_t from = 0;
    for (size_t end = output.find(pc::kSyncEnd); end != std::string::npos;
         end = output.find(pc::kSyncEnd, from)) {
        end += sizeof pc::kSyncEnd - 1;
        screen.Feed(output.substr(from, end - from));
        look(screen);
        from = end;
    }
}

// What the terminal showed after each frame.
std::vector<std::string> Frames(const std::string& output) {
    std::vector<std::string> shown;
    Replay(output, [&](const Screen& screen) { shown.push_back(Snapshot(screen)); });
    return shown;
}

// The size of the double-line box whose top-left corner is nearest the top-left, rows x columns,
// or 0 x 0.
std::pair<int, int> BoxOf(const Screen& s) {
    for (int row = 0; row < s.rows(); ++row) {
        for (int col = 0; col < s.cols(); ++col) {
            if (s.Char(row, col) != 0x2554) continue;  // double down and right
            int right = col + 1;
            while (right < s.cols() && s.Char(row, right) != 0x2557) ++right;
            int bottom = row + 1;
            while (bottom < s.rows() && s.Char(bottom, col) != 0x255A) ++bottom;
            return {bottom - row + 1, right - col + 1};
        }
    }
    return {0, 0};
}

// The box after each frame.
std::vector<std::pair<int, int>> Boxes(const std::string& output) {
    std::vector<std::pair<int, int>> boxes;
    Replay(output, [&](const Screen& screen) { boxes.push_back(BoxOf(screen)); });
    return boxes;
}

std::string TenItems() {
    std::string text = "Main\r\n";
    for (const char* item : {"One", "Two", "Three", "Four", "Five", "Six", "Seven", "Eight", "Nine", "Ten"})
        text += std::string("Item ") + item + "||" + item + "|\r\n";
    return text;
}

// The terminal's text, row after row (glyphs outside ASCII as "#").
std::string ScreenText(const Screen& s) {
    std::string text;
    for (int row = 0; row < s.rows(); ++row)
        for (int col = 0; col < s.cols(); ++col)
            text += char(s.Char(row, col) < 0x80 ? s.Char(row, col) : '#');
    return text;
}

// Reads until the output has been quiet for `quietMs` after `marker` appeared in it, or, for a
// text the renderer may write in pieces, on the screen.
bool SettleAfter(PtyChild& child, const std::string& marker, int quietMs = 400, bool onScreen = false) {
    if (onScreen) {
        for (int waited = 0; ScreenText(child.screen).find(marker) == std::string::npos; waited += 20) {
            if (waited > 10000) return false;
            child.ReadUntil("\x01never", 20);
        }
    } else if (!child.ReadUntil(marker, 10000)) {
        return false;
    }
    size_t size = child.output.size();
    for (;;) {
        child.ReadUntil("\x01never", quietMs);
        if (child.output.size() == size) return true;
        size = child.output.size();
    }
}

// The six frames of a 14 x 37 menu window, as the window stack draws them.
const std::vector<std::pair<int, int>> kGrowFrames = {{6, 11},  {8, 17},  {10, 23},
                                                      {12, 29}, {14, 35}, {14, 37}};

TEST(Frames, TheGrowEffectIsPresentedFrameByFrameAndNoFrameTwice) {
    Folder menus;
    menus.Write("TAVREN.TMU", TenItems());
    auto started = std::chrono::steady_clock::now();
    PtyChild child(InFolder(menus, Bin("TAVREN")),
                   {{"TAVPC", "C=" + menus.path() + ";pace=on"}, {"COLORTERM", ""}});
    ASSERT_TRUE(child.started());
    ASSERT_TRUE(SettleAfter(child, "Dos"));
    double took =
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - started).count();

    std::vector<std::pair<int, int>> boxes = Boxes(child.output);
    std::vector<std::pair<int, int>> grown;
    for (const auto& box : boxes) {
        if (box.first == 0) continue;
        if (grown.empty() || grown.back() != box) grown.push_back(box);
    }
    EXPECT_EQ(grown, kGrowFrames) << "each frame of the effect presented once, in order";

    std::vector<std::string> frames = Frames(child.output);
    ASSERT_GE(frames.size(), kGrowFrames.size() + 1) << "the six frames, then the menu in it";
    for (size_t k = 1; k < frames.size(); ++k) EXPECT_NE(frames[k], frames[k - 1]) << "frame " << k;
    // 1,722 scan lines after the first frame, at 64 us each: the effect is seen.
    EXPECT_GT(took - 400, 100.0) << "start-up to the complete menu, ms";
    child.Send("\x1b");
    EXPECT_TRUE(child.Wait());
}

// Without pacing the start-up presents its screen once: no clear, no backdrop without its menu.
TEST(Frames, AStartUpWithoutPacingPresentsOneFrame) {
    Folder menus;
    menus.Write("TAVREN.TMU", TenItems());
    PtyChild child(InFolder(menus, Bin("TAVREN")), {{"TAVPC", "C=" + menus.path() + ";pace=off"}});
    ASSERT_TRUE(child.started());
    ASSERT_TRUE(SettleAfter(child, "Dos"));
    std::vector<std::pair<int, int>> boxes = Boxes(child.output);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0], kGrowFrames.back());
    // The terminal is asked once whether it repeats glyphs of more than one byte.
    size_t asked = child.output.find("\x1b[6n");
    ASSERT_NE(asked, std::string::npos);
    EXPECT_EQ(child.output.find("\x1b[6n", asked + 1), std::string::npos);
    child.Send("\x1b");
    EXPECT_TRUE(child.Wait());
}

// A terminal that does not answer the repeat question holds no frame back: the menus come up
// without the answer, as for a terminal that does not repeat. An answer that comes after all is
// taken for the frames after it.
TEST(Frames, TheFirstFrameDoesNotWaitForTheRepeatAnswer) {
    Folder menus;
    menus.Write("TAVREN.TMU", TenItems());
    std::string trace = menus.path() + "/trace.txt";
    ptytest::PtyOptions options;
    options.answer = false;
    options.env = {{"TAVPC", "C=" + menus.path() + ";pace=off;speaker=off;trace=" + trace}};
    ptytest::PtyProgram shell(InFolder(menus, Bin("TAVREN")), options);
    ASSERT_TRUE(shell.started());
    ASSERT_TRUE(shell.WaitForScreen("eXit to Dos", 15000)) << shell.ScreenText();
    const std::string repeatedBackdrop = "\xe2\x96\x91\x1b[79b";
    EXPECT_EQ(shell.output.find(repeatedBackdrop), std::string::npos) << "repeated before the answer";

    size_t answered = shell.output.size();
    ASSERT_TRUE(shell.Send("\x1b[25;3R"));  // libvterm's answer: it repeats any glyph
    shell.Settle(200);
    shell.Resize(81, 25);  // a new size: everything is drawn anew
    EXPECT_TRUE(shell.WaitForOutput(repeatedBackdrop, answered, 10000)) << "the answer was not taken";
    ASSERT_TRUE(shell.Send("\x1b"));
    EXPECT_TRUE(shell.Wait());
    std::ifstream in(trace);
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_NE(text.find("frame: the terminal repeats glyphs of more than one byte"), std::string::npos)
        << text;
    EXPECT_EQ(shell.output.find("\x1b[6n", shell.output.find("\x1b[6n") + 1), std::string::npos)
        << "asked once";
}

// Where the terminal has 256 colours, the adapter's palette is drawn from the fixed part of them.
TEST(Frames, TwoHundredFiftySixColoursGiveThePalette) {
    PtyChild child(TestProgram("present"), {{"TAVPC", "pace=off"}, {"COLORTERM", ""}});
    ASSERT_TRUE(child.started());
    ASSERT_TRUE(child.ReadUntil("ready"));
    child.Send("a");
    ASSERT_TRUE(child.ReadUntil("ack 1"));
    std::vector<uint16_t> cells(pc::kRows * pc::kColumns);
    for (int i = 0; i < pc::kRows * pc::kColumns; ++i) cells[i] = uint16_t(((i * 37) % 256) << 8 | (i % 256));
    EXPECT_TRUE(displaytest::Shows(child.screen, cells.data(), 256, false));
    EXPECT_NE(child.output.find("38;5;"), std::string::npos);
}

// A menu item whose program prints nothing. Where the item keeps the screen (field 5 "N") the
// menus stay as the terminal shows them: the continue prompt comes over them, and after its key
// only what it covered is drawn again, with no clear and no redraw. Where the item clears the
// screen the program runs on the cleared screen, the cursor on the bottom row, before it writes
// anything, and the menus come back as they were, without the prompt. One that prints does so
// on a cleared screen.
TEST(Frames, AProgramThatPrintsNothingCostsTheKeptMenusNoRedraw) {
    Folder work;
    work.Mkdir("BIN");
    work.Mkdir("MENUS");
    work.Link("/bin/true", "BIN/TRUE");
    work.Link("/bin/cat", "BIN/CAT");
    work.Link("/bin/echo", "BIN/ECHO");
    work.Write("MENUS/TAVREN.TMU",
               "Frames\r\nKept||D:\\BIN\\TRUE||N\r\nSilent||D:\\BIN\\CAT|\r\n"
               "Loud||D:\\BIN\\ECHO|printed-by-echo\r\n");
    PtyChild child(
        {Bin("tavrun"), "--pace=off", "--drive", "D=" + work.path(), "--menus", work.path() + "/MENUS"}, {});
    ASSERT_TRUE(child.started());
    ASSERT_TRUE(SettleAfter(child, "Dos"));
    std::string before = Snapshot(child.screen);

    // The bar on the second entry, so that the menus' return shows in the frame that puts it back.
    child.Send("\x1b[B");
    ASSERT_TRUE(SettleAfter(child, pc::kSyncEnd, 200));
    size_t from = child.output.size();
    child.Send("\x1bOP");  // F1: the quiet program, on the menus
    ASSERT_TRUE(SettleAfter(child, "Press any Key to continue", 400, true));
    child.Send("x");
    ASSERT_TRUE(SettleAfter(child, "\xe2\x96\xba"));
    std::string roundTrip = child.OutputSince(from);
    EXPECT_EQ(Snapshot(child.screen), before) << "the root menu as it was, bar on entry 1";
    std::printf("[ bytes    ] round trip of a program that prints nothing: %zu\n", roundTrip.size());
    // The terminal's modes handed to the program and back, the prompt and what it covered: far
    // below a frame of the whole menus (some 1,700 bytes).
    EXPECT_LT(roundTrip.size(), 1000u);
    EXPECT_EQ(roundTrip.find("\x1b[2J"), std::string::npos) << "no clear";
    EXPECT_EQ(roundTrip.find("\x1b[J"), std::string::npos) << "no clear";

    child.Send("\x1bOQ");  // F2: the silent program on the cleared screen, until its input ends
    for (int waited = 0; ScreenText(child.screen).find("Dos") != std::string::npos && waited < 10000;
         waited += 20)
        child.ReadUntil("\x01never", 20);
    ASSERT_TRUE(SettleAfter(child, pc::kSyncEnd, 200));
    EXPECT_EQ(ScreenText(child.screen), std::string(25 * 80, ' ')) << "cleared as it started";
    EXPECT_TRUE(child.screen.CursorVisible());
    EXPECT_EQ(child.screen.Cursor().row, 24);
    EXPECT_EQ(child.screen.Cursor().col, 0);
    child.Send("\x04");  // the end of its input: it ends, having written nothing
    ASSERT_TRUE(SettleAfter(child, "\xe2\x96\xba"));
    EXPECT_EQ(Snapshot(child.screen), before) << "the root menu as it was, with no prompt";

    child.Send("\x1bOR");  // F3: the program that prints
    ASSERT_TRUE(SettleAfter(child, "Press any Key to continue", 400, true));
    // The hand-off left the cursor on the last row: the line scrolled up into row 24.
    std::string line, rest;
    for (int col = 0; col < 80; ++col) line += char(child.screen.Char(23, col));
    EXPECT_EQ(line.substr(0, 15), "printed-by-echo");
    for (int row = 0; row < 23; ++row)
        for (int col = 0; col < 80; ++col) rest += char(child.screen.Char(row, col));
    EXPECT_EQ(rest, std::string(rest.size(), ' ')) << "the menus were cleared before it printed";
    child.Send("x");
    ASSERT_TRUE(SettleAfter(child, "Dos"));
    child.Send("\x1b");
    EXPECT_TRUE(child.Wait());
}

// The trace names each frame with the bytes it wrote, and each input event; off, it writes nothing.
TEST(Frames, TheTraceNamesEachFrameAndEachKey) {
    Folder dir;
    std::string trace = dir.path() + "/trace.txt";
    std::vector<std::string> present = TestProgram("present");
    PtyChild child(present, {{"TAVPC", "pace=off;trace=" + trace}});
    ASSERT_TRUE(child.started());
    ASSERT_TRUE(child.ReadUntil("ready"));
    child.Send("a");
    ASSERT_TRUE(child.ReadUntil("ack 1"));
    size_t from = child.output.size();
    child.Send("b");
    ASSERT_TRUE(child.ReadUntil("ack 2"));
    std::string frame = child.OutputSince(from);
    frame = frame.substr(0, frame.find("\x1b]2;"));
    child.Send("q");
    ASSERT_TRUE(child.Wait());
    PtyChild reader(TestProgram("readkey"), {{"TAVPC", "pace=off;trace=" + trace}});
    ASSERT_TRUE(reader.ReadUntil("ready"));
    reader.Send("b");
    ASSERT_TRUE(reader.ReadUntil("key 6200"));
    ASSERT_TRUE(reader.Wait());

    std::ifstream in(trace);
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_NE(text.find("frame: " + std::to_string(frame.size()) + " bytes\n"), std::string::npos) << text;
    EXPECT_NE(text.find("input: key 3062\n"), std::string::npos) << text;  // "b"

    // Without trace= in the settings the same run adds nothing to the file.
    PtyChild quiet(present, {{"TAVPC", "pace=off"}});
    ASSERT_TRUE(quiet.ReadUntil("ready"));
    quiet.Send("a");
    ASSERT_TRUE(quiet.ReadUntil("ack 1"));
    quiet.Send("q");
    ASSERT_TRUE(quiet.Wait());
    struct stat st {};
    ASSERT_EQ(stat(trace.c_str(), &st), 0);
    EXPECT_EQ(size_t(st.st_size), text.size());
}

}  // namespace
