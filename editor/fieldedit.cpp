// The field editors and the input loop they share.
//
// The wait polls the mouse and the keyboard when the mouse is in use (the platform's polls give
// up the processor while nothing happens); without it, there is nothing to wait for but a key, so
// the blocking key read that follows is the wait.
#include "editor/fieldedit.h"

#include <algorithm>

#include "common/fields.h"
#include "console/console.h"
#include "editor/screen.h"
#include "editor/state.h"
#include "screen/mouse.h"

namespace {

constexpr int16_t kHelpKey = '?';
constexpr uint16_t kLeftButtonAlone = 1;
constexpr size_t kMaxText = String255::MaxLength();

struct Pointer {
    int16_t startY = 0;  // where the mouse stood when the field was entered
    int16_t y = 0;
    uint16_t buttons = 0;
};

Pointer StartPointer() {
    Pointer p;
    if (Editor().mouseInUse) {
        int16_t x = 0;
        uint16_t buttons = 0;
        MouseRead(buttons, x, p.startY);
        p.y = p.startY;
    }
    return p;
}

// Until a key waits, a button is down or the mouse stands on another row than at the start.
void WaitForInput(Pointer& p) {
    CursorVisible(true);
    // Without a mouse the key read that follows is the wait, with the cursor where typing goes.
    if (Editor().mouseInUse) {
        int16_t x = 0;
        for (;;) {
            MouseRead(p.buttons, x, p.y);
            if (KeyWaiting() || p.buttons != 0 || p.y != p.startY) break;
        }
        CursorVisible(false);
    }
}

void WriteField(const String255& text, int16_t column, uint8_t row) {
    GotoXY(column, row);
    WriteText(text.View());
}

void Insert(String255& text, size_t position, char c) {
    std::string s = text.Str();
    s.insert(std::min(position, s.size()), 1, c);
    text = s;
}

void Erase(String255& text, size_t position) {
    if (position >= text.Length()) return;
    std::string s = text.Str();
    s.erase(position, 1);
    text = s;
}

void TrimTrailingBlanks(String255& text) {
    size_t n = text.Length();
    while (n > 0 && text[n - 1] == ' ') --n;
    text.Truncate(n);
}

}  // namespace

void Beep() {
    Tone(856);
    Delay(100);
    ToneOff();
}

void EditField(String255& text, int16_t column, uint8_t row, int16_t width, bool inForm, int16_t& key) {
    Pointer pointer = StartPointer();
    const String255 saved = text;
    int16_t cursor = column;
    const int16_t last = int16_t(column + width);  // one cell behind a full field
    SetTextAttr(kWhiteOnMagenta);
    bool done = false;
    while (!done) {
        key = 0;
        while (text.Length() < size_t(width) && text.Length() < kMaxText) text.Append(' ');
        WriteField(text, column, row);
        GotoXY(cursor, row);
        WaitForInput(pointer);
        if (pointer.buttons != 0) key = pointer.buttons == kLeftButtonAlone ? kKeyEnter : kKeyEsc;
        if (inForm && pointer.y != pointer.startY) {
            key = pointer.y < pointer.startY ? kKeyUp : kKeyDown;
            break;
        }
        if (key == 0) key = ReadKeyChar();
        size_t at = size_t(cursor - column);  // 0-based position of the cursor in the text
        if (key == 0) {
            key = ReadKeyChar();
            switch (key) {
                case pc::kScanLeft:
                    cursor = std::max<int16_t>(int16_t(cursor - 1), column);
                    break;
                case pc::kScanRight:
                    cursor = std::min<int16_t>(int16_t(cursor + 1), last);
                    break;
                case pc::kScanDel:
                    Erase(text, at);
                    break;
                case kKeyUp:
                case kKeyDown:
                    done = inForm;
                    break;
                default:
                    Beep();
                    break;
            }
            continue;
        }
        switch (key) {
            case kKeyEnter:
                done = true;
                break;
            case kKeyEsc:
                text = saved;
                WriteField(text, column, row);
                done = true;
                break;
            case pc::kCharBackspace:
                if (cursor > column) {
                    --cursor;
                    Erase(text, at - 1);
                }
                break;
            case kHelpKey:
                RunEditorHelp();
                break;
            default:
                if (key < 32) break;  // other control characters
                if (text.Length() == size_t(width)) {
                    text.Truncate(text.Length() - 1);
                } else if (text.Length() >= kMaxText) {
                    Beep();  // a longer text has no room left: typing must not cut its end
                    break;
                }
                Insert(text, at, char(key));
                cursor = std::min<int16_t>(int16_t(cursor + 1), last);
                break;
        }
    }
    TrimTrailingBlanks(text);
    if (!(text == saved)) Editor().changed = true;
}

void AskYesNo(int16_t column, uint8_t row, std::string_view shown, int16_t& key) {
    Pointer pointer = StartPointer();
    for (;;) {
        SetTextAttr(kWhiteOnMagenta);
        GotoXY(column, row);
        WriteText(shown);
        GotoXY(column, row);
        WaitForInput(pointer);
        if (pointer.buttons != 0) {
            key = pointer.buttons == kLeftButtonAlone ? kKeyEnter : kKeyEsc;
            return;
        }
        if (pointer.y != pointer.startY) {
            key = pointer.y < pointer.startY ? kKeyUp : kKeyDown;
            return;
        }
        key = int16_t(uint8_t(UpperAscii(char(ReadKeyChar()))));
        if (key == 0) {
            key = ReadKeyChar();
            if (key == kKeyUp || key == kKeyDown) return;
            continue;
        }
        if (key == kKeyYes || key == kKeyNo) {
            Editor().changed = true;
            return;
        }
        if (key == kKeyEnter || key == kKeyEsc) return;
        if (key == kHelpKey) RunEditorHelp();
    }
}
