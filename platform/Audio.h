#pragma once
// Audio output: the selected sound source's samples go into the queue once per loop step
// (silence while a menu is open) and the sound device drains it, one request at a time.
// The device is also the system's speed regulator: eAudioPacer says when it needs the next
// frame, and until then the throttle pauses the emulation through the handler. With no
// device at all the wall clock takes the requests instead, at the same rate, so the machine
// keeps its pace (48.83 frames a second) in silence. A device whose own clock is off by
// more than 1 % (eAudioDrift) gives up the pace to the host clock in the same way, and its
// sound is fitted to it: what it asks beyond the queue repeats the last sample, and what
// it leaves beyond the lead's requests and a frame is dropped, oldest first.
//
// The main loop's side, once per step (platform/sdl/SdlAudio.h):
//   PaceAudio();      // throttle: pause the machine unless the device needs a frame now
//   ...OnLoop...      // a frame unless paused
//   UpdateAudio();    // queue what the frame made
//   WaitForAudio();   // when no frame ran: rest until the device needs one (or a short
//                     // while, so that events are answered)

#include "base/Types.h"
#include "platform/AudioDrift.h"
#include "platform/AudioPacer.h"
#include "platform/AudioRing.h"

namespace xPlatform
{
// Moves one step's sound from the handler's sources into `ring`; returns the bytes queued.
dword QueueAudio(eAudioRing& ring);

// eAudioOutput: the queue, its pacer and the throttle, apart from SDL. The machine side
// (Pace, Queue, WakeAt) and the device side (Fill) run under one lock; without a device,
// or with one that runs by a clock of its own (ByClock), the main thread calls PlayByClock,
// which takes the requests the wall clock makes due.
class eAudioOutput
{
public:
	using eTime = eAudioPacer::eTime;

	eAudioOutput(dword request, eTime now) : drift(eAudioPacer::BYTES_PER_SECOND) { pacer.Start(request, now); }

	// Pauses the machine (handler's Pause) unless the device needs a frame now, and lifts
	// the pause once it does.
	void Pace(eTime now);
	// This step's sound; returns the bytes queued. Beyond what the device will take by
	// the time the newest sample plays, the oldest bytes are dropped: a step that made much
	// more than a frame (a tape loaded in one go) would hold the machine back for as long.
	dword Queue();
	// When Pace will let the machine go again if nothing else happens.
	eTime WakeAt(eTime now) const;
	bool Throttled() const { return throttled; }

	// One device request of `len` bytes at `now`: false when the queue held fewer (the
	// request plays silence, the bytes stay for the next one; by the clock, the last
	// sample is repeated instead).
	bool Fill(void* stream, dword len, eTime now);
	// Without a device, or by the clock: the requests due by `now` take their bytes from the
	// queue (from the clock's own count, with a device). After a long stall the clock
	// starts again from `now` rather than catching up.
	void PlayByClock(eTime now);
	// The device (opened again) starts anew for the drift's measure.
	void DeviceStarted() { drift.Restart(); }
	// Paced by the host clock since the device was found off; how far off it was.
	bool ByClock() const { return by_clock; }
	double DeviceRate() const { return drift.Measured(); }

	dword Underruns() const { return underruns; }
	const eAudioPacer& Pacer() const { return pacer; }
	const eAudioRing& Ring() const { return ring; }

private:
	// The first Pace after the drift judged the device off hands the pace to the clock.
	void StartClock(eTime now);
	// What the clock's requests have yet to take, by the clock; the queue, by the device.
	dword Level() const { return by_clock ? clock_queued : ring.Queued(); }
	const eAudioPacer& Pacing() const { return by_clock ? clock : pacer; }

	eAudioRing ring;
	eAudioPacer pacer; // the device's requests
	eAudioPacer clock; // the host clock's, by the clock
	eAudioDrift drift;
	bool throttled = false, by_clock = false;
	dword clock_queued = 0;
	byte last_pair[4] = {};
	dword underruns = 0;
};

// The device request asked for: 529 stereo pairs, 12 ms. Short requests leave the main loop
// the most room to be late within the latency the pacer aims at (see eAudioPacer).
constexpr dword AUDIO_REQUEST_SAMPLES = 529;
} // namespace xPlatform
