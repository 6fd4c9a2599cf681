// The pager's loop: keys first, then standard input as it comes, then the index read on through
// the text, and only with nothing left to do a wait for the next key.

#include "console/console.h"
#include "pc/bios.h"
#include "pc/host_link.h"
#include "pc/machine.h"
#include "program/program.h"
#include "textui/cells.h"
#include "textui/cursor.h"
#include "viewer/pager.h"
#include "viewer/pagetext.h"

namespace {

constexpr size_t kReadChunk = 64 * 1024;
constexpr size_t kIndexStep = 64 * 1024;  // between two looks at the keyboard: a key waits for no more
// Standard input is read this far past the last line on the screen, and further only when the
// user goes there (or to the end): input that never ends (yes, /dev/zero) fills no disk.
constexpr uint64_t kReadAhead = 1 << 20;
constexpr textui::Rect kWholeScreen{1, 1, kPagerRows + 1, kPagerColumns};

struct ModuleState {
    uint8_t savedScreen[2 * kPagerColumns * (kPagerRows + 1)];
    textui::CursorState cursor;
    uint8_t chunk[kReadChunk];
};
ModuleState module;

void ReadInput() {
    size_t got = 0;
    bool ended = false;
    int error = pc::ReadStandardInput(module.chunk, sizeof module.chunk, got, ended);
    if (got > 0) PagerFeed(module.chunk, got);
    if (ended || error != 0) {
        if (error != 0) Pager().message = "The input could not be read on";
        PagerInputEnded();
    }
}

}  // namespace

bool PagerLoop(bool untilIdle) {
    PagerState& p = Pager();
    for (;;) {
        // Bytes read on that are no UTF-8 make the whole text code page 437.
        if (TextEncoding() != p.drawnEncoding) p.dirty = true;
        if (p.dirty) {
            DrawPager();
            pc::PresentScreen();
        }
        if (pc::BiosKeyAvailableBusy()) {
            uint8_t ch = ReadKeyChar();
            uint8_t scan = ch == 0 ? ReadKeyChar() : 0;
            if (PagerKey(ch, scan)) return true;
            continue;
        }
        if (p.readStandardInput && !Text().ended && (p.toEnd || Text().size < p.bottom + kReadAhead)) {
            ReadInput();
            continue;
        }
        if (!IndexComplete() && Text().scanned < Text().size) {
            IndexStep(kIndexStep);
            // The status row learns the line numbers and the length as the index gets there.
            if (!p.prompting && PagerStatus() != p.statusDrawn.Str()) p.dirty = true;
            continue;
        }
        if (untilIdle) return false;
        while (!KeyWaiting()) {
        }
    }
}

int RunPager() {
    const textui::Page page = textui::BiosPage();
    textui::SaveRect(page, kWholeScreen, module.savedScreen, textui::Pacing::None);
    module.cursor = textui::SaveCursor();
    PagerLoop(false);
    textui::RestoreRect(page, kWholeScreen, module.savedScreen, textui::Pacing::None);
    textui::RestoreCursor(module.cursor);
    while (KeyWaiting()) ReadKeyChar();
    ClosePageText();
    return 0;
}
