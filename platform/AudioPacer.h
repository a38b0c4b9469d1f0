#pragma once
// eAudioPacer: when the machine may emulate its next frame, so that the sound device never
// waits for samples and a sample waits as little as possible in the queue. The machine's
// speed is the device's: nothing else paces it.
//
// The device takes one request of R bytes every P = R / 176400 s (44100 stereo pairs of 4
// bytes a second). A frame of the machine (71680 T-states) makes F = 903.168 pairs, about
// 3613 bytes, all at once. A frame emulated right after a request would wait a whole period
// before the next one takes it; so the pacer holds the machine back until a lead time s
// before the next request is due, and then asks for frames until the queue holds what that
// request takes:
//
//   needed(now) = R x (requests due by now + s, counted from the last one taken; at most
//                      as many as the lead time spans, so that a device that stops taking
//                      also stops the machine)
//   a frame is wanted while queued < needed(now)
//
// A sample then leaves the queue at most s + ceil(F / R) x P after it was made, and the
// device's own buffer adds P. The lead time is what the main loop may be late by without
// the device running dry.
//
// A wake-up set for the moment a frame is wanted comes slightly early when the device runs
// a little slower than its nominal rate (a request of 12 ms taken every 12.05 ms): the
// moment assumed the requests in between on time. So a frame is wanted from EARLY before
// its moment, and such a wake-up runs it instead of resting again for a few microseconds.
// A sample may then wait EARLY longer.
//
// The lead is as long as a latency of LATENCY_TARGET allows with all that, but never
// shorter than MIN_LEAD. With requests of 12 ms a frame spans two of them: 15 ms of lead,
// 52 ms in all: the loop may be 16 ms late, and a loaded machine has 8 ms for its
// scheduling delays below 60 ms.
//
//   eAudioPacer pacer;
//   pacer.Start(2116, now);              // the device's request size
//   pacer.Took(2116, when);              // the device took a request (any thread, locked)
//   if(pacer.WantsFrame(queued, now)) ...emulate one frame...
//   else sleep until pacer.WakeAt(queued, now)
//
// Not thread-safe by itself: the device side and the machine side run under one lock.

#include <chrono>

#include "base/Types.h"

namespace xPlatform
{
class eAudioPacer
{
public:
	using eClock = std::chrono::steady_clock;
	using eTime = eClock::time_point;
	using eSpan = std::chrono::nanoseconds;

	static constexpr dword BYTES_PER_SECOND = 44100 * 4;
	// One frame's sound: 71680 T-states at 3.5 MHz, 44100 pairs a second, 4 bytes a pair.
	static constexpr double FRAME_BYTES = 71680.0 / 3500000.0 * 44100.0 * 4.0;
	static constexpr eSpan LATENCY_TARGET = std::chrono::milliseconds(52);
	static constexpr eSpan MIN_LEAD = std::chrono::milliseconds(6);
	static constexpr eSpan EARLY = std::chrono::milliseconds(1);

	// A device that takes `request` bytes at a time, started at `now`.
	void Start(dword request, eTime now);
	// The device asked for `request` bytes at `when` (whether the queue held them or not).
	// A request of another size than before resizes the pacing.
	void Took(dword request, eTime when);

	bool WantsFrame(dword queued, eTime now) const { return queued < Needed(now + EARLY); }
	// The moment from `now` at which a frame will be wanted (EARLY before it at the
	// soonest), with the device taking its requests on time; eTime::max() when the device
	// is late for a request that must come first.
	eTime WakeAt(dword queued, eTime now) const;

	dword Request() const { return request; }
	eSpan Period() const { return period; }
	eSpan Lead() const { return lead; }
	eTime LastRequest() const { return last; }
	// The most the queue holds while the machine keeps pace: the requests the lead spans
	// and two frames.
	double MostQueued() const { return double(request) * most_requests + 2 * FRAME_BYTES; }
	// Longest a sample waits in the queue, and with the device's buffer.
	eSpan QueueLatency() const;
	eSpan Latency() const { return QueueLatency() + period; }

private:
	dword Needed(eTime now) const;
	void Size(dword bytes);

	dword request = 0;
	eSpan period{}, lead{};
	int most_requests = 1; // requests the lead time spans
	eTime last{};
};
} // namespace xPlatform
