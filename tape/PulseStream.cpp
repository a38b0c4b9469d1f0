#include "tape/PulseStream.h"

#include <algorithm>
#include <cstring>

namespace xTape
{
namespace
{
constexpr size_t RoundUp(size_t n)
{
	return (n + ePulseStream::GROWTH - 1) / ePulseStream::GROWTH * ePulseStream::GROWTH;
}
} // namespace

eDataBlock eDataBlock::Standard(byte first, dword pause_ms)
{
	return {2168, 667, 735, 855, 1710, first < 4 ? 8064 : 3220, pause_ms, 8};
}

void ePulseStream::Clear()
{
	std::vector<byte>().swap(pulses);
	std::vector<dword>().swap(blocks);
	lengths.Clear();
	group_open = false;
}

int ePulseStream::BlockAt(size_t pos) const
{
	const auto after = std::upper_bound(blocks.begin(), blocks.end(), pos, [](size_t p, dword start) { return p < start; });
	return after == blocks.begin() ? 0 : int(after - blocks.begin()) - 1;
}

bool ePulseStream::Reserve(size_t count)
{
	const size_t size = pulses.size();
	if(count > MAX_PULSES - size)
		return false;
	if(size + count > pulses.capacity())
		pulses.reserve(std::max(RoundUp(size + count), std::min(RoundUp(2 * pulses.capacity()), RoundUp(MAX_PULSES))));
	return true;
}

bool ePulseStream::AddRun(dword length, size_t count)
{
	if(!Reserve(count))
		return false;
	if(count)
		pulses.insert(pulses.end(), count, lengths.Index(length));
	return true;
}

bool ePulseStream::AppendDataBlock(const eDataBlock& block, const byte* data, size_t count)
{
	const int last_bits = std::min(block.last_bits, 8);
	const size_t bits = count ? (count - 1) * 8 + size_t(std::max(last_bits, 0)) : 0;
	const size_t lead = block.pilot_count == eDataBlock::NO_PILOT ? 0 : size_t(block.pilot_count) + 2;
	if(!Reserve(lead + 2 * bits + (block.pause_ms ? 1 : 0)))
		return false;
	if(block.pilot_count != eDataBlock::NO_PILOT)
	{
		if(block.pilot_count)
			pulses.insert(pulses.end(), size_t(block.pilot_count), lengths.Index(block.pilot));
		Put(block.sync1);
		Put(block.sync2);
	}
	// The bit lengths enter the table when they are first used, in pulse order.
	int entry[2] = {-1, -1};
	for(size_t i = 0; i < bits; ++i)
	{
		const int bit = (data[i / 8] >> (7 - i % 8)) & 1;
		if(entry[bit] < 0)
			entry[bit] = lengths.Index(bit ? block.one : block.zero);
		pulses.push_back(byte(entry[bit]));
		pulses.push_back(byte(entry[bit]));
	}
	if(block.pause_ms)
		Put(block.pause_ms * TACTS_PER_MS);
	return true;
}

bool ePulseStream::Repeat(size_t from, size_t times)
{
	const size_t size = pulses.size(), length = size - from;
	if(!length || !times)
		return true;
	if(times > (MAX_PULSES - size) / length || !Reserve(length * times))
		return false;
	pulses.resize(size + length * times);
	for(size_t r = 0; r < times; ++r)
		std::memcpy(pulses.data() + size + r * length, pulses.data() + from, length);
	return true;
}
} // namespace xTape
