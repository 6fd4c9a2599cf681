// The two field editors of the menu editor: a one-line text field and the Yes/No field. Both end
// with a key code that tells the caller how editing ended: 13 Enter, 27 Esc, 72 Up, 80 Down, and
// for the Yes/No field also 89 "Y" and 78 "N". Both take the mouse when the editor uses it (a left
// button alone is Enter, any other button Esc, a vertical movement Up or Down inside a form), set
// the editor's changed flag and open the editor's help on "?".
#pragma once

#include <cstdint>
#include <string_view>

#include "editor/edittext.h"
#include "pc/keycodes.h"

// How editing ended (the key code of the field editors, not a BIOS key word): characters, or the
// scan codes of the arrows.
constexpr int16_t kEndByEnter = pc::kCharEnter;
constexpr int16_t kEndByEsc = pc::kCharEsc;
constexpr int16_t kEndByUp = pc::kScanUp;
constexpr int16_t kEndByDown = pc::kScanDown;
constexpr int16_t kEndByYes = 'Y';
constexpr int16_t kEndByNo = 'N';

// Edits `field` in place at column, row of the text region in `width` cells, insert only, the
// cursor starting on the first character; each character keeps its origin through the edits. A
// text longer than the field (from a file) shows through the field as a window that scrolls
// sideways with the cursor, so all of it can be seen and reached. Trailing blanks go when the
// field is left; the changed flag is set when the text then differs from what it was. In a form,
// Up and Down end it too.
void EditField(FieldText& field, int16_t column, uint8_t row, int16_t width, bool inForm, int16_t& key);
// Shows `shown` ("Yes" or "No") and waits for Y, N (either case), Enter, Esc, Up or Down. Y and N
// set the changed flag; the caller changes what is shown.
void AskYesNo(int16_t column, uint8_t row, std::string_view shown, int16_t& key);
// 856 Hz for 100 ms: a key without a meaning. With the speaker set to silence it does not wait.
void Beep();
