// The SDL sound device: 44100 Hz signed 16-bit stereo in requests of 529 pairs (12 ms),
// fed from the queue under SDL's audio lock. When SDL has no device to give, the machine
// runs silent and the wall clock stands in for the device; it also stands in while the
// device is closed because there has been nothing to play for a while (a pause), which
// spares the device's thread its wake-ups, and for good once the device's own clock has
// been found off (SDL's dummy driver), which the program says once on standard error.

#include <SDL.h>

#include <algorithm>
#include <cstdio>
#include <thread>

#include "base/Report.h"
#include "platform/Audio.h"
#include "platform/sdl/SdlAudio.h"

namespace xPlatform
{
namespace
{
using eClock = eAudioPacer::eClock;

// How long the main loop rests at most before it looks at its events again: while it waits
// for the device, and while the device is late for a request. While the machine is paused
// (nothing else needs it) it rests for paused_rest, which SetPausedRest lengthens when a
// button ends the rest.
constexpr std::chrono::milliseconds AWAKE{30}, LATE{10};
eAudioPacer::eSpan paused_rest = std::chrono::milliseconds(50);
// How long the device stays open with nothing to play.
constexpr std::chrono::seconds RELEASE_AFTER{1};

eAudioClock audio_clock = {eClock::now, [](eClock::time_point t) { std::this_thread::sleep_until(t); }};

eAudioOutput* output = nullptr;
bool device = false;	// open, its thread calling back
bool released = false;	// closed for want of sound, to be opened again with the next
eClock::time_point last_sound{};
bool said_by_clock = false;

// Holds SDL's audio lock, which SDL also holds around the callback; without a device
// there is no other thread.
class eAudioLock
{
public:
	eAudioLock()
	{
		if(device)
			SDL_LockAudio();
	}
	~eAudioLock()
	{
		if(device)
			SDL_UnlockAudio();
	}
	eAudioLock(const eAudioLock&) = delete;
	eAudioLock& operator=(const eAudioLock&) = delete;
};

void AudioCallback(void*, Uint8* stream, int len)
{
	// DoneAudio may have released the queue while this call waited for the lock.
	// Too little queued: SDL has filled the stream with silence; the bytes stay for later.
	if(output)
		output->Fill(stream, dword(len), audio_clock.now());
}

bool OpenDevice()
{
	SDL_AudioSpec want = {};
	want.freq = 44100;
	want.format = AUDIO_S16LSB;
	want.channels = 2;
	want.samples = AUDIO_REQUEST_SAMPLES;
	want.callback = AudioCallback;
	// Without an obtained format SDL converts to what the device takes; the callback's
	// request size tells the pacer what the device really asks for.
	if(SDL_OpenAudio(&want, nullptr) < 0)
		return false;
	SDL_PauseAudio(0);
	return true;
}

void NoSound()
{
	ReportError("no sound (%s): the machine runs silent at its own pace", SDL_GetError());
}

// The host clock takes the requests without a device, and in place of one whose clock is off.
void PlayByClock(eClock::time_point now)
{
	if(!device || output->ByClock())
		output->PlayByClock(now);
}

void SayByClock()
{
	if(said_by_clock || !output->ByClock())
		return;
	said_by_clock = true;
	// Standard error only: the status line is for what the user did.
	std::fprintf(stderr, "zorvexa: the sound device runs at %.1f %% of its rate: the machine keeps its pace by the host clock\n",
		100.0 * output->DeviceRate());
}
} // namespace

void SetAudioClock(const eAudioClock& clock)
{
	audio_clock = clock;
}

void SetPausedRest(eAudioPacer::eSpan most)
{
	paused_rest = most;
}

bool InitAudio()
{
	output = new eAudioOutput(AUDIO_REQUEST_SAMPLES * 4, audio_clock.now());
	last_sound = audio_clock.now();
	said_by_clock = false;
	device = SDL_InitSubSystem(SDL_INIT_AUDIO) == 0 && OpenDevice();
	if(!device)
		NoSound();
	return device;
}

bool PaceAudio()
{
	if(!output)
		return true;
	eAudioLock lock;
	const auto now = audio_clock.now();
	PlayByClock(now);
	output->Pace(now);
	SayByClock();
	return !output->Throttled();
}

void UpdateAudio()
{
	if(!output)
		return;
	bool sound = false;
	{
		eAudioLock lock;
		sound = output->Queue() != 0;
	}
	if(!sound)
		return;
	last_sound = audio_clock.now();
	if(released)
	{
		released = false;
		output->DeviceStarted();
		device = OpenDevice();
		if(!device)
			NoSound();
	}
}

void WaitForAudio()
{
	const auto now = audio_clock.now();
	auto wake = now + paused_rest;
	if(output)
	{
		eAudioLock lock;
		PlayByClock(now);
		// Held back by the device: the events wait for the frame, which reads the keys.
		// Otherwise the machine is paused by the user and only the events matter.
		if(output->Throttled())
		{
			wake = output->WakeAt(now);
			wake = wake == eAudioPacer::eTime::max() ? now + LATE : std::min(wake, now + AWAKE);
		}
	}
	const bool paused = output && !output->Throttled();
	if(device && paused && now - last_sound > RELEASE_AFTER)
	{
		SDL_CloseAudio();
		device = false;
		released = true;
	}
	// A long rest ends in time to release the device.
	const auto release_at = last_sound + RELEASE_AFTER + std::chrono::milliseconds(1);
	if(device && paused && wake > release_at)
		wake = release_at;
	if(wake > now)
		audio_clock.sleep_until(wake);
}

void DoneAudio()
{
	if(device)
		SDL_PauseAudio(1);
	released = false;
	{
		eAudioLock lock;
		delete output;
		output = nullptr;
	}
	device = false;
}
} // namespace xPlatform
