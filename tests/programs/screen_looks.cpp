// Prints what a screen looks like, from tmux's record of a pane (capture-pane -e -p) on standard
// input: each row's text, then each cell's colours and renditions, a blank's foreground left out
// (it shows nothing, and which one a terminal keeps depends on how the blank was written). Two
// records print the same exactly when a user would see the same screen.
#include <vterm.h>

#include <cstdio>
#include <string>

int main() {
    constexpr int kRows = 25, kColumns = 80;
    std::string in;
    char buffer[65536];
    while (size_t n = std::fread(buffer, 1, sizeof buffer, stdin)) in.append(buffer, n);
    std::string bytes;
    for (char c : in) {
        if (c == '\n') bytes += '\r';
        bytes += c;
    }
    VTerm* vt = vterm_new(kRows, kColumns);
    vterm_set_utf8(vt, 1);
    VTermScreen* screen = vterm_obtain_screen(vt);
    vterm_screen_reset(screen, 1);
    vterm_input_write(vt, bytes.data(), bytes.size());
    for (int row = 0; row < kRows; ++row) {
        std::string text, looks;
        for (int col = 0; col < kColumns; ++col) {
            VTermScreenCell cell;
            vterm_screen_get_cell(screen, VTermPos{row, col}, &cell);
            uint32_t ch = cell.chars[0] == 0 ? ' ' : cell.chars[0];
            char utf8[8];
            int n = 0;
            if (ch < 0x80) {
                utf8[n++] = char(ch);
            } else if (ch < 0x800) {
                utf8[n++] = char(0xC0 | ch >> 6);
                utf8[n++] = char(0x80 | (ch & 0x3F));
            } else if (ch < 0x10000) {
                utf8[n++] = char(0xE0 | ch >> 12);
                utf8[n++] = char(0x80 | (ch >> 6 & 0x3F));
                utf8[n++] = char(0x80 | (ch & 0x3F));
            } else {
                utf8[n++] = char(0xF0 | ch >> 18);
                utf8[n++] = char(0x80 | (ch >> 12 & 0x3F));
                utf8[n++] = char(0x80 | (ch >> 6 & 0x3F));
                utf8[n++] = char(0x80 | (ch & 0x3F));
            }
            text.append(utf8, size_t(n));
            vterm_screen_convert_color_to_rgb(screen, &cell.fg);
            vterm_screen_convert_color_to_rgb(screen, &cell.bg);
            bool blank = ch == ' ' && !cell.attrs.underline && !cell.attrs.reverse;
            char look[64];
            std::snprintf(look, sizeof look, " %s%02X%02X%02X/%02X%02X%02X%s%s%s%s", blank ? "-" : "",
                          blank ? 0 : cell.fg.rgb.red, blank ? 0 : cell.fg.rgb.green,
                          blank ? 0 : cell.fg.rgb.blue, cell.bg.rgb.red, cell.bg.rgb.green, cell.bg.rgb.blue,
                          cell.attrs.bold && !blank ? "b" : "", cell.attrs.underline ? "u" : "",
                          cell.attrs.reverse ? "r" : "", cell.attrs.blink && !blank ? "k" : "");
            looks += look;
        }
        std::printf("%s\n%s\n", text.c_str(), looks.c_str());
    }
    vterm_free(vt);
    return 0;
}
