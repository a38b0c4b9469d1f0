#include "platform/AudioPacer.h"

#include <algorithm>
#include <cmath>

namespace xPlatform
{
namespace
{
// Requests a frame's sound can span beyond the one it starts in.
int FrameSpan(dword request)
{
	return int(std::ceil(eAudioPacer::FRAME_BYTES / double(request)));
}
} // namespace

void eAudioPacer::Size(dword bytes)
{
	request = std::max<dword>(bytes, 4);
	period = eSpan(std::int64_t(request) * 1000000000 / BYTES_PER_SECOND);
	lead = std::max(MIN_LEAD, LATENCY_TARGET - EARLY - period * (1 + FrameSpan(request)));
	most_requests = std::max(1, int((lead + period - eSpan(1)) / period));
}

void eAudioPacer::Start(dword bytes, eTime now)
{
	Size(bytes);
	last = now;
}

void eAudioPacer::Took(dword bytes, eTime when)
{
	if(bytes != request)
		Size(bytes);
	last = when;
}

dword eAudioPacer::Needed(eTime now) const
{
	const eSpan ahead = now + lead - last;
	if(ahead < period)
		return 0;
	return request * dword(std::min<std::int64_t>(most_requests, ahead / period));
}

eAudioPacer::eTime eAudioPacer::WakeAt(dword queued, eTime now) const
{
	// Needed rises by one request at last + k P - s. Beyond the requests the lead spans,
	// the moment assumes that the device takes the ones in between on time; once it is
	// late for them, only its next request can change anything.
	const std::int64_t k = std::int64_t(queued / request) + 1;
	const eTime at = last + period * k - lead;
	if(k <= most_requests)
		return std::max(now, at);
	return at > now ? at : eTime::max();
}

eAudioPacer::eSpan eAudioPacer::QueueLatency() const
{
	return lead + EARLY + period * FrameSpan(request);
}
} // namespace xPlatform
