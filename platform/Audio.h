#pragma once
// Audio output: the selected sound source's samples go into the queue once per loop step
// (silence while a menu is open); SDL's audio thread drains it. UpdateAudio is also the system's only speed regulator: with
// more than AUDIO_THROTTLE bytes queued it pauses the emulation through the handler, and
// lifts the pause once the queue has drained.

#include "machine/Types.h"

namespace xPlatform
{
class eAudioRing;

constexpr dword AUDIO_THROTTLE = 16384;

// Moves one step's sound from the handler's sources into `ring` and updates the throttle
// flag, calling the handler's Pause when it changes. The caller holds the audio lock.
void QueueAudio(eAudioRing& ring, bool& throttled);

bool InitAudio();
void UpdateAudio();
void DoneAudio();
} // namespace xPlatform
