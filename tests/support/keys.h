// Key words as the BIOS gives them (character in the low byte, scan code in the high byte), for
// the tests that type into the programs: one set for every module's tests.
#pragma once

#include <cstdint>

#include "pc/keycodes.h"

namespace keys {

constexpr uint16_t kEsc = pc::kKeyEsc, kEnter = pc::kKeyEnter, kBackspace = pc::kKeyBackspace;
constexpr uint16_t kTab = pc::kKeyTab;
constexpr uint16_t kUp = pc::KeyWord(pc::kScanUp, 0), kDown = pc::KeyWord(pc::kScanDown, 0);
constexpr uint16_t kLeft = pc::KeyWord(pc::kScanLeft, 0), kRight = pc::KeyWord(pc::kScanRight, 0);
constexpr uint16_t kPgUp = pc::KeyWord(pc::kScanPgUp, 0), kPgDn = pc::KeyWord(pc::kScanPgDn, 0);
constexpr uint16_t kHome = pc::KeyWord(pc::kScanHome, 0), kEnd = pc::KeyWord(pc::kScanEnd, 0);
constexpr uint16_t kIns = pc::KeyWord(pc::kScanIns, 0), kDel = pc::KeyWord(pc::kScanDel, 0);
constexpr uint16_t kAltU = pc::KeyWord(pc::kScanAltU, 0);
constexpr uint16_t kCtrlBackspace = pc::kKeyCtrlBackspace;
// Ctrl with a letter: the control code with the letter key's scan code.
constexpr uint16_t kCtrlC = 0x2E03, kCtrlD = 0x2004, kCtrlE = 0x1205, kCtrlQ = 0x1011, kCtrlR = 0x1312;
constexpr uint16_t kCtrlS = 0x1F13, kCtrlW = 0x1117, kCtrlX = 0x2D18, kCtrlZ = 0x2C1A;

// F1 to F10, Shift+F1 to Shift+F10, Alt+F1 to Alt+F10.
constexpr uint16_t F(int n) {
    return pc::KeyWord(uint8_t(pc::kScanF1 - 1 + n), 0);
}
constexpr uint16_t ShiftF(int n) {
    return pc::KeyWord(uint8_t(pc::kScanShiftF1 - 1 + n), 0);
}
constexpr uint16_t AltF(int n) {
    return pc::KeyWord(uint8_t(pc::kScanAltF1 - 1 + n), 0);
}
constexpr uint16_t kF1 = F(1), kF2 = F(2);

// A character key as the programs that read characters see it (no scan code) ...
constexpr uint16_t Char(char c) {
    return uint8_t(c);
}
// ... and with a plausible scan code, for those that look at the whole word (the pick keys look
// at the character).
constexpr uint16_t Key(char c) {
    return uint16_t(0x1000 | uint8_t(c));
}

}  // namespace keys
