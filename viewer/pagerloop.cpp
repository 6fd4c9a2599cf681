// The pager's loop: keys first, then standard input as it comes, then the index read on through
// the text, and only with nothing left to do a wait for the next key.
#include <cstring>

#include "console/console.h"
#include "pc/bios.h"
#include "pc/host_link.h"
#include "pc/machine.h"
#include "program/program.h"
#include "viewer/pager.h"
#include "viewer/pagetext.h"

namespace {

constexpr size_t kReadChunk = 64 * 1024;
constexpr size_t kIndexStep = 64 * 1024;  // between two looks at the keyboard: a key waits for no more
// Standard input is read this far past the last line on the screen, and further only when the
// user goes there (or to the end): input that never ends (yes, /dev/zero) fills no disk.
constexpr uint64_t kReadAhead = 1 << 20;

struct ModuleState {
    uint8_t savedScreen[2 * kPagerColumns * (kPagerRows + 1)];
    uint8_t cursorCol = 0, cursorRow = 0;
    uint16_t cursorShape = 0;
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
    uint8_t* screen = pc::MemoryAt(pc::VideoBase());
    std::memcpy(module.savedScreen, screen, sizeof module.savedScreen);
    pc::BiosGetCursorPos(module.cursorCol, module.cursorRow);
    module.cursorShape = pc::BiosGetCursorShape();
    PagerLoop(false);
    std::memcpy(screen, module.savedScreen, sizeof module.savedScreen);
    pc::BiosSetCursorPos(module.cursorCol, module.cursorRow);
    pc::BiosSetCursorShape(module.cursorShape);
    while (KeyWaiting()) ReadKeyChar();
    ClosePageText();
    return 0;
}
