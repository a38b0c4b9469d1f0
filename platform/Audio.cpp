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

void QueueAudio(eAudioRing& ring, bool& throttled)
{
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
	const bool over = ring.Queued() > AUDIO_THROTTLE;
	if(over != throttled)
	{
		throttled = over;
		h->Pause(over);
	}
}
} // namespace xPlatform
