#pragma once
// eTapeTimes: how long a tape plays, and when each of its blocks (records) starts, played
// from its start on a 128K machine, measured once from its pulses when the tape is inserted.
// The recorder shows its progress by time played against these: a long block moves the
// progress on as it plays, however few bytes of the file it holds.
//
//   const eTapeTimes times = eTapeTimes::Measure(image);
//   permille = (times.Start(block) + played) * 1000 / times.Total();
//
// A tape that would play on for hours (a loop) is measured up to MAX_TACTS.

#include <cstddef>
#include <cstdint>
#include <vector>

namespace xTape
{
class eTapeImage;

class eTapeTimes
{
public:
	static constexpr std::uint64_t MAX_TACTS = std::uint64_t(3500000) * 3600; // an hour

	static eTapeTimes Measure(const eTapeImage& image);

	std::uint64_t Total() const { return total; }
	// T-states from the tape's start to block `record`.
	std::uint64_t Start(int record) const
	{
		return record >= 0 && size_t(record) < starts.size() ? starts[size_t(record)] : 0;
	}
	// How far into the tape `played` T-states after the start of block `record` lie, 0-1000.
	int Permille(int record, std::uint64_t played) const;

private:
	std::vector<std::uint64_t> starts; // by record
	std::uint64_t total = 0;
};
} // namespace xTape
