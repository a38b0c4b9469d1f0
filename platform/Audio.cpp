#include "platform/Audio.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

#include "options/MachineOptions.h"
#include "platform/AudioRing.h"
#include "platform/Handler.h"

namespace xPlatform
{
namespace
{
// x * volume / VOLUME_STEPS, rounded toward zero as integer division does, in single
// floats, which vectorise where 32-bit integer division does not. It is exact: the product
// (at most 2^19) is exact, and multiplying by 0.1f, a little above a tenth, lands within
// 0.003 of the true quotient on the side away from zero, where a whole quotient comes out
// whole and any other stays at least 0.1 from a whole number.
static_assert(VOLUME_STEPS == 10, "the volume scale multiplies by a tenth");
inline std::int16_t AtVolume(std::int16_t x, float volume)
{
	return std::int16_t(float(x) * volume * 0.1f);
}

// Whether all `n` halves are 0, which any volume leaves as they are.
bool Silence(const std::int16_t* halves, dword n)
{
	std::int16_t any = 0;
	for(dword i = 0; i < n; ++i)
		any |= halves[i];
	return !any;
}

// Appends the samples scaled by the "volume" option, linearly from silence ("mute") to the
// levels as rendered ("100%"). Left and right are scaled alike, so the words are scaled as
// the 16-bit halves they are made of, in a loop the compiler vectorises; the scaled copy
// goes through a fixed buffer so that nothing is allocated per frame.
void AppendAtVolume(eAudioRing& ring, const void* data, dword len)
{
	const int volume = OpVolume();
	if(volume >= VOLUME_STEPS)
	{
		ring.Append(data, len);
		return;
	}
	const float level = float(volume);
	constexpr dword CHUNK = 4096; // bytes
	static std::int16_t scaled[CHUNK / 2];
	const byte* src = static_cast<const byte*>(data);
	len &= ~3u;
	while(len)
	{
		const dword n = len < CHUNK ? len : CHUNK;
		std::memcpy(scaled, src, n);
		if(!Silence(scaled, n / 2))
		{
			for(dword i = 0; i < n / 2; ++i)
				scaled[i] = AtVolume(scaled[i], level);
		}
		ring.Append(scaled, n);
		src += n;
		len -= n;
	}
}
} // namespace

dword QueueAudio(eAudioRing& ring)
{
	const dword before = ring.Queued();
	eHandler* h = Handler();
	for(int i = h->SoundSourceCount() - 1; i >= 0; --i)
	{
		const dword len = h->AudioDataReady(i);
		if(len && i == OpSound() && !h->FastTapeActive())
		{
			// With a menu or the on-screen keyboard open the machine is silent but keeps
			// its pace: unthrottled, a key typed through the keyboard would repeat at once.
			// Fast-forward keeps it too, a frame of silence for the step's frames.
			if(h->MenuShown() || h->Speed() > 1)
				ring.AppendSilence(len);
			else
				AppendAtVolume(ring, h->AudioData(i), len);
		}
		h->AudioDataUse(i, len);
	}
	return ring.Queued() - before;
}

dword eAudioOutput::Queue()
{
	const dword queued = QueueAudio(ring);
	// By the clock a device slower than it would let the queue grow without end: what is
	// beyond the lead the pacing keeps is dropped, oldest first. The clock's count is held
	// to what the device's queue would hold: the clock does not wait for what was dropped.
	const double most = by_clock ? clock.MostQueued() - eAudioPacer::FRAME_BYTES : pacer.MostQueued();
	const dword kept = dword(most) & ~3u;
	if(ring.Queued() > kept)
		ring.Drop(ring.Queued() - kept);
	if(by_clock)
		clock_queued = std::min(clock_queued + queued, dword(clock.MostQueued()) & ~3u);
	return queued;
}

void eAudioOutput::StartClock(eTime now)
{
	by_clock = true;
	clock.Start(pacer.Request(), now);
	clock_queued = ring.Queued();
}

void eAudioOutput::Pace(eTime now)
{
	if(drift.Off() && !by_clock)
		StartClock(now);
	const bool over = !Pacing().WantsFrame(Level(), now);
	if(over != throttled)
	{
		throttled = over;
		Handler()->Pause(over);
	}
}

eAudioOutput::eTime eAudioOutput::WakeAt(eTime now) const
{
	return Pacing().WakeAt(Level(), now);
}

bool eAudioOutput::Fill(void* stream, dword len, eTime now)
{
	pacer.Took(len, now);
	drift.Took(len, now);
	if(!by_clock)
	{
		const bool whole = ring.Take(stream, len);
		underruns += !whole;
		return whole;
	}
	// Fitted to the clock: what the queue holds, then its last sample again.
	byte* out = static_cast<byte*>(stream);
	const dword got = ring.TakeUpTo(out, len & ~3u);
	if(got >= 4)
		std::memcpy(last_pair, out + got - 4, 4);
	for(dword i = got; i + 4 <= len; i += 4)
		std::memcpy(out + i, last_pair, 4);
	underruns += got < len;
	return got == len;
}

void eAudioOutput::PlayByClock(eTime now)
{
	// A main loop held up for this many periods (a long file operation) does not make up
	// for them with a burst of frames.
	constexpr int STALL_PERIODS = 4;
	eAudioPacer& p = by_clock ? clock : pacer;
	const eAudioPacer::eSpan period = p.Period();
	if(now - p.LastRequest() > period * STALL_PERIODS)
	{
		p.Took(p.Request(), now);
		return;
	}
	for(eTime due = p.LastRequest() + period; due <= now; due += period)
	{
		p.Took(p.Request(), due);
		if(by_clock)
			clock_queued -= std::min(clock_queued, p.Request());
		else
			underruns += !ring.Drop(p.Request());
	}
}
} // namespace xPlatform
