// LoadHelpText: the help file named by argument 1, or standard input, into the line store.
#include <string>

#include "console/console.h"
#include "dos/dos.h"
#include "pc/keycodes.h"
#include "program/program.h"
#include "screen/mouse.h"
#include "viewer/viewer.h"

namespace {

constexpr size_t kChunk = 4096;
constexpr uint8_t kCtrlB = 2;
constexpr uint16_t kRightButton = 2;

// What the viewer shows when it was given no file and standard input is the terminal itself:
// there is no text to read, only keys.
constexpr char kUsage[] =
    ".h1TAVREN.OV3\r\n"
    ".h2Help viewer\r\n"
    "\r\n"
    "Shows a help file, or any text, a page at a\r\n"
    "time.\r\n"
    "\r\n"
    ".h3  TAVREN.OV3 FILE\r\n"
    "shows FILE;\r\n"
    ".h3  COMMAND | TAVREN.OV3\r\n"
    "shows what COMMAND writes.\r\n"
    "\r\n"
    "PgDn or Down shows the next page, PgUp or Up\r\n"
    "the one before; Esc or the right mouse\r\n"
    "button quits.\r\n";

void Feed(HelpStore& store, const void* bytes, size_t size) {
    FeedHelpText(store, static_cast<const uint8_t*>(bytes), size);
    if (store.titleChanged) ShowHelpTitles();
}

// Keys and the mouse while standard input has not ended: Esc, Ctrl+B and the right button alone
// quit, as they do on the page; other keys mean nothing before there is a page, and are dropped.
bool QuitAsked() {
    if (Viewer().mousePresent) {
        uint16_t buttons = 0;
        int16_t x = 0, y = 0;
        MouseRead(buttons, x, y);
        if (buttons == kRightButton) return true;
    }
    while (KeyWaiting()) {
        uint8_t c = ReadKeyChar();
        if (c == pc::kCharEsc || c == kCtrlB) return true;
        if (c == 0) ReadKeyChar();
    }
    return false;
}

void LoadFile(HelpStore& store, const std::string& path) {
    int handle = -1;
    int error = pc::FileOpen(path.c_str(), pc::OpenMode::Read, handle);
    if (error != pc::kErrNone) pc::RunError(error);
    uint8_t chunk[kChunk];
    for (;;) {
        size_t got = 0;
        error = pc::FileRead(handle, chunk, sizeof chunk, got);
        if (error != pc::kErrNone) pc::RunError(error);
        if (got == 0) break;
        Feed(store, chunk, got);
        if (store.ended) break;
    }
    pc::FileClose(handle);
}

bool LoadStandardInput(HelpStore& store) {
    uint8_t chunk[kChunk];
    for (;;) {
        size_t got = 0;
        bool ended = false;
        int error = pc::ReadStandardInput(chunk, sizeof chunk, got, ended);
        if (error != pc::kErrNone) pc::RunError(error);
        if (ended) return true;
        if (got > 0) {
            Feed(store, chunk, got);
            if (store.ended) return true;
        } else if (QuitAsked()) {
            return false;
        }
    }
}

}  // namespace

bool LoadHelpText() {
    HelpStore& store = Viewer().store;
    StartHelpText(store);
    bool going = true;
    if (pc::ParamCount() >= 1) {
        LoadFile(store, pc::ParamStr(1));
    } else if (pc::StandardInputIsTerminal()) {
        Feed(store, kUsage, sizeof kUsage - 1);
    } else {
        going = LoadStandardInput(store);
    }
    FinishHelpText(store);
    ShowHelpTitles();
    return going;
}
