#include "platform/Audio.h"

#include <cstdint>
#include <cstring>

#include "options/MachineOptions.h"
#include "platform/AudioRing.h"
#include "platform/Handler.h"

namespace xPlatform
{
namespace
{
// Appends the samples scaled by the "volume" option, linearly from silence ("mute") to the
// levels as rendered ("100%"). Each sample pair is one word, left in the low half; the
// scaled copy goes through a fixed buffer so that nothing is allocated per frame.
void AppendAtVolume(eAudioRing& ring, const void* data, dword len)
{
	const int volume = OpVolume();
	if(volume >= VOLUME_STEPS)
	{
		ring.Append(data, len);
		return;
	}
	static dword scaled[1024];
	const byte* src = static_cast<const byte*>(data);
	while(len >= 4)
	{
		const dword n = len / 4 < 1024 ? len / 4 : 1024;
		for(dword i = 0; i < n; ++i)
		{
			dword pair;
			std::memcpy(&pair, src + i * 4, 4);
			const int left = std::int16_t(pair & 0xFFFF) * volume / VOLUME_STEPS;
			const int right = std::int16_t(pair >> 16) * volume / VOLUME_STEPS;
			scaled[i] = dword(word(left)) | dword(word(right)) << 16;
		}
		ring.Append(scaled, n * 4);
		src += n * 4;
		len -= n * 4;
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
			if(h->MenuShown())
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
	const dword most = dword(pacer.MostQueued()) & ~3u;
	if(ring.Queued() > most)
		ring.Drop(ring.Queued() - most);
	return queued;
}

void eAudioOutput::Pace(eTime now)
{
	const bool over = !pacer.WantsFrame(ring.Queued(), now);
	if(over != throttled)
	{
		throttled = over;
		Handler()->Pause(over);
	}
}

bool eAudioOutput::Fill(void* stream, dword len, eTime now)
{
	pacer.Took(len, now);
	const bool whole = ring.Take(stream, len);
	underruns += !whole;
	return whole;
}

void eAudioOutput::PlayByClock(eTime now)
{
	// A main loop held up for this many periods (a long file operation) does not make up
	// for them with a burst of frames.
	constexpr int STALL_PERIODS = 4;
	const eAudioPacer::eSpan period = pacer.Period();
	if(now - pacer.LastRequest() > period * STALL_PERIODS)
	{
		pacer.Took(pacer.Request(), now);
		return;
	}
	for(eTime due = pacer.LastRequest() + period; due <= now; due += period)
	{
		pacer.Took(pacer.Request(), due);
		underruns += !ring.Drop(pacer.Request());
	}
}
} // namespace xPlatform
