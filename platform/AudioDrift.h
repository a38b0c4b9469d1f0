#pragma once
// eAudioDrift: whether the sound device takes its samples at the rate it was opened with,
// judged by the host clock. The device sets the machine's pace, so a device whose clock is
// off (SDL's dummy driver sleeps whole milliseconds and runs some 8 % fast) would run the
// machine as far off. Every request the device makes is counted; once a window of WINDOW
// has passed since the first request counted, the bytes taken against the bytes the rate
// asks for in that time say how far off the device is. More than TOLERANCE either way and
// the device is judged off for good; otherwise the next window begins.
//
// The first SETTLE after the device starts are not counted (a device may fill its own
// buffer in a burst), and a pause between requests longer than GAP (the device closed,
// its thread held up) starts the window again.
//
//   eAudioDrift drift;
//   drift.Took(bytes, when);   // each request, under the lock the device side holds
//   if(drift.Off()) ...pace by the host clock instead...
//
// Not thread-safe by itself.

#include <chrono>
#include <cstdint>

#include "base/Types.h"

namespace xPlatform
{
class eAudioDrift
{
public:
	using eTime = std::chrono::steady_clock::time_point;
	using eSpan = std::chrono::nanoseconds;

	static constexpr eSpan WINDOW = std::chrono::seconds(4);
	static constexpr eSpan SETTLE = std::chrono::seconds(1);
	static constexpr eSpan GAP = std::chrono::milliseconds(200);
	static constexpr double TOLERANCE = 0.01;

	explicit eAudioDrift(dword bytes_per_second) : rate(bytes_per_second) {}

	// The device took `bytes` at `when`.
	void Took(dword bytes, eTime when);
	// The device starts anew (opened again): the next request begins the settling time.
	void Restart() { started = false; }

	bool Off() const { return off; }
	// The device's rate against the nominal one over the last whole window; 0 before one.
	double Measured() const { return measured; }

private:
	dword rate;
	bool started = false, off = false;
	eTime first{}, from{}, last{};
	std::uint64_t bytes = 0; // taken since `from`, the request at `from` not counted
	double measured = 0;
};
} // namespace xPlatform
