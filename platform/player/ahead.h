// Playing the speaker on the sound server, written well ahead of the time (ahead.cpp).
#pragma once

#include "pc/speaker_channel.h"

namespace player {

// Plays the speaker from the reader's next change on, until it has been silent long enough;
// false when the stream or the server failed. The reader ends after the last change played.
bool PlayAhead(pc::SpeakerState& speaker, pc::SpeakerReader& reader);

}  // namespace player
