#include "tape/PulseStream.h"

#include <algorithm>
#include <cstring>

namespace xTape
{
void ePulseStream::Clear()
{
	pulses.clear();
	marks.clear();
	lengths.Clear();
	ForgetRecent();
}

void ePulseStream::Mark(size_t at, size_t block)
{
	// A later mark at the same place wins: blocks without pulses share it with the next.
	if(!marks.empty() && marks.back().at == at)
		marks.back().block = block;
	else
		marks.push_back({at, block});
}

size_t ePulseStream::BlockAt(size_t pos) const
{
	const auto after = std::upper_bound(marks.begin(), marks.end(), pos, [](size_t p, const eMark& m) { return p < m.at; });
	return after == marks.begin() ? 0 : (after - 1)->block;
}

void ePulseStream::Drop(size_t count)
{
	count = std::min(count, pulses.size());
	pulses.erase(pulses.begin(), pulses.begin() + long(count));
	// Keep the last mark at or before the new front: it names the block being played.
	const auto after = std::upper_bound(marks.begin(), marks.end(), count, [](size_t p, const eMark& m) { return p < m.at; });
	if(after != marks.begin())
		marks.erase(marks.begin(), after - 1);
	for(eMark& m : marks)
		m.at = m.at > count ? m.at - count : 0;
	if(lengths.Count() == ePulseLengths::MAX)
		RebuildLengths();
}

void ePulseStream::RebuildLengths()
{
	const ePulseLengths old = lengths;
	lengths.Clear();
	ForgetRecent();
	int map[ePulseLengths::MAX];
	std::fill(std::begin(map), std::end(map), -1);
	for(byte& p : pulses)
	{
		if(map[p] < 0)
			map[p] = lengths.Index(old.Length(p));
		p = byte(map[p]);
	}
}
} // namespace xTape
