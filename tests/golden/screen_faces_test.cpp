// Whole screens of the screen output, the video set-up and the window stack, and of the file
// selector's toolkit, in colour and on the monochrome adapter, compared with the kept ones.
#include <string>
#include <vector>

#include "console/console.h"
#include "pc/bios.h"
#include "pc/keycodes.h"
#include "pc/machine_state.h"
#include "pc/mouse.h"
#include "program/program.h"
#include "screen/mouse.h"
#include "screen/video.h"
#include "screen/windows.h"
#include "tests/golden/transcript.h"
#include "toolkit/keys.h"
#include "toolkit/mouse.h"
#include "toolkit/screen.h"
#include "toolkit/window.h"

namespace golden {
namespace {

// Each test plays a fixed series of drawing calls on a fresh headless machine, snapshots the text
// buffer into a Transcript at chosen moments, and finally compares that text with a kept file. The
// adapter is chosen by writing the BIOS data area, so those writes have to come after the machine
// starts and before the set-up call that reads them. Start does this for the console tests; the
// toolkit test does its own set-up. Several tests first fill the screen with a pattern, so that
// cells a call leaves alone can be told from cells it wrote.
void UseMono() {
    uint16_t equipment = pc::PeekWord(0x40, pc::kBdaEquipment);
    pc::PokeWord(0x40, pc::kBdaEquipment, uint16_t(equipment | 0x30));
    pc::PokeByte(0x40, pc::kBdaVideoMode, 7);
}

// The order matters: UseMono writes into the new machine's memory, and InitConsole must come after
// it to start on the chosen adapter.
void Start(bool mono) {
    pc::StartHeadlessMachine();
    pc::SetHeapBudget(0);
    PacedPorts();
    if (mono) UseMono();
    InitConsole();
}

// Every frame style, both shadows, the grow effect at heights 14, 5 and 3, the six title
// places, a frame of height 2 and a window of no size; then the stack taken down again.
void WindowStack(Transcript& t) {
    Pattern(pc::VideoBase());
    t.Screen("a parent's screen");
    InitWindows();
    FillBlock(1, 1, 25, 80, 0xB0, 0x2F);
    t.Screen("cleared, then the backdrop");
    OpenWindow(3, 5, 14, 37, MakeAttr(15, 1), 2, 2, 1);
    WindowTitle(2, " Main ");
    WriteText("Hello\r\nworld, a long line that wraps at the window's right edge and goes on");
    t.Screen("a growing double frame, shadow on the right");
    OpenWindow(6, 20, 10, 30, 0x4F, 1, 1, 0);
    // Places 2 and 5 are titled on other windows, so 1 to 6 are all covered; 7 lies beyond the
    // six.
    for (int16_t position : {1, 3, 4, 6, 7}) WindowTitle(position, "T" + std::to_string(position));
    t.Screen("single frame, shadow on the left, titles");
    OpenWindow(8, 44, 5, 20, 0x1E, 3, 0, 1);
    WindowTitle(5, "five");
    OpenWindow(10, 10, 3, 40, 0x70, 4, 1, 1);
    OpenWindow(2, 60, 6, 15, MakeAttr(20, 3), 5, 2, 0);
    OpenWindow(12, 30, 2, 10, 0x07, 1, 0, 0);
    OpenWindow(20, 70, 1, 1, 0x3F, 2, 0, 0);
    OpenWindow(18, 2, 5, 50, 0x2E, 0, 2, 1);
    WriteText("inside a window with no frame");
    t.Screen("eight windows");
    t.Note("frames drawn " + std::to_string(FramesDrawn()));
    // The list stops at 64 frames, while the note above gives the full count.
    for (int i = 0; i < std::min(FramesDrawn(), 64); ++i) {
        FrameDrawn f = FrameDrawnAt(i);
        t.Note(std::to_string(f.top) + "," + std::to_string(f.left) + " " + std::to_string(f.height) + "x" +
               std::to_string(f.width));
    }
    // Three of the eight go, so the fifth window, opened at row 2, column 60, is on top and takes
    // the next text.
    RemoveWindow();
    RemoveWindow();
    RemoveWindow();
    WriteText("back in window five");
    t.Screen("three removed");
    while (WindowCount() > 0) RemoveWindow();
    t.Screen("all removed");
    RemoveWindow();
    t.Screen("one removal too many");
}

TEST(GoldenScreens, WindowStackInColourAndMono) {
    for (bool mono : {false, true}) {
        Start(mono);
        // Made after Start, because the constructor takes its counter baseline from the machine
        // then running.
        Transcript t;
        WindowStack(t);
        // Check may skip or fail, but that returns from Check alone, so the loop still reaches the
        // second adapter and its file.
        t.Check(mono ? "window_stack_mono" : "window_stack");
    }
}

TEST(GoldenScreens, WindowStackRefusals) {
    Start(false);
    Transcript t;
    InitWindows();
    // Tops cycle through 1 to 20 and the last left edge is 1 + 2 * 30 = 61, so all 31 windows fit
    // on the screen and position is no ground for refusing one.
    for (int i = 0; i < 31; ++i) OpenWindow(int16_t(1 + i % 20), int16_t(1 + 2 * i), 4, 6, 0x17, 1, 0, 0);
    t.Screen("thirty windows and one more");
    RemoveWindow();
    t.Screen("the top one removed");
    while (WindowCount() > 0) RemoveWindow();
    // The stack is empty by now, so only memory can stand in the way: 10 rows of 30 cells at two
    // bytes each are 600 bytes, more than the 400 allowed.
    pc::SetHeapBudget(400);
    OpenWindow(5, 5, 10, 30, 0x1F, 2, 1, 0);
    t.Screen("no heap for it");
    t.Check("window_refusals");
}

// The video set-up's block moves and blank test on each adapter.
TEST(GoldenScreens, BlockMovesOnEachAdapter) {
    struct Adapter {
        const char* name;
        uint16_t equipment;  // bits 4-5
    };
    for (Adapter a : {Adapter{"colour", 0x20}, Adapter{"mono", 0x30}, Adapter{"forty", 0x10}}) {
        Start(a.equipment == 0x30);
        Transcript t;
        // Both bits are cleared first: 0x10 merged into a leftover 0x20 would give 0x30, the
        // monochrome setting.
        pc::PokeWord(0x40, pc::kBdaEquipment,
                     uint16_t((pc::PeekWord(0x40, pc::kBdaEquipment) & ~0x30) | a.equipment));
        // Both buffers are filled because SetupVideo has not yet chosen between them.
        Pattern(pc::kColourVideo);
        Pattern(pc::kMonoVideo);
        SetupVideo();
        t.Note("mode " + std::to_string(VideoMode) + " columns " + std::to_string(ScreenColumns) + " blank " +
               std::to_string(ScreenIsBlank()));
        // Sizes are columns by rows by two bytes: columns 17 to 64 and rows 3 to 22 make 48 by 20.
        // Each block must go back with the same extent it was saved with.
        std::vector<uint8_t> box(48 * 20 * 2), strip(80 * 2), narrow(20 * 20 * 2);
        uint64_t waits = RetraceWaitCount();
        MoveBlock(17, 3, 64, 22, box.data(), false);
        MoveBlock(1, 25, 80, 25, strip.data(), false);
        MoveBlock(3, 2, 22, 21, narrow.data(), false);
        // FillBlock takes row before column, whereas MoveBlock takes column before row.
        FillBlock(1, 1, 25, 80, ' ', 0x07);
        t.Note("blank after the fill " + std::to_string(ScreenIsBlank()));
        MoveBlock(30, 4, 77, 23, box.data(), true);
        MoveBlock(1, 1, 80, 1, strip.data(), true);
        MoveBlock(1, 2, 20, 21, narrow.data(), true);
        t.Note("vertical retrace waits " + std::to_string(RetraceWaitCount() - waits));
        t.Screen("three blocks saved, the screen cleared, the blocks put back elsewhere");
        t.Check(std::string("block_moves_") + a.name);
    }
}

// The screen output: attributes, regions, wrapping, scrolling, the control codes, line reading,
// the colour and cursor operations, mode 3.
TEST(GoldenScreens, ScreenOutput) {
    for (bool mono : {false, true}) {
        Start(mono);
        Transcript t;
        Pattern(pc::VideoBase());
        pc::BiosSetCursorPos(10, 5);
        // Run again because the call in Start came before the pattern and the cursor move.
        InitConsole();
        t.Note("start attribute " + std::to_string(TextAttr()));
        WriteText("at the cursor");
        // Columns 5 to 30 are 26 wide, so column 40 below is outside the region though well within
        // the screen.
        SetTextRegion(5, 3, 30, 8);
        SetColours(1, 14);
        ClearRegion();
        WriteText("A region of 26 columns: this text wraps at its edge.\r\n");
        // 20 is 16 for blinking plus 4 for red.
        TextColor(20);
        WriteLine("blinking red on blue");
        TextBackground(2);
        WriteText("bell\a back\bspace\rCR\nLF");
        for (int i = 0; i < 4; ++i) WriteLine("line " + std::to_string(i) + " scrolls the region");
        GotoXY(3, 2);
        ClearToEndOfRow();
        GotoXY(40, 2);  // outside: ignored
        WriteChar('x');
        SetTextRegion(0, 0, 90, 30);  // off the screen: ignored
        SetTextAttr(0x4F);
        // The keys are queued beforehand, ending with Enter, since nobody types while ReadLine
        // runs. F1 has its scan code in the high byte and a zero character.
        for (uint16_t key : {uint16_t('a'), uint16_t('b'), pc::kKeyBackspace, uint16_t('c'), pc::kKeyEsc,
                             uint16_t('d'), uint16_t(pc::kScanF1 << 8), uint16_t('e'), pc::kKeyEnter})
            pc::BiosPushKey(key);
        String255 line = ReadLine(10);
        t.Note("read " + line.Str());
        CursorVisible(false);
        t.Screen("written");
        CursorVisible(true);
        SetTextMode3();
        WriteText("after mode 3");
        t.Screen("mode 3");
        t.Check(mono ? "screen_output_mono" : "screen_output");
    }
}

// The toolkit's windows in each video mode (the monochrome mapping of modes 0, 2 and 7), writes
// clipped at the screen's edges, the hidden cursor and the mouse's pointer set-up.
TEST(GoldenScreens, ToolkitWindowsInEachMode) {
    for (uint8_t mode : {uint8_t(3), uint8_t(0), uint8_t(2), uint8_t(7)}) {
        pc::StartHeadlessMachine();
        pc::SetHeapBudget(0);
        PacedPorts();
        pc::PokeByte(0x40, pc::kBdaVideoMode, mode);
        pc::MouseAttachHeadless();
        tk::InitScreen();
        ASSERT_TRUE(tk::InitMouse());
        Transcript t;
        Pattern(pc::VideoBase());
        pc::BiosSetCursorPos(4, 4);
        tk::CursorState cursor = tk::SaveCursor();
        tk::HideCursor();
        // The pointer ANDs the cell with the first mask and XORs the second: the character stays
        // and the attribute becomes 0x40.
        tk::SetTextPointer(0x00FF, 0x4000);
        tk::ShowMouse();
        EXPECT_TRUE(tk::OpenWindow(2, 3, 78, 22, true, {0x1E, 0x1F, 0x4F}, " a title "));
        // One cell inside the window's frame on each side.
        tk::ConfineMouse(tk::MouseBox{3, 4, 77, 21});
        tk::MoveMouse(10, 10);
        EXPECT_TRUE(tk::OpenWindow(10, 8, 40, 12, false, {0x70, 0x70, 0x70}, "unframed"));
        tk::WriteText(12, 9, "inside", 0x71);
        EXPECT_TRUE(
            tk::OpenWindow(60, 15, 70, 20, true, {0x2F, 0x24, 0x2E}, " a title longer than the window "));
        // Refused windows must not join the stack, or the closing calls below would no longer
        // match the three that opened.
        EXPECT_FALSE(tk::OpenWindow(70, 20, 81, 22, true, {}, "off the screen"));
        EXPECT_FALSE(tk::OpenWindow(5, 5, 6, 6, true, {}, "too small for a frame"));
        // Columns count from 1, so the first four characters, at -3 to 0, are lost.
        tk::WriteText(-3, 1, "clipped on the left", 0x0F);
        tk::WriteText(70, 25, "clipped on the right", 0x0F);
        // Only six of the ten fit, in columns 75 to 80.
        tk::WriteRepeat(75, 2, '*', 10, 0x0C);
        tk::WriteText(1, 26, "below the screen", 0x0F);
        tk::PutCursor(81, 1);
        t.Screen("three windows");
        tk::CloseWindow();
        tk::CloseWindow();
        t.Screen("two closed");
        tk::CloseWindow();
        // The third close empties the stack, so this one finds no window.
        tk::CloseWindow();
        tk::HideMouse();
        tk::RestoreCursor(cursor);
        t.Screen("all closed");
        t.Check("toolkit_windows_mode" + std::to_string(mode));
    }
}

}  // namespace
}  // namespace golden
