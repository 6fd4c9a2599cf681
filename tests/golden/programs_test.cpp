// Whole screens of the programs as a user meets them, compared with the kept ones: the shell's
// menus (keys, the mouse, Shift, monochrome), the editor's dialogs, the help viewer, the pager,
// the file selector's pick list.
#include <filesystem>
#include <fstream>
#include <functional>
#include <initializer_list>
#include <string>
#include <vector>

#include "console/console.h"
#include "editor/editor.h"
#include "editor/state.h"
#include "pc/bios.h"
#include "pc/keycodes.h"
#include "pc/machine_state.h"
#include "pc/mouse.h"
#include "program/program.h"
#include "screen/windows.h"
#include "selector/listing.h"
#include "selector/pickkeys.h"
#include "selector/picklist.h"
#include "shell/menus.h"
#include "shell/shell.h"
#include "tests/golden/transcript.h"
#include "tests/support/keys.h"
#include "tests/support/temp_folder.h"
#include "toolkit/keys.h"
#include "toolkit/mouse.h"
#include "toolkit/screen.h"
#include "toolkit/window.h"
#include "viewer/pager.h"
#include "viewer/viewer.h"

namespace golden {
namespace {

using namespace keys;

// Runs the programs on a headless machine and compares the screens they draw with kept
// transcripts. A test queues keys or mouse reports, calls the program's loop so that it handles
// them, and notes the screen under a name; Check at the end compares the whole transcript. Input
// has to be queued before the loop that reads it, and a key the BIOS queue does not accept fails
// the test. The file selector keeps control until its list is left, so there the screens are noted
// from inside its help action.
void Keys(std::initializer_list<uint16_t> keys) {
    for (uint16_t key : keys) EXPECT_TRUE(pc::BiosPushKey(key)) << std::hex << key;
}
// Pushes bare character codes with a zero scan code. The cast keeps a character above 7Fh from
// spreading its sign into the high byte where char is signed.
void Type(const std::string& text) {
    for (char c : text) EXPECT_TRUE(pc::BiosPushKey(uint8_t(c)));
}

class GoldenPrograms : public ::testing::Test {
   protected:
    void SetUp() override {
        pc::StartHeadlessMachine(folder_.Path().c_str());
        pc::SetHeapBudget(0);
        PacedPorts();
    }
    // Open windows and the input setting belong to the process and not to the fixture, so they are
    // undone here, even after a test that stopped early.
    void TearDown() override {
        while (WindowCount() > 0) RemoveWindow();
        while (tk::WindowCount() > 0) tk::CloseWindow();
        tk::SetQueuedInput(false);
    }
    void Write(const std::string& name, const std::string& text) const { folder_.Write(name, text); }
    // Writes a menu file with CR LF after each line: the title first, then one item per line with
    // its fields parted by bars.
    void Menu(const std::string& name, std::initializer_list<std::string> lines) const {
        std::string text;
        for (const std::string& line : lines) text += line + "\r\n";
        Write(name, text);
    }
    // A failed ASSERT leaves only this function; the calling test goes on.
    static void Mono() {
        std::string error;
        ASSERT_TRUE(pc::ApplySettings({.adapter = pc::Adapter::Mono}, error)) << error;
    }
    TempFolder folder_{"tavgolden"};
};

// The menus: the root, a sub-menu, the bar moved by keys and by the mouse, Shift held, the
// message box, and back.
void ShellTour(Transcript& t) {
    pc::MouseAttachHeadless();
    StartShell(0, "", "");
    MainLoop(true);
    t.Screen("the root menu");
    // The bar starts on item 1, so two steps down put it on item 3, the sub-menu that F3 then
    // opens.
    Keys({kDown, kDown});
    MainLoop(true);
    t.Screen("the bar on item 3");
    Keys({F(3)});
    MainLoop(true);
    t.Screen("the sub-menu");
    // The loop runs after each report, so the shell sees the mouse at one place and then at
    // another, and not just the last position.
    pc::MouseReport(20, 12, 3, false, true);
    MainLoop(true);
    pc::MouseReport(20, 14, 3, false, true);
    MainLoop(true);
    t.Screen("the mouse moved the bar");
    // Shift is set in the BIOS key flags (02h is the left Shift) with no key queued, so the shell
    // has to notice the flag itself. It is cleared again before the Esc below.
    pc::PokeByte(0x40, pc::kBdaKeyFlags, 0x02);
    MainLoop(true);
    t.Screen("Shift held");
    pc::PokeByte(0x40, pc::kBdaKeyFlags, 0x00);
    Keys({kEsc});
    MainLoop(true);
    // Opened directly, without a program that fails to run. It is removed before the next Esc,
    // which is meant for the root menu.
    OpenMessageBox("Cannot run this program.");
    t.Screen("a message box over the root menu");
    RemoveWindow();
    Keys({kEsc});
    MainLoop(true);
    t.Screen("the root menu left");
    EndShell();
    t.Screen("the end");
}

TEST_F(GoldenPrograms, ShellInColourAndMono) {
    Menu("TAVREN.TMU", {"Main menu", "Alpha||A|", "Beta|C:\\|B|X", "Submenu||TAVREN|SUB.TMU", "Delta||D|"});
    Menu("SUB.TMU", {"The sub-menu", "One||ONE|", "Two||TWO|", "Three||THREE|", "Four||FOUR|"});
    for (bool mono : {false, true}) {
        SCOPED_TRACE(mono);
        // The colour pass uses the machine from SetUp. The second pass starts a new one on the
        // same folder, so the menu files written above are still there.
        if (mono) {
            pc::StartHeadlessMachine(folder_.Path().c_str());
            pc::SetHeapBudget(0);
            PacedPorts();
            Mono();
        }
        Transcript t;
        ShellTour(t);
        t.Check(mono ? "shell_mono" : "shell");
    }
}

// The editor's dialogs as the stand-in viewer finds them when "?" runs it: the title, the item
// form, the delete question, and the menu after each.
TEST_F(GoldenPrograms, EditorDialogs) {
    Menu("TAVREN.TMU", {"Main", "Alpha|C:\\|ALPHA|P|N|", "Beta||B|"});
    // TAVREN.OV3 is the name the viewer runs under, so "?" in a dialog starts the probe instead.
    // The probe learns from VIEWER_PROBE where to leave its lines.
    std::filesystem::create_symlink(TAV_BIN_DIR "/../test-programs/viewer_probe", folder_.Host("TAVREN.OV3"));
    const std::string probe = folder_.Path() + ".probe";
    setenv("VIEWER_PROBE", probe.c_str(), 1);
    StartShell(0, "", "");
    MainLoop(true);
    Transcript t;
    Keys({ShiftF(1)});
    Type("?");
    Keys({kEsc});
    MainLoop(true);
    // Two steps down before "?" ask for help from a later field of the form and not from its first
    // one.
    Keys({ShiftF(3), kDown, kDown, uint16_t('?'), kEsc});
    MainLoop(true);
    Keys({ShiftF(4)});
    Type("New item");
    Keys({kDown});
    Type("?");
    Keys({kEsc});
    MainLoop(true);
    // The delete question gets "?" for help and then N, so the last screen shows whether the menu
    // came through the dialogs unchanged.
    Keys({ShiftF(2)});
    Type("?N");
    MainLoop(true);
    t.Screen("the menu after the dialogs");
    unsetenv("VIEWER_PROBE");
    std::ifstream in(probe);
    std::string line;
    while (std::getline(in, line)) t.Note(line);
    std::filesystem::remove(probe);
    t.Check("editor_dialogs");
}

// The help viewer's box over a parent's screen: a title, headings and highlights, a page down,
// and the screen given back.
TEST_F(GoldenPrograms, HelpViewerInColourAndMono) {
    std::string text = ".h1Golden help\r\n.h2A heading\r\nplain\r\n.h3highlighted\r\n" +
                       std::string(50, 'w') + "\r\n.h1Later\r\n";
    // These make 36 lines with the six above, more than a screen of 25 rows, so PgDn has a second
    // page to show.
    for (int i = 1; i <= 30; ++i) text += "line " + std::to_string(i) + "\r\n";
    Write("T.HLP", text);
    for (bool mono : {false, true}) {
        pc::StartHeadlessMachine(folder_.Path().c_str());
        PacedPorts();
        if (mono) Mono();
        InitConsole();
        // Stands for the caller's screen. It is drawn after the adapter is chosen, because
        // VideoBase depends on it, and the last screen shows whether the viewer put it back.
        Pattern(pc::VideoBase());
        pc::BiosSetCursorPos(11, 7);
        Transcript t;
        // argv needs writable characters, so the arguments are strings and not literals; a null
        // ends the list, as for main.
        static std::string self = "TAVREN.OV3", arg = "T.HLP";
        char* argv[] = {self.data(), arg.data(), nullptr};
        pc::StartProgram(2, argv, "TAVREN.OV3", 0);
        ASSERT_TRUE(StartViewer());
        HelpLoop(true);
        t.Screen("the first page");
        Keys({kPgDn});
        HelpLoop(true);
        t.Screen("the second page");
        Keys({kEsc, uint16_t('x')});
        EXPECT_TRUE(HelpLoop(true));
        QuitHelp();
        t.Screen("the caller's screen back");
        t.Check(mono ? "help_viewer_mono" : "help_viewer");
    }
}

// The pager on the whole screen: rows, tabs, a long line, sideways, a search and its match.
TEST_F(GoldenPrograms, Pager) {
    InitConsole();
    // 120 characters do not fit in 80 columns, which gives the sideways step something to uncover.
    std::string text = "first\tline\twith tabs\n" + std::string(120, 'L') + "\n";
    for (int i = 3; i <= 60; ++i) text += "line " + std::to_string(i) + (i % 7 == 0 ? " needle\n" : "\n");
    StartPagerText("GOLDEN.TXT", text);
    Transcript t;
    PagerLoop(true);
    t.Screen("the first page");
    Keys({kRight});
    PagerLoop(true);
    t.Screen("sideways");
    // No Enter yet, so the screen is noted while the search is still being typed.
    Type("/needl");
    PagerLoop(true);
    t.Screen("typing a search");
    Keys({kEnter});
    PagerLoop(true);
    t.Screen("the first match");
    Type("nn");
    Keys({kEnd});
    PagerLoop(true);
    t.Screen("the end");
    t.Check("pager");
}

// The file selector's list: directories first, the bar moved by keys and the mouse, type-ahead,
// the help action's moment (where the screen is noted), in colour and in mode 7.
std::vector<std::function<void()>> helpSteps;
size_t helpCalls = 0;
// Runs the step for this call and counts it. Calls beyond the last step are counted too, so a
// surplus one shows in the transcript's note.
void HelpAction(uint8_t, PickItemText, uint16_t) {
    if (helpCalls < helpSteps.size()) helpSteps[helpCalls]();
    ++helpCalls;
}

TEST_F(GoldenPrograms, SelectorListInColourAndMono) {
    for (const char* name : {"ALPHA.TXT", "BETA.TXT", "GAMMA.TXT", "NOTES.DOC", "a file with spaces.txt"})
        Write(name, "x");
    for (int i = 1; i <= 40; ++i) Write("F" + std::to_string(i) + ".TXT", "");
    folder_.MakeFolder("DOCS");
    folder_.MakeFolder("SRC");
    for (uint8_t mode : {uint8_t(3), uint8_t(7)}) {
        pc::StartHeadlessMachine(folder_.Path().c_str());
        pc::SetHeapBudget(0);
        PacedPorts();
        // The mode is poked into the BIOS data before InitScreen, so the toolkit starts with it
        // already in place; 7 is monochrome text.
        pc::PokeByte(0x40, pc::kBdaVideoMode, mode);
        pc::MouseAttachHeadless();
        tk::InitScreen();
        ASSERT_TRUE(tk::InitMouse());
        tk::SetTextPointer(0x00FF, 0x4000);
        tk::SetQueuedInput(true);
        tk::SetBreakCheck(true);
        // Keys and settings outlive a pass, so they are reset first; the choices below come after,
        // or the reset would undo them.
        ResetPickKeys();
        ResetPickSettings();
        SetPickHelp(HelpAction);
        SetPickSearch(true);
        SetKeySource(KeySource::KeyboardAndMouse);
        EnablePickMouse();
        Pattern(pc::VideoBase());
        pc::BiosSetCursorShape(0x0607);
        Transcript t;
        // The steps refer to this pass's transcript, so they are set anew, and the count cleared,
        // for each mode.
        helpSteps = {
            [&] { t.Screen("the list"); },
            [&] { t.Screen("moved right and down"); },
            [&] { t.Screen("type-ahead g"); },
            [&] { t.Screen("a click on an entry"); },
        };
        helpCalls = 0;
        // The first F1 notes the list as opened, the second comes after Right and Down, the third
        // after g. The third step queues the click, a fourth F1 and the Esc that leaves the list.
        Keys({kF1, kRight, kDown, kF1, uint16_t('g'), kF1});
        PathString result;
        // The click comes once the keys before it are read: after the third help.
        helpSteps[2] = [&] {
            t.Screen("type-ahead g");
            pc::MouseReport(40, 6, 0, true, false);
            pc::MouseReport(40, 6, 0, false, false);
            pc::BiosPushKey(kF1);
            pc::BiosPushKey(kEsc);
        };
        const PickColours& colours = mode == 7 ? PickColours{0x07, 0x07, 0x0F, 0x70, 0x0F, 0x78}
                                               : PickColours{0x1E, 0x1F, 0x1F, 0x5F, 0x13, 0x5F};
        // Attribute 3Fh includes the directory bit 10h, so DOCS and SRC can be listed beside the
        // files.
        SelectFile("*.*", 0x3F, 2, 3, 22, 5, colours, result);
        // Four helps are expected, one for each F1.
        t.Note("result " + result.Str() + " helps " + std::to_string(helpCalls));
        t.Screen("the list left");
        tk::SetQueuedInput(false);
        t.Check(mode == 7 ? "selector_mono" : "selector");
    }
}

}  // namespace
}  // namespace golden
