#include "platform/Audio.h"

#include "options/MachineOptions.h"
#include "platform/AudioRing.h"
#include "platform/Handler.h"

namespace xPlatform
{
void QueueAudio(eAudioRing& ring, bool& throttled)
{
	eHandler* h = Handler();
	for(int i = h->SoundSourceCount() - 1; i >= 0; --i)
	{
		const dword len = h->AudioDataReady(i);
		if(len && i == OpSound() && !h->UiScreenData() && !h->FastTapeActive())
			ring.Append(h->AudioData(i), len);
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
