#pragma once
// Appending byte ranges in test fixtures. GCC 12 at -O3 warns of out-of-bounds copies that
// cannot happen both for a plain vector::insert of a range into a vector that started from a
// short initializer list and, on 32-bit targets, for growing first and copying into place;
// appending element by element says the same thing without either false alarm.

#include <algorithm>
#include <iterator>
#include <vector>

#include "base/Types.h"

namespace xTest
{
template<class Range> inline void AppendBytes(std::vector<byte>& out, const Range& more)
{
	std::copy(more.begin(), more.end(), std::back_inserter(out));
}
} // namespace xTest
