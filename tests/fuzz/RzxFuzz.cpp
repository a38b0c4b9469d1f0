// Arbitrary bytes as an RZX recording. Parsing reads only the given bytes and a refusal
// always says why; an accepted recording written again parses back to the same frames, and
// is played for two frames on a machine, whose snapshot load may refuse it (with a reason)
// and whose replay may go out of step, but never reads past the recording.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "machine/Vazeze.h"
#include "snapshot/RzxFile.h"
#include "snapshot/RzxReplay.h"

namespace
{
bool SameFrames(const xSnapshot::eRzx& a, const xSnapshot::eRzx& b)
{
	if(a.frames.size() != b.frames.size() || a.snapshot != b.snapshot || a.snapshot_type != b.snapshot_type)
		return false;
	for(size_t f = 0; f < a.frames.size(); ++f)
	{
		const xSnapshot::eRzxFrame& x = a.frames[f];
		const xSnapshot::eRzxFrame& y = b.frames[f];
		if(x.fetches != y.fetches || x.reads != y.reads ||
			!std::equal(a.Values(x), a.Values(x) + x.reads, b.Values(y)))
			return false;
	}
	return true;
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
	static eVazeze* machine = new eVazeze;
	xSnapshot::eRzx rzx, again;
	eLoadError why;
	if(!xSnapshot::ParseRzx(data, size, &rzx, &why))
	{
		if(why.Empty())
			std::abort();
		return 0;
	}
	const std::vector<byte> image = xSnapshot::WriteRzx(rzx);
	if(!xSnapshot::ParseRzx(image.data(), image.size(), &again, &why) || !SameFrames(rzx, again))
		std::abort();
	if(!xSnapshot::PlayRzx(machine, data, size, &why))
	{
		if(why.Empty())
			std::abort();
		return 0;
	}
	machine->Update();
	machine->Update();
	return 0;
}
