// The three sound effects of Alt+W, Alt+S and Alt+B; each ends in silence.
#include <random>

#include "console/console.h"
#include "pc/machine.h"
#include "shell/shell.h"

namespace shell {

namespace {

// Each run climbs in steps of 25 and starts 100 above the last: 175 to 350, then from 275.
void Rising() {
    for (uint32_t i = 1; i <= 25; ++i) {
        for (uint32_t j = 1; j <= 8; ++j) {
            console::Tone(100 * i + 25 * j + 50);
            // Integer division: the delay is 10 up to i = 14 and 9 from 15 on.
            console::Delay(10 - i / 15);
        }
        console::ToneOff();
    }
}

void Siren() {
    for (int n = 0; n < 4; ++n) {
        for (uint32_t f = 500; f <= 2000; ++f) {
            console::Delay(1);
            console::Tone(f);
        }
        for (uint32_t f = 2000; f >= 500; --f) {
            console::Delay(1);
            console::Tone(f);
        }
    }
    console::ToneOff();
}

void Crash() {
    // Seeded from the clock, so the noise differs between runs.
    std::mt19937 random{static_cast<uint32_t>(pc::NowUs())};
    // Both ends are included: upTo(1) gives 0 or 1.
    auto upTo = [&](uint32_t n) { return std::uniform_int_distribution<uint32_t>(0, n)(random); };
    for (uint32_t f = 5000; f >= 1500; --f) {
        console::Tone(f);
        console::Delay(upTo(1));
    }
    // The highest possible tone falls from 2499 to 0, while the longest delay grows from 1 to 3.
    for (uint32_t i = 1; i <= 2500; ++i) {
        console::Tone(upTo(2500 - i));
        console::Delay(upTo(i / 1000 + 1));
    }
    console::ToneOff();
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

}  // namespace shell
