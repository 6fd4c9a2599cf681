// The selector's life: set up the toolkit and the pick list, list and pick, write the answer.
#include "selector/program.h"

#include <string>

#include "dos/dos.h"
#include "pc/bios.h"
#include "pc/machine.h"
#include "program/program.h"
#include "selector/listing.h"
#include "selector/pickfile.h"
#include "selector/pickkeys.h"
#include "textui/cells.h"
#include "toolkit/mouse.h"
#include "toolkit/screen.h"

namespace {

constexpr size_t kMaskMax = 79;
constexpr uint8_t kAllEntries = 0x3F;
constexpr int kLeft = 2, kTop = 3, kBottom = 22;
constexpr uint16_t kMaxColumns = 5;
constexpr uint16_t kQuestionMark = 0x003F;
// The text pointer: the cell's character kept, its colours black on red.
constexpr uint16_t kPointerScreenMask = 0x00FF, kPointerMask = 0x4000;
constexpr textui::Rect kWholeScreen{1, 1, 25, 80};

struct ModuleState {
    std::string home;  // where TAVREN.OV3 and TAVPICK1.HLP are
    uint8_t screen[80 * 25 * 2];
};
ModuleState state;

// The help action: the viewer as a child; the list carries on whether it ran or not. A viewer
// that failed may have left anything on the screen: the list's screen is put back.
void Help(uint8_t, PickItemText, uint16_t) {
    std::string viewer = state.home + "\\TAVREN.OV3";
    std::string helpFile = state.home + "\\TAVPICK1.HLP";
    const textui::Page page = textui::BiosPage();
    textui::SaveRect(page, kWholeScreen, state.screen, textui::Pacing::None);
    int exitCode = 0;
    if (pc::Exec(viewer.c_str(), helpFile.c_str(), exitCode) == pc::kErrNone && exitCode != 0)
        textui::RestoreRect(page, kWholeScreen, state.screen, textui::Pacing::None);
    tk::RestoreMouseDriver();
}

}  // namespace

int RunSelector() {
    tk::InitScreen();
    bool mouse = tk::InitMouse();
    SetPickHelp(Help);
    state.home = pc::ParamCount() >= 2 ? pc::ParamStr(2) : std::string();
    AddPickKey(kPickHelp, 1, kQuestionMark, 0);
    if (mouse) EnablePickMouse();
    tk::SetTextPointer(kPointerScreenMask, kPointerMask);
    SetPickSearch(true);
    const PickColours& colours = tk::ScreenMode() == pc::kModeMono ? kSelectorMonoColours : kSelectorColours;

    std::string mask = pc::ParamStr(1).substr(0, kMaskMax);
    PathString result;
    SelectFile(mask, kAllEntries, kLeft, kTop, kBottom, kMaxColumns, colours, result);
    int error = WritePickFile(result.View(), state.home);
    if (error != 0) pc::RunError(error);
    return 0;
}
