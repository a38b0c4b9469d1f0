#pragma once
// Appending byte ranges in test fixtures. A plain vector::insert of a range into a vector
// that started from a short initializer list makes GCC 12 at -O3 warn of an out-of-bounds
// copy that cannot happen; growing first and copying into place says the same thing
// without the false alarm.

#include <algorithm>
#include <vector>

#include "machine/Types.h"

namespace xTest
{
template<class Range> inline void AppendBytes(std::vector<byte>& out, const Range& more)
{
	const size_t at = out.size();
	out.resize(at + more.size());
	std::copy(more.begin(), more.end(), out.begin() + long(at));
}
} // namespace xTest
