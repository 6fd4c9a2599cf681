// The help file: opened, and its encoding found, before anything is drawn; then read into the
// line store (LoadHelpText).
#include <string>

#include "dos/dos.h"
#include "program/program.h"
#include "viewer/textopen.h"
#include "viewer/textscan.h"
#include "viewer/viewer.h"

namespace {

constexpr size_t kChunk = 4096;

// Every byte the loader will read, for its encoding.
textcode::Encoding FindEncoding(int handle, uint64_t size) {
    // LoadHelpText later reads the same handle from its current position, so this scan gives
    // offsets of its own. With full reads, 5000 bytes take two: 4096, then 904.
    EncodingScan scan;
    uint8_t chunk[kChunk];
    uint64_t limit = std::min<uint64_t>(size, kHelpReadLimit);
    for (uint64_t at = 0; at < limit && !scan.invalid;) {
        size_t got = 0;
        // A failed or empty read only ends the scan: the encoding is judged from what came before,
        // and LoadHelpText reports an error of its own reads.
        if (pc::FileReadAt(handle, at, chunk, size_t(std::min<uint64_t>(sizeof chunk, limit - at)), got) !=
                pc::kErrNone ||
            got == 0)
            break;
        ScanEncoding(scan, chunk, got);
        at += got;
    }
    return ScannedEncoding(scan, size <= kHelpReadLimit);
}

}  // namespace

void SetViewerFile(bool fileGiven, std::string_view hostName, std::string_view dosName) {
    ViewerState& v = Viewer();
    v.fileSet = true;
    v.fileGiven = fileGiven;
    v.hostArgument = hostName;
    v.dosArgument = dosName;
}

std::string ViewerHostArgument() {
    const ViewerState& v = Viewer();
    // fileSet decides, not the name: an empty name that was set does not fall back to argument 1.
    return v.fileSet ? v.hostArgument : pc::ParamStr(1);
}

std::string ViewerDosArgument() {
    const ViewerState& v = Viewer();
    return v.fileSet ? v.dosArgument : pc::ParamStr(1);
}

bool IsHelpFileName(std::string_view name) {
    if (name.size() < 4) return false;
    std::string_view ext = name.substr(name.size() - 4);
    // Setting bit 20h folds the letters to lower case, so "A.HLP" and "a.Hlp" both match.
    return ext[0] == '.' && (ext[1] | 0x20) == 'h' && (ext[2] | 0x20) == 'l' && (ext[3] | 0x20) == 'p';
}

void OpenHelpText() {
    ViewerState& v = Viewer();
    uint64_t size = 0;
    OpenViewerFile(ViewerHostArgument(), ViewerDosArgument(), v.handle, size);
    v.encoding = FindEncoding(v.handle, size);
}

bool LoadHelpText() {
    ViewerState& v = Viewer();
    HelpStore& store = v.store;
    StartHelpText(store, v.encoding);
    uint8_t chunk[kChunk];
    for (;;) {
        size_t got = 0;
        int error = pc::FileRead(v.handle, chunk, sizeof chunk, got);
        if (error != pc::kErrNone) pc::RunError(error);
        if (got == 0) break;
        if (!FeedHelpText(store, chunk, got)) break;
    }
    pc::FileClose(v.handle);
    // A negative handle makes StartViewer open the file again.
    v.handle = -1;
    // Must come before the titles are drawn: a last line without a line end is stored only here,
    // and it may be a ".h1" title.
    FinishHelpText(store);
    ShowHelpTitles();
    return true;
}
