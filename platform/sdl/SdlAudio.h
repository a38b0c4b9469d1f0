#pragma once
// The SDL sound device, fed from the handler's selected source through the audio output of
// platform/Audio.h:
//   InitAudio();  ... each loop step: PaceAudio(); frame; UpdateAudio(); or WaitForAudio() ...  DoneAudio();

#include "platform/AudioPacer.h"

namespace xPlatform
{
// The clock the audio side reads and rests by: the host's steady clock, unless a test gives
// one of its own (before InitAudio; the device's thread reads it too).
struct eAudioClock
{
	eAudioPacer::eTime (*now)();
	void (*sleep_until)(eAudioPacer::eTime);
};
void SetAudioClock(const eAudioClock& clock);
// How long the loop rests at most while the machine is paused (a menu standing still): 50 ms
// unless the clock's sleep_until also ends at a button, when the program rests longer and
// wakes only for what is due (the status line's next change, the device's release).
void SetPausedRest(eAudioPacer::eSpan most);

// Opens the sound device; false (after one line on standard error) when there is none, and
// the machine then runs silent, paced by the wall clock. A device with nothing to play
// for a while (the machine paused, a fast tape load) is closed, the clock standing in for
// it, and opened again with the next sound.
bool InitAudio();
// The throttle (eAudioOutput::Pace); true when the machine may run a frame now.
bool PaceAudio();
void UpdateAudio();
void WaitForAudio();
void DoneAudio();
} // namespace xPlatform
