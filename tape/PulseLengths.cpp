/*
 * Turns pulse lengths into byte indices by binary search over `sorted`. New lengths are appended
 * to `lengths` and only `sorted` shifts, so indices already handed out keep their meaning until
 * Clear.
 */
#include "tape/PulseLengths.h"

#include <cstring>

namespace xTape
{
int ePulseLengths::LowerBound(dword length) const
{
	int lo = 0, hi = count;
	while(lo < hi)
	{
		const int mid = (lo + hi) / 2;
		if(lengths[sorted[mid]] < length)
			lo = mid + 1;
		else
			hi = mid;
	}
	return lo;
}

byte ePulseLengths::Nearest(dword length, int pos) const
{
	// The candidates are the neighbours of the insertion point; lengths are distinct.
	if(pos == count)
		return sorted[pos - 1];
	if(pos == 0)
		return sorted[0];
	const byte below = sorted[pos - 1], above = sorted[pos];
	// Neither unsigned difference can wrap: Index has already returned exact matches, so `length`
	// lies strictly between the two.
	const dword to_below = length - lengths[below], to_above = lengths[above] - length;
	if(to_below != to_above)
		return to_below < to_above ? below : above;
	return below < above ? below : above;
}

byte ePulseLengths::Index(dword length)
{
	const int pos = LowerBound(length);
	if(pos < count && lengths[sorted[pos]] == length)
		return sorted[pos];
	if(count == MAX)
		return Nearest(length, pos);
	const byte index = byte(count);
	lengths[index] = length;
	// The ranges overlap, hence memmove; with count at most 255 here, the last byte moved still
	// fits.
	std::memmove(sorted + pos + 1, sorted + pos, size_t(count - pos));
	sorted[pos] = index;
	++count;
	return index;
}
} // namespace xTape
