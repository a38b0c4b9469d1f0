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

namespace
{
// The first mark behind `pos`.
template<class Marks> auto After(const Marks& marks, size_t pos)
{
	return std::upper_bound(marks.begin(), marks.end(), pos, [](size_t p, const auto& m) { return p < m.at; });
}
} // namespace

void ePulseStream::Mark(size_t at, int record)
{
	if(!marks.empty() && marks.back().record == record)
		return;
	// A later mark at the same place wins: blocks without pulses share it with the next.
	if(!marks.empty() && marks.back().at == at)
		marks.back().record = record;
	else
		marks.push_back({dword(at), record});
}

int ePulseStream::RecordAt(size_t pos) const
{
	const auto after = After(marks, pos);
	return after == marks.begin() ? 0 : std::max((after - 1)->record, 0);
}

int ePulseStream::ChangesAfter(size_t pos, int most, size_t* first) const
{
	const auto after = After(marks, pos);
	*first = after == marks.end() ? pulses.size() : after->at;
	return int(std::min<std::ptrdiff_t>(marks.end() - after, most));
}

void ePulseStream::Drop(size_t count)
{
	count = std::min(count, pulses.size());
	pulses.erase(pulses.begin(), pulses.begin() + long(count));
	// Keep the last mark at or before the new front: it names the block being played.
	const auto after = After(marks, count);
	if(after != marks.begin())
		marks.erase(marks.begin(), after - 1);
	for(eMark& m : marks)
		m.at = m.at > count ? dword(m.at - count) : 0;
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
