// The pick key table and the reading of pick commands.
#include "selector/pickkeys.h"

#include <algorithm>
#include <cstring>

#include "common/fields.h"
#include "toolkit/keys.h"
#include "toolkit/mouse.h"

namespace {

// Enough for two extended keys; no binding is longer than two keys.
constexpr size_t kSequenceSize = 4;

// The mouse's buttons come as extended keys: these scan codes.
constexpr uint8_t kLeftButtonScan = uint8_t(tk::kLeftButtonKey >> 8);
constexpr uint8_t kRightButtonScan = uint8_t(tk::kRightButtonKey >> 8);
constexpr uint8_t kBothButtonsScan = uint8_t(tk::kBothButtonsKey >> 8);

// Length byte n (key bytes + 1), the key bytes, the command.
// clang-format off
constexpr uint8_t kStartTable[] = {
    3, 0x00, 0x48, kPickUp,          // Up arrow
    3, 0x00, 0x50, kPickDown,        // Down arrow
    3, 0x00, 0x49, kPickPageUp,      // PgUp
    3, 0x00, 0x51, kPickPageDown,    // PgDn
    3, 0x00, 0x4B, kPickLeft,        // Left arrow
    3, 0x00, 0x4D, kPickRight,       // Right arrow
    3, 0x00, 0x3B, kPickHelp,        // F1
    3, 0x00, 0x47, kPickHome,        // Home
    3, 0x00, 0x4F, kPickEnd,         // End
    2, 0x05, kPickUp,                // Ctrl+E
    2, 0x17, kPickUp,                // Ctrl+W
    2, 0x18, kPickDown,              // Ctrl+X
    2, 0x1A, kPickDown,              // Ctrl+Z
    2, 0x12, kPickPageUp,            // Ctrl+R
    2, 0x03, kPickPageDown,          // Ctrl+C
    2, 0x13, kPickLeft,              // Ctrl+S
    2, 0x04, kPickRight,             // Ctrl+D
    2, 0x1B, kPickQuit,              // Esc
    2, 0x0D, kPickSelect,            // Enter
    3, 0x11, 0x12, kPickHome,        // Ctrl+Q, Ctrl+R
    3, 0x11, 0x03, kPickEnd,         // Ctrl+Q, Ctrl+C
    3, 0x00, kLeftButtonScan, kPickMouseClick,  // left button
    3, 0x00, kRightButtonScan, kPickQuit,        // right button
    3, 0x00, kBothButtonsScan, kPickHelp,        // both buttons
    0,
};
// clang-format on
static_assert(sizeof kStartTable <= kPickKeyTableSize);

struct ModuleState {
    uint8_t table[kPickKeyTableSize] = {};
    KeySource source = KeySource::Keyboard;
    bool filled = false;
};
ModuleState state;

uint8_t* Table() {
    if (!state.filled) ResetPickKeys();
    return state.table;
}

// Offset of the end mark: the first length byte 0, or the table's size when the entries run to
// its end without one (then nothing more fits).
size_t EndOffset(const uint8_t* table) {
    size_t at = 0;
    while (at < kPickKeyTableSize && table[at] != 0) at += size_t(table[at]) + 1;
    return at < kPickKeyTableSize ? at : kPickKeyTableSize;
}

}  // namespace

const uint8_t* PickKeyTable() {
    return Table();
}

void ResetPickKeys() {
    std::memset(state.table, 0, sizeof state.table);
    std::memcpy(state.table, kStartTable, sizeof kStartTable);
    state.filled = true;
}

size_t PickKeyBytes(uint16_t key, bool first, uint8_t bytes[2]) {
    uint8_t ch = uint8_t(key);
    if (ch == 0) {
        bytes[0] = 0;
        bytes[1] = uint8_t(key >> 8);
        return 2;
    }
    if (!first) {
        ch = UpperCp437(ch);
        if (ch >= 0x41 && ch <= 0x5F) ch = uint8_t(ch - 0x40);
    }
    bytes[0] = ch;
    return 1;
}

bool AddPickKey(uint8_t command, int keys, uint16_t key1, uint16_t key2) {
    if (keys < 1 || keys > 2) return false;
    uint8_t entry[1 + kSequenceSize + 1];
    size_t length = PickKeyBytes(key1, true, entry + 1);
    if (keys == 2) length += PickKeyBytes(key2, false, entry + 1 + length);
    entry[0] = uint8_t(length + 1);
    entry[1 + length] = command;
    uint8_t* table = Table();
    size_t end = EndOffset(table);
    // The entry, and a zero behind it that ends the table.
    if (end + length + 2 >= kPickKeyTableSize) return false;
    std::memcpy(table + end, entry, length + 2);
    table[end + length + 2] = 0;
    return true;
}

void SetKeySource(KeySource source) {
    state.source = source;
}

KeySource GetKeySource() {
    return state.source;
}

uint8_t LookUpPickKeys(const uint8_t* table, const uint8_t* sequence, size_t length, bool& more) {
    more = false;
    for (size_t at = 0; at < kPickKeyTableSize && table[at] != 0;) {
        size_t keyBytes = size_t(table[at]) - 1;
        if (at + 1 + keyBytes >= kPickKeyTableSize) break;  // an entry cut off by the table's end
        const uint8_t* keys = table + at + 1;
        size_t common = std::min(keyBytes, length);
        if (std::memcmp(keys, sequence, common) == 0) {
            if (keyBytes == length) return keys[keyBytes];
            if (keyBytes > length) {
                more = true;
                return kPickNone;
            }
            break;  // a shorter binding agrees: no binding can complete this sequence
        }
        at += keyBytes + 2;
    }
    return length == 1 && sequence[0] >= 0x20 && sequence[0] <= 0x7E ? kPickCharacter : kPickNone;
}

uint8_t ReadPickCommand(uint16_t& lastKey) {
    uint8_t sequence[kSequenceSize];
    size_t length = 0;
    for (;;) {
        lastKey = state.source == KeySource::KeyboardAndMouse ? tk::ReadKeyOrButton() : tk::ReadKeyWord();
        uint8_t bytes[2];
        size_t n = PickKeyBytes(lastKey, length == 0, bytes);
        if (length + n > kSequenceSize) return kPickNone;
        std::memcpy(sequence + length, bytes, n);
        length += n;
        bool more = false;
        uint8_t command = LookUpPickKeys(Table(), sequence, length, more);
        if (!more) return command;
    }
}
