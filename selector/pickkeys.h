// Pick keys: keys and mouse buttons gathered into key sequences and looked up in the pick key
// table, which maps sequences of one or two keys to pick commands. The table is data, so
// bindings can be added while the program runs.
#pragma once

#include <cstddef>
#include <cstdint>

namespace selector {

// Pick command codes.
enum PickCommand : uint8_t {
    kPickNone = 0,
    kPickCharacter = 1,
    kPickUp = 2,
    kPickDown = 3,
    kPickPageUp = 4,
    kPickPageDown = 5,
    kPickLeft = 6,
    kPickRight = 7,
    kPickQuit = 8,
    kPickSelect = 9,
    kPickHelp = 10,
    kPickHome = 11,
    kPickEnd = 12,
    kPickMouseClick = 13,
    // Not from a key: the list ended for a type-ahead match that the caller looks up beyond it.
    kPickLookUp = 14,
};

// The table: entries of a length byte n, n - 1 key bytes and the command byte; a length byte of 0
// ends it. A key with a character is stored as that byte, one without as 00h and its scan code.
constexpr size_t kPickKeyTableSize = 101;
const uint8_t* PickKeyTable();
// Back to the table the program starts with (without the bindings added since).
void ResetPickKeys();

// Adds a binding of one or two keys (key2 is ignored for one) where the end mark stood. False,
// with the table unchanged, when it has no room for it or the arguments make no binding.
bool AddPickKey(uint8_t command, int keys, uint16_t key1, uint16_t key2);

// Where key words come from: the keyboard alone (the start setting) or the keyboard and the mouse.
enum class KeySource : uint8_t { Keyboard, KeyboardAndMouse };
void SetKeySource(KeySource source);
KeySource GetKeySource();

// Looks a key sequence up in the table: the command when it is whole, kPickNone with `more` set
// when it is the start of a binding, otherwise Character for a single byte 20h to 7Eh and
// kPickNone (more clear) for anything else.
uint8_t LookUpPickKeys(const uint8_t* table, const uint8_t* sequence, size_t length, bool& more);
// The bytes a key adds to a sequence (1 or 2); keys after the first are upper-cased and turned
// into control codes (41h to 5Fh less 40h), so that Ctrl+Q R, r and Ctrl+R are one sequence.
size_t PickKeyBytes(uint16_t key, bool first, uint8_t bytes[2]);

// Reads keys from the key source until a sequence is complete; returns its command (kPickNone for
// a sequence no binding knows, whose keys are dropped) and the last key word read.
uint8_t ReadPickCommand(uint16_t& lastKey);

}  // namespace selector
