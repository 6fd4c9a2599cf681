// BIOS key words and scan codes: the character in the low byte, the key's scan code in the high
// byte; extended keys (function keys, arrows, Alt combinations) have character 0.
#pragma once

#include <cstdint>

namespace pc {

// Scan codes of the extended keys.
constexpr uint8_t kScanAltW = 17;
constexpr uint8_t kScanAltU = 22;
constexpr uint8_t kScanAltS = 31;
constexpr uint8_t kScanAltB = 48;
constexpr uint8_t kScanF1 = 59;  // F1..F10 are 59..68
constexpr uint8_t kScanF10 = 68;
constexpr uint8_t kScanHome = 71;
constexpr uint8_t kScanUp = 72;
constexpr uint8_t kScanPgUp = 73;
constexpr uint8_t kScanLeft = 75;
constexpr uint8_t kScanRight = 77;
constexpr uint8_t kScanEnd = 79;
constexpr uint8_t kScanDown = 80;
constexpr uint8_t kScanPgDn = 81;
constexpr uint8_t kScanIns = 82;
constexpr uint8_t kScanDel = 83;
constexpr uint8_t kScanShiftF1 = 84;  // Shift+F1..Shift+F10 are 84..93
constexpr uint8_t kScanShiftF4 = 87;
constexpr uint8_t kScanCtrlF1 = 94;  // Ctrl+F1..Ctrl+F10 are 94..103
constexpr uint8_t kScanAltF1 = 104;  // Alt+F1..Alt+F10 are 104..113
constexpr uint8_t kScanF11 = 133;
constexpr uint8_t kScanF12 = 134;

// Characters of keys that are read as characters.
constexpr uint8_t kCharCtrlC = 3;
constexpr uint8_t kCharBackspace = 8;
constexpr uint8_t kCharTab = 9;
constexpr uint8_t kCharEnter = 13;
constexpr uint8_t kCharEsc = 27;

// Whole key words.
constexpr uint16_t KeyWord(uint8_t scan, uint8_t ch) {
    return uint16_t(scan << 8 | ch);
}
constexpr uint8_t kScanEsc = 0x01, kScanBackspace = 0x0E, kScanTab = 0x0F, kScanEnter = 0x1C;
constexpr uint8_t kScanCtrlTab = 0x94, kScanAltTab = 0xA5;
constexpr uint16_t kKeyEsc = KeyWord(kScanEsc, kCharEsc);
constexpr uint16_t kKeyEnter = KeyWord(kScanEnter, kCharEnter);
constexpr uint16_t kKeyCtrlEnter = KeyWord(kScanEnter, 0x0A);
constexpr uint16_t kKeyAltEnter = KeyWord(kScanEnter, 0);
constexpr uint16_t kKeyTab = KeyWord(kScanTab, kCharTab);
constexpr uint16_t kKeyShiftTab = KeyWord(kScanTab, 0);
constexpr uint16_t kKeyCtrlTab = KeyWord(kScanCtrlTab, 0);
constexpr uint16_t kKeyAltTab = KeyWord(kScanAltTab, 0);
constexpr uint16_t kKeyBackspace = KeyWord(kScanBackspace, kCharBackspace);
constexpr uint16_t kKeyCtrlBackspace = KeyWord(kScanBackspace, 0x7F);
constexpr uint16_t kKeyAltBackspace = KeyWord(kScanBackspace, 0);
constexpr uint16_t kKeyCtrlBreak = 0x0000;

}  // namespace pc
