// The SDL audio device: 44100 Hz signed 16-bit stereo, 4096-sample requests, fed from the
// queue under SDL's audio lock.

#include <SDL.h>

#include "platform/Audio.h"
#include "platform/AudioRing.h"

namespace xPlatform
{
namespace
{
eAudioRing* ring = nullptr;
bool throttled = false;

void AudioCallback(void*, Uint8* stream, int len)
{
	// Too little queued: SDL has filled the stream with silence; keep the bytes for later.
	ring->Take(stream, dword(len));
}
} // namespace

bool InitAudio()
{
	SDL_AudioSpec want = {};
	want.freq = 44100;
	want.format = AUDIO_S16LSB;
	want.channels = 2;
	want.samples = 4096;
	want.callback = AudioCallback;
	if(SDL_OpenAudio(&want, nullptr) < 0)
		return false;
	ring = new eAudioRing;
	SDL_PauseAudio(0);
	return true;
}

void UpdateAudio()
{
	if(!ring)
		return;
	SDL_LockAudio();
	QueueAudio(*ring, throttled);
	SDL_UnlockAudio();
}

void DoneAudio()
{
	SDL_PauseAudio(1);
	SDL_LockAudio();
	delete ring;
	ring = nullptr;
	SDL_UnlockAudio();
}
} // namespace xPlatform
