/*
 * Plays the image once through a pulse source of its own, with no clock or sound, and adds up the
 * pulse lengths. The sum at a record's first mark becomes its start, the final sum the total.
 * Permille then needs only these stored numbers.
 */
#include "tape/TapeTimes.h"

#include <algorithm>

#include "tape/PulseSource.h"
#include "tape/PulseStream.h"
#include "tape/TapeImage.h"

namespace xTape
{
namespace
{
constexpr size_t CHUNK = 65536;
constexpr std::uint64_t UNSEEN = ~std::uint64_t(0);
} // namespace

eTapeTimes eTapeTimes::Measure(const eTapeImage& image)
{
	eTapeTimes times;
	times.starts.assign(size_t(image.RecordCount()), UNSEEN);
	if(!image.HasPulses())
		return times;
	ePulseSource source(image, 0);
	ePulseStream stream;
	std::uint64_t t = 0;
	// The limit is tested between chunks only, so t can pass MAX_TACTS; the clamps below cut it
	// back.
	while(!source.Done() && t < MAX_TACTS)
	{
		source.Fill(stream, stream.Size() + CHUNK);
		const std::vector<ePulseStream::eMark>& marks = stream.Marks();
		size_t next_mark = 0;
		for(size_t i = 0; i < stream.Size(); ++i)
		{
			for(; next_mark < marks.size() && marks[next_mark].at <= i; ++next_mark)
			{
				const int record = marks[next_mark].record;
				// A loop or jump can enter a record again; only the first entry counts.
				if(record >= 0 && size_t(record) < times.starts.size() && times.starts[size_t(record)] == UNSEEN)
					times.starts[size_t(record)] = t;
			}
			const dword length = stream.PulseAt(i);
			if(length != ePulseStream::STOP_MARKER)
				t += length;
		}
		stream.Drop(stream.Size());
	}
	times.total = std::min(t, MAX_TACTS);
	// A block that never plays (jumped over) starts where the one before it does.
	std::uint64_t before = 0;
	// Starts of 0, UNSEEN, 500 become 0, 0, 500.
	for(std::uint64_t& start : times.starts)
		before = start = start == UNSEEN ? before : std::min(start, times.total);
	return times;
}

int eTapeTimes::Permille(int record, std::uint64_t played) const
{
	if(!total)
		return 0;
	// With a total of 1000, start 800 and played 300 are held to 1000, so the result stays within
	// 1000.
	const std::uint64_t at = std::min(Start(record) + played, total);
	return int(at * 1000 / total);
}
} // namespace xTape
