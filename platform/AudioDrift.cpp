/*
 * Weighs the bytes taken against a host-clock window.
 */
#include "platform/AudioDrift.h"

#include <cmath>

namespace xPlatform
{
void eAudioDrift::Took(dword n, eTime when)
{
	if(!started || when - last > GAP)
	{
		started = true;
		first = from = when;
		bytes = 0;
	}
	last = when;
	if(when - first < SETTLE)
	{
		from = when;
		return;
	}
	bytes += n;
	const double seconds = std::chrono::duration<double>(when - from).count();
	if(when - from < WINDOW || seconds <= 0)
		return;
	measured = double(bytes) / (seconds * rate);
	// With a rate of 176400, 705600 bytes are due in 4 s; 762048 taken measure 1.08, and off stays
	// set.
	off = off || std::abs(measured - 1.0) > TOLERANCE;
	from = when;
	bytes = 0;
}
} // namespace xPlatform
