// The item form.
//
// The form edits fields 1 to 4 of the item line and writes each followed by `|`. What the line
// holds behind its fourth field (the screen-reset and exit-code flags of a hand-written line) is
// kept as it was, and a field the user left as it was is written back whole, byte for byte, even
// where it runs past the 255 characters a field holds. The form shows the line as the shell
// does, in screen characters; a changed field keeps the file's bytes where the user left it as
// it was.
#include "editor/itemform.h"

#include <string_view>

#include "common/fields.h"
#include "console/console.h"
#include "editor/edittext.h"
#include "editor/fieldedit.h"
#include "editor/menufile.h"
#include "editor/menuio.h"
#include "editor/screen.h"
#include "editor/state.h"

namespace {

constexpr int kFields = 4;
constexpr int kPromptField = 5;
constexpr int16_t kFieldColumn = 2;
constexpr int16_t kFieldWidth = 30;
constexpr int16_t kAnswerColumn = 26;
constexpr uint8_t kAnswerRow = 9;
constexpr std::string_view kLinkKeyword = "TAVREN";
constexpr std::string_view kPromptMarker = "?";

constexpr std::string_view kHelpTexts[] = {
    "",
    "Enter the function description that will appear in the menu.",
    "Enter the directory that contains the command to be excuted.",
    "Enter the command to be executed or TAVREN to link to another menu.",
    "Enter the parameter string to be passed to the command.",
    "If you want Tavren to ask the user for parameters enter Y, otherwise enter N.",
    "Enter menu name or leave it blank and Tavren will generate an empty menu.",
};
constexpr int kLinkMenuHelp = 6;

struct Form {
    FieldText field[kFields + 1];  // 1-based
    int current = 1;
};

bool IsLink(const Form& f) {
    return UpperAscii(f.field[3].text.View()) == kLinkKeyword;
}

void Pad(String255& text, size_t width) {
    while (text.Length() < width) text.Append(' ');
}

void DrawLayout(const Form& f, bool link) {
    if (link) {
        WriteInDialog(2, 7, "Menu:      ", kBlackOnBlue);
        WriteInDialog(2, 9, std::string(22, ' '), kWhiteOnBlue);
        WriteInDialog(26, 9, "   ", kWhiteOnBlue);
    } else {
        WriteInDialog(2, 7, "Parameters:", kBlackOnBlue);
        WriteInDialog(2, 9, "Prompt for parameters?", kBlackOnBlue);
        WriteInDialog(kAnswerColumn, kAnswerRow, f.field[4].text == kPromptMarker ? "Yes" : "No ",
                      kWhiteOnBlue);
    }
    for (int i = 1; i <= kFields; ++i) {
        // A field longer than its box shows its start, as the field editor does.
        String255 shown = i == 4 && f.field[4].text == kPromptMarker ? String255() : f.field[i].text;
        shown.Truncate(kFieldWidth);
        Pad(shown, kFieldWidth);
        WriteInDialog(kFieldColumn, 2 * i, shown.View(), kWhiteOnBlue);
    }
}

// One pass of the form: the field that is current edited once; gives the key it ended with.
int16_t EditCurrent(Form& f) {
    bool link = IsLink(f);
    int lastField = link ? kFields : kPromptField;
    if (f.current > lastField) f.current = lastField;
    ShowHelpLine(kHelpTexts[link && f.current == 4 ? kLinkMenuHelp : f.current]);
    DrawLayout(f, link);
    int16_t key = 0;
    if (f.current <= kFields) {
        EditField(f.field[f.current], kFieldColumn, uint8_t(2 * f.current), kFieldWidth, true, key);
    } else {
        bool prompt = f.field[4].text == kPromptMarker;
        AskYesNo(kAnswerColumn, kAnswerRow, prompt ? "Yes" : "No", key);
        if (key == kEndByYes && !prompt) {
            SetFieldText(f.field[4], kPromptMarker);
        } else if (key == kEndByNo && prompt) {
            SetFieldText(f.field[4], " ");
        }
    }
    if (key == kEndByUp && f.current > 1) --f.current;
    if (key == kEndByDown && f.current < lastField) ++f.current;
    if (IsLink(f) && !(f.field[3].text == kLinkKeyword)) SetFieldText(f.field[3], kLinkKeyword);
    return key;
}

std::string FieldBytes(const Form& f, std::string_view line, int i, textcode::Encoding encoding) {
    return EditedBytes(WholeField(line, i), f.field[i], encoding);
}

std::string Rebuild(const Form& f, std::string_view line, textcode::Encoding encoding) {
    std::string out;
    for (int i = 1; i <= kFields; ++i) {
        out += FieldBytes(f, line, i, encoding);
        out += '|';
    }
    out.append(BehindFourthField(line));
    return out;
}

}  // namespace

bool RunItemForm(std::string& line, textcode::Encoding encoding) {
    AddMoveBarToKeyLine();
    Form f;
    // What the shell reads of the line: its first 255 characters.
    String255 held(
        textcode::ToScreen(std::string_view(line).substr(0, 4 * String255::MaxLength()), encoding));
    for (int i = 1; i <= kFields; ++i) f.field[i] = LoadFieldText(GetField(held, i).View());
    OpenDialog(10, 32);
    WriteInDialog(2, 3, "Directory:", kBlackOnBlue);
    WriteInDialog(2, 5, "Command:", kBlackOnBlue);
    int16_t key = 0;
    do key = EditCurrent(f);
    while (key != kEndByEnter && key != kEndByEsc);
    if (key == kEndByEsc) {
        Editor().changed = false;
        return false;
    }
    if (IsLink(f) && f.field[4].text.Empty()) {
        // The menu field was left empty: a new empty menu, titled like the item.
        String255 name;
        if (CreateEmptyMenu(FieldBytes(f, line, 1, encoding), name) != pc::kErrNone) {
            Editor().problem = "No new menu could be made for the link!";
            return false;
        }
        SetFieldText(f.field[4], name.View());
        Editor().newMenu = name;
        Editor().changed = true;
    }
    line = Rebuild(f, line, encoding);
    return true;
}
