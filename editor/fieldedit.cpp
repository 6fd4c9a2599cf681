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
#include "pc/mouse.h"
#include "screen/mouse.h"

namespace {

constexpr int16_t kHelpKey = '?';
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

// The field's cells show the text from `first` on, `width` characters of it.
void WriteField(const String255& text, size_t first, int16_t width, int16_t column, uint8_t row) {
    GotoXY(column, row);
    WriteText(text.View().substr(std::min(first, text.Length()), size_t(width)));
}

void TrimTrailingBlanks(FieldText& field) {
    size_t n = field.text.Length();
    while (n > 0 && field.text[n - 1] == ' ') --n;
    CutFieldText(field, n);
}

// The first character the field shows: the window moves only as far as the cursor needs, which
// may stand one cell behind the field at the end of the text, as behind a full field.
size_t WindowStart(size_t first, size_t at, size_t length, size_t width) {
    if (at < first) first = at;
    size_t room = at == length ? width : width - 1;
    if (at > first + room) first = at - room;
    return std::min(first, length > width ? length - width : 0);
}

// Keys that are refused beep once for all that come together (a paste, a key held down): the
// burst ends when the field finds no key waiting.
struct Refusals {
    bool beeped = false;
    void Refuse() {
        if (!beeped) Beep();
        beeped = true;
    }
    void BeforeWait() {
        if (!KeyWaiting()) beeped = false;
    }
};

}  // namespace

void Beep() {
    Tone(856);
    if (ToneHeard()) Delay(100);
    ToneOff();
}

void EditField(FieldText& field, int16_t column, uint8_t row, int16_t width, bool inForm, int16_t& key) {
    Pointer pointer = StartPointer();
    const FieldText saved = field;
    const String255& text = field.text;
    const size_t cells = size_t(std::max<int16_t>(width, 1));
    size_t at = 0;     // the cursor's position in the text
    size_t first = 0;  // the first character shown: a text longer than the field scrolls sideways
    Refusals refusals;
    SetTextAttr(kWhiteOnMagenta);
    bool done = false;
    while (!done) {
        key = 0;
        while (text.Length() < size_t(width) && text.Length() < kMaxText)
            InsertTyped(field, text.Length(), ' ');
        first = WindowStart(first, at, text.Length(), cells);
        WriteField(text, first, width, column, row);
        GotoXY(int(column + (at - first)), row);
        refusals.BeforeWait();
        WaitForInput(pointer);
        if (pointer.buttons != 0) key = pointer.buttons == pc::kMouseLeft ? kEndByEnter : kEndByEsc;
        if (inForm && pointer.y != pointer.startY) {
            key = pointer.y < pointer.startY ? kEndByUp : kEndByDown;
            break;
        }
        if (key == 0) key = ReadKeyChar();
        if (key == 0) {
            key = ReadKeyChar();
            switch (key) {
                case pc::kScanLeft:
                    if (at > 0) --at;
                    break;
                case pc::kScanRight:
                    // Up to one cell behind a full field; in a longer text, to its end.
                    at = std::min(at + 1, text.Length());
                    break;
                case pc::kScanDel:
                    EraseCharacter(field, at);
                    break;
                case kEndByUp:
                case kEndByDown:
                    done = inForm;
                    break;
                default:
                    refusals.Refuse();
                    break;
            }
            continue;
        }
        switch (key) {
            case kEndByEnter:
                done = true;
                break;
            case kEndByEsc:
                field = saved;
                WriteField(text, 0, width, column, row);
                done = true;
                break;
            case pc::kCharBackspace:
                if (at > 0) {
                    --at;
                    EraseCharacter(field, at);
                }
                break;
            case kHelpKey:
                RunEditorHelp();
                break;
            default:
                if (key < 32) break;  // other control characters
                if (text.Length() == size_t(width)) {
                    CutFieldText(field, text.Length() - 1);
                } else if (text.Length() >= kMaxText) {
                    refusals.Refuse();  // a longer text has no room left: typing must not cut its end
                    break;
                }
                InsertTyped(field, at, char(key));
                at = std::min(at + 1, text.Length());
                break;
        }
    }
    TrimTrailingBlanks(field);
    if (!(text == saved.text)) Editor().changed = true;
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
            key = pointer.buttons == pc::kMouseLeft ? kEndByEnter : kEndByEsc;
            return;
        }
        if (pointer.y != pointer.startY) {
            key = pointer.y < pointer.startY ? kEndByUp : kEndByDown;
            return;
        }
        key = int16_t(uint8_t(UpperAscii(char(ReadKeyChar()))));
        if (key == 0) {
            key = ReadKeyChar();
            if (key == kEndByUp || key == kEndByDown) return;
            continue;
        }
        if (key == kEndByYes || key == kEndByNo) {
            Editor().changed = true;
            return;
        }
        if (key == kEndByEnter || key == kEndByEsc) return;
        if (key == kHelpKey) RunEditorHelp();
    }
}
