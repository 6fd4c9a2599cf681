// Key input of the screen output over the text-screen core's key reader, without the break-key
// check: the key test, the character read (an extended key gives 0 and then its scan code) and
// the line read with simple editing.
#include "console/console.h"
#include "textui/keys.h"

namespace {

struct ModuleState {
    uint8_t pendingScan = 0;  // the scan code an extended key leaves for the next read
    bool scanPending = false;
};
ModuleState state;

constexpr uint8_t kBackspace = 8;
constexpr uint8_t kEnter = 13;
constexpr uint8_t kEscape = 27;

// Moves the cursor back one cell, to the end of the row above at the region's left edge, and
// blanks that cell: undoes the echo of one character.
void EraseBack() {
    int left, top, right, bottom;
    GetTextRegion(left, top, right, bottom);
    int x = WhereX(), y = WhereY();
    if (x > 1) {
        --x;
    } else if (y > 1) {
        --y;
        x = right - left + 1;
    } else {
        return;
    }
    GotoXY(x, y);
    WriteChar(' ');
    GotoXY(x, y);
}

}  // namespace

bool KeyWaiting() {
    return state.scanPending || textui::KeyWaiting();
}

uint8_t ReadKeyChar() {
    if (state.scanPending) {
        state.scanPending = false;
        return state.pendingScan;
    }
    uint16_t word = textui::ReadKeyWord(false);
    uint8_t ch = uint8_t(word);
    uint8_t scan = uint8_t(word >> 8);
    // 0 and, for the grey keys of the enhanced keyboard, E0h mark an extended key.
    if (ch == 0 || (ch == 0xE0 && scan != 0)) {
        state.pendingScan = scan;
        state.scanPending = true;
        return 0;
    }
    return ch;
}

String255 ReadLine(size_t maxLength) {
    String255 line;
    if (maxLength > String255::MaxLength()) maxLength = String255::MaxLength();
    for (;;) {
        uint8_t ch = ReadKeyChar();
        if (ch == 0) {
            ReadKeyChar();  // extended keys have no meaning here
            continue;
        }
        if (ch == kEnter) break;
        if (ch == kBackspace) {
            if (!line.Empty()) {
                line.Truncate(line.Length() - 1);
                EraseBack();
            }
        } else if (ch == kEscape) {
            while (!line.Empty()) {
                line.Truncate(line.Length() - 1);
                EraseBack();
            }
        } else if (ch >= 32 && line.Length() < maxLength) {
            line += char(ch);
            WriteChar(ch);
        }
    }
    WriteChar(13);
    WriteChar(10);
    return line;
}
