#pragma once
// ePulseLengths: the table of at most 256 distinct pulse lengths (T-states) that a tape's
// one-byte pulse entries index. Index() returns the entry of a length, appending it while
// there is room; once all 256 are used it returns the entry nearest to the length
// (smallest absolute difference, the lower index on a tie), so a tape with too many
// distinct lengths still plays, slightly approximated. STOP_MARKER is stored like any
// other length and marks a point where playback stops.
//
// A copy of the used entries sorted by length makes each lookup a binary search, so
// parsing a recording with hundreds of thousands of pulses stays linear.

#include "base/Types.h"

namespace xTape
{
class ePulseLengths
{
public:
	static constexpr int MAX = 256;
	static constexpr dword STOP_MARKER = 0xFFFFFFFF;

	void Clear() { count = 0; }
	byte Index(dword length);
	dword Length(byte index) const { return lengths[index]; }
	int Count() const { return count; }

private:
	// Position in `sorted` of the first entry not shorter than `length`.
	int LowerBound(dword length) const;
	byte Nearest(dword length, int pos) const;

	dword lengths[MAX] = {};
	byte sorted[MAX] = {}; // indices into lengths, by increasing length
	int count = 0;
};
} // namespace xTape
