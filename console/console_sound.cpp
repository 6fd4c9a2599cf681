// The speaker operations of the screen output.
#include "console/console.h"
#include "pc/speaker.h"

namespace console {

void Tone(uint32_t hz) {
    if (hz <= 18) return;
    pc::SpeakerTone(hz);
}

void ToneOff() {
    pc::SpeakerOff();
}

void Delay(uint32_t ms) {
    pc::DelayMs(ms);
}

bool ToneHeard() {
    return !pc::SpeakerSilent();
}

}  // namespace console
