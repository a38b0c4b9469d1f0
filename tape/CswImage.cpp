#include "tape/CswImage.h"

#include "tape/ImageReader.h"

namespace xTape
{
namespace
{
constexpr size_t HEADER_SIZE = 32;
constexpr size_t RATE_AT = 25, COMPRESSION_AT = 27, FLAGS_AT = 28;
constexpr dword RUN_LENGTH = 1;
constexpr dword CLOCK = 3500000;
// The longest pulse kept: one T-state short of the stop marker, so that a recording can
// never stop the tape by itself (about 20 minutes).
constexpr dword LONGEST = ePulseStream::STOP_MARKER - 1;

dword Samples(dword samples, dword tacts_per_sample)
{
	const std::uint64_t tacts = std::uint64_t(samples) * tacts_per_sample;
	return tacts > LONGEST ? LONGEST : dword(tacts);
}

// Counts the pulses of the run-length data, so that the stream is sized once and checked
// against its bound before anything is added.
size_t CountPulses(const eImageReader& image)
{
	size_t count = 0;
	for(size_t pos = HEADER_SIZE; pos < image.Size(); ++count)
	{
		if(image.Get(pos, 1))
			pos += 1;
		else if(image.Has(pos + 1, 4))
			pos += 5;
		else
			break;
	}
	return count;
}
} // namespace

bool ParseCsw(ePulseStream& tape, const void* data, size_t size, eLoadError* why)
{
	const eImageReader image(data, size);
	tape.AddBlock();
	if(!image.Has(0, HEADER_SIZE))
		return Fail(why, "header needs %zu bytes, the file has %zu", HEADER_SIZE, size);
	if(image.Get(COMPRESSION_AT, 1) != RUN_LENGTH)
		return Fail(why, "compression type %u is not run-length (1)", image.Get(COMPRESSION_AT, 1));
	const dword rate = image.Get(RATE_AT, 2);
	const dword per_sample = rate ? CLOCK / rate : 0;
	if(!per_sample)
		return Fail(why, "sample rate %u Hz is out of range", rate);
	const bool starts_high = image.Get(FLAGS_AT, 1) & 1;
	// The level is high when playback starts: a recording that starts low drops it at once.
	if(!tape.Reserve(CountPulses(image) + (starts_high ? 1 : 2)))
		return Fail(why, "more than %zu pulses", ePulseStream::MAX_PULSES);
	if(!starts_high)
		tape.Put(1);
	for(size_t pos = HEADER_SIZE; pos < size;)
	{
		if(const dword run = image.Get(pos, 1))
		{
			tape.Put(run * per_sample);
			pos += 1;
		}
		else if(image.Has(pos + 1, 4))
		{
			tape.Put(Samples(image.Get(pos + 1, 4), per_sample));
			pos += 5;
		}
		else
			break; // a long run whose count is cut off is dropped
	}
	tape.Put(ePulseStream::CLOSING_PULSE);
	return true;
}
} // namespace xTape
