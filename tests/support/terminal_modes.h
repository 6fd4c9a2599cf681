// The terminal modes a byte stream leaves in force, as an xterm-like terminal keeps them: for
// tests that a program's modes do not outlive it. Only what a program can leave behind is
// followed; everything else in the stream is skipped.
#pragma once

#include <cstdlib>
#include <map>
#include <string>
#include <vector>

namespace ptytest {

struct TerminalModes {
    std::map<int, bool> dec;   // DEC private modes as last set (true) or reset (false)
    std::map<int, int> saved;  // as saved by XTSAVE (CSI ? Pm s): 1 set, 0 reset, -1 never touched
    bool insert = false;       // ANSI mode 4
    bool keypadApplication = false;
    char g0 = 'B';  // designated character sets
    bool shiftedOut = false;
    bool scrollRegion = false;  // a region smaller than the screen
    int modifyOtherKeys = 0;
    bool styled = false;  // any rendition or colour but the default
    // The kitty keyboard protocol: a stack of flags for each screen (main, alternate).
    std::vector<int> kitty[2];
    int kittyBase[2] = {0, 0};

    bool Dec(int mode, bool byDefault = false) const {
        auto it = dec.find(mode);
        return it == dec.end() ? byDefault : it->second;
    }
    bool Alternate() const { return Dec(1049) || Dec(1047) || Dec(47); }
    int KittyFlags() const {
        int s = Alternate() ? 1 : 0;
        return kitty[s].empty() ? kittyBase[s] : kitty[s].back();
    }
    // What is not as a terminal starts, leaving out the modes named in `allowed`; empty when
    // everything is at its default.
    std::string NotDefault(const std::vector<int>& allowedDec = {}, bool kittyAllowed = false) const {
        std::string out;
        auto add = [&out](const std::string& what) { out += (out.empty() ? "" : ", ") + what; };
        for (const auto& [mode, on] : dec) {
            bool byDefault = mode == 7 || mode == 25;
            bool allowed = false;
            for (int a : allowedDec) allowed |= a == mode;
            if (on != byDefault && !allowed)
                add("DEC mode " + std::to_string(mode) + (on ? " set" : " reset"));
        }
        if (insert) add("insert mode");
        if (keypadApplication) add("application keypad");
        if (g0 != 'B') add(std::string("G0 charset ") + g0);
        if (shiftedOut) add("shifted out to G1");
        if (scrollRegion) add("scroll region");
        if (modifyOtherKeys) add("modifyOtherKeys " + std::to_string(modifyOtherKeys));
        if (styled) add("rendition or colour");
        if (!kittyAllowed && KittyFlags() != 0) add("kitty keyboard flags " + std::to_string(KittyFlags()));
        return out;
    }
};

namespace modesimpl {

inline std::vector<int> Params(const std::string& text) {
    std::vector<int> params;
    std::string current;
    for (char c : text + ";") {
        if (c == ';' || c == ':') {
            params.push_back(current.empty() ? -1 : std::atoi(current.c_str()));
            current.clear();
        } else {
            current += c;
        }
    }
    return params;
}

inline void Sgr(TerminalModes& m, const std::vector<int>& p) {
    // The rendition is tracked as a whole: default again only after a reset.
    for (size_t i = 0; i < p.size(); ++i) {
        int v = p[i];
        if (v <= 0) {
            m.styled = false;
        } else if (v == 38 || v == 48) {
            m.styled = true;
            if (i + 1 < p.size()) i += p[i + 1] == 5 ? 2 : 4;
        } else {
            m.styled = true;
        }
    }
}

inline void Csi(TerminalModes& m, char marker, const std::string& text, char final, int rows) {
    std::vector<int> p = Params(text);
    int first = p.empty() ? -1 : p[0];
    if (marker == '?' && (final == 'h' || final == 'l')) {
        for (int mode : p)
            if (mode >= 0) m.dec[mode] = final == 'h';
    } else if (marker == '?' && final == 's') {
        for (int mode : p) {
            auto it = m.dec.find(mode);
            if (mode >= 0) m.saved[mode] = it == m.dec.end() ? -1 : it->second;
        }
    } else if (marker == '?' && final == 'r') {
        for (int mode : p) {
            auto it = m.saved.find(mode);
            if (it == m.saved.end()) continue;
            if (it->second < 0)
                m.dec.erase(mode);
            else
                m.dec[mode] = it->second == 1;
        }
    } else if (marker == 0 && (final == 'h' || final == 'l')) {
        for (int mode : p)
            if (mode == 4) m.insert = final == 'h';
    } else if (marker == 0 && final == 'r') {
        int top = first <= 0 ? 1 : first;
        int bottom = p.size() < 2 || p[1] <= 0 ? rows : p[1];
        m.scrollRegion = !(top == 1 && bottom >= rows);
    } else if (marker == 0 && final == 'm') {
        Sgr(m, p);
    } else if (marker == '>' && final == 'm') {
        if (first == 4) m.modifyOtherKeys = p.size() > 1 && p[1] > 0 ? p[1] : 0;
    } else if (final == 'u' && (marker == '>' || marker == '<' || marker == '=')) {
        int s = m.Alternate() ? 1 : 0;
        std::vector<int>& stack = m.kitty[s];
        if (marker == '>') {
            stack.push_back(first < 0 ? 0 : first);
        } else if (marker == '<') {
            for (int n = first <= 0 ? 1 : first; n > 0 && !stack.empty(); --n) stack.pop_back();
            if (stack.empty()) m.kittyBase[s] = 0;
        } else {
            int flags = first < 0 ? 0 : first;
            int mode = p.size() > 1 && p[1] > 0 ? p[1] : 1;
            int& top = stack.empty() ? m.kittyBase[s] : stack.back();
            top = mode == 1 ? flags : mode == 2 ? (top | flags) : (top & ~flags);
        }
    }
}

}  // namespace modesimpl

// The modes after the whole of `bytes`, on a terminal of `rows` rows.
inline TerminalModes ModesAfter(const std::string& bytes, int rows = 25) {
    TerminalModes m;
    size_t i = 0, n = bytes.size();
    while (i < n) {
        char c = bytes[i++];
        if (c == '\x0e') {
            m.shiftedOut = true;
        } else if (c == '\x0f') {
            m.shiftedOut = false;
        } else if (c == '\x1b' && i < n) {
            char next = bytes[i++];
            if (next == '[') {
                char marker = 0;
                if (i < n && (bytes[i] == '?' || bytes[i] == '>' || bytes[i] == '<' || bytes[i] == '=')) {
                    marker = bytes[i++];
                }
                std::string params;
                while (i < n && ((bytes[i] >= '0' && bytes[i] <= '9') || bytes[i] == ';' || bytes[i] == ':'))
                    params += bytes[i++];
                std::string intermediates;
                while (i < n && bytes[i] >= 0x20 && bytes[i] <= 0x2F) intermediates += bytes[i++];
                if (i >= n) break;
                char final = bytes[i++];
                if (intermediates.empty()) modesimpl::Csi(m, marker, params, final, rows);
            } else if (next == ']' || next == 'P' || next == '_' || next == '^') {
                // A string up to BEL or ST.
                while (i < n && bytes[i] != '\x07' &&
                       !(bytes[i] == '\x1b' && i + 1 < n && bytes[i + 1] == '\\'))
                    ++i;
                i += i < n && bytes[i] == '\x07' ? 1 : 2;
            } else if (next == '=') {
                m.keypadApplication = true;
            } else if (next == '>') {
                m.keypadApplication = false;
            } else if (next == '(' && i < n) {
                m.g0 = bytes[i++];
            } else if ((next == ')' || next == '*' || next == '+') && i < n) {
                ++i;
            } else if (next == 'c') {
                m = TerminalModes();  // a full reset
            }
        }
    }
    return m;
}

}  // namespace ptytest
