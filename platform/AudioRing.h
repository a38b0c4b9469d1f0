#pragma once
// eAudioRing: the 64 KiB byte queue between the main loop, which appends one frame of
// samples at a time, and the sound device, which takes whole requests. It is a linear
// buffer that is compacted rather than wrapped: once the read position has passed the
// middle, the queued bytes move back to the start. A request larger than what is queued
// takes nothing (the period plays silence and the bytes stay for later).
// Not thread-safe by itself: both sides run under the platform's audio lock.

#include "base/Types.h"

namespace xPlatform
{
class eAudioRing
{
public:
	static constexpr dword SIZE = 65536;
	static constexpr dword COMPACT_AT = 32768;

	dword Queued() const { return write - read; }
	// Appends up to `len` bytes; what would not fit behind the write position is dropped.
	// Returns the bytes appended.
	dword Append(const void* src, dword len);
	// Appends `len` bytes of silence, as Append does.
	dword AppendSilence(dword len);
	// Fills `dst` with exactly `len` bytes when that many are queued; otherwise takes nothing.
	bool Take(void* dst, dword len);
	// Takes what is queued up to `len` bytes; returns how many.
	dword TakeUpTo(void* dst, dword len);
	// Takes `len` bytes as Take does, without copying them anywhere.
	bool Drop(dword len) { return Take(nullptr, len); }

private:
	byte data[SIZE];
	dword read = 0;
	dword write = 0;
};
} // namespace xPlatform
