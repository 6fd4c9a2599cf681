// The three sound effects of Alt+W, Alt+S and Alt+B; each ends in silence.
#include <random>

#include "console/console.h"
#include "pc/machine.h"
#include "shell/shell.h"

namespace {

// Step 1 climbs from 175 to 350 Hz in eight tones 25 apart; step 2 starts again at 275, so the
// runs overlap while they rise.
void Rising() {
    for (uint32_t i = 1; i <= 25; ++i) {
        for (uint32_t j = 1; j <= 8; ++j) {
            Tone(100 * i + 25 * j + 50);
            Delay(10 - i / 15);
        }
        ToneOff();
    }
}

// One round is 2 x 1501 tones of a millisecond each, so the four rounds hold the caller for about
// twelve seconds.
void Siren() {
    for (int n = 0; n < 4; ++n) {
        for (uint32_t f = 500; f <= 2000; ++f) {
            Delay(1);
            Tone(f);
        }
        for (uint32_t f = 2000; f >= 500; --f) {
            Delay(1);
            Tone(f);
        }
    }
    ToneOff();
}

void Crash() {
    std::mt19937 random{static_cast<uint32_t>(pc::NowUs())};
    auto upTo = [&](uint32_t n) { return std::uniform_int_distribution<uint32_t>(0, n)(random); };
    for (uint32_t f = 5000; f >= 1500; --f) {
        Tone(f);
        Delay(upTo(1));
    }
    for (uint32_t i = 1; i <= 2500; ++i) {
        // The upper bound falls from 2499 to exactly 0, so the unsigned difference does not wrap.
        Tone(upTo(2500 - i));
        Delay(upTo(i / 1000 + 1));
    }
    ToneOff();
}

}  // namespace

void SoundEffect(int number) {
    switch (number) {
        case 1:
            Rising();
            break;
        case 2:
            Siren();
            break;
        case 3:
            Crash();
            break;
        default:
            break;
    }
}
