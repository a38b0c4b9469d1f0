#pragma once
// The body of the tape fuzz targets. ParseAndCheck parses the bytes and checks the image the
// parser built: the fields of every block lie inside the bytes kept, the records point at
// blocks in order and each names itself. Play then puts the same bytes into the recorder
// and plays a few blocks for a moment and the tape from its start for a while: the pulses
// are made as the tape plays, so this runs the pulse source over the blocks as well.
//
// The parsers are fuzzed by ParseAndCheck alone (TapFuzz.cpp and its kin), which is fast;
// playing costs about a hundred times more per input (each start readies at least 16 Ki
// pulses), so it has a target of its own (TapePlayFuzz.cpp).

#include <cstdint>
#include <cstdlib>

#include "base/LoadError.h"
#include "tape/Tape.h"
#include "tape/TapeImage.h"

namespace xFuzz
{
using eParser = bool (*)(xTape::eTapeImage&, const void*, size_t, eLoadError*);

inline void Check(bool condition)
{
	if(!condition)
		std::abort();
}

// The number of records of the tape; -1 when the parser refused the bytes (always with a
// reason).
inline int ParseAndCheck(eParser parser, const std::uint8_t* data, size_t size)
{
	xTape::eTapeImage image;
	eLoadError why;
	const bool ok = parser(image, data, size, &why);
	Check(ok == why.Empty());
	if(!ok)
		return -1;
	Check(image.BlockCount() <= xTape::eTapeImage::MAX_BLOCKS);
	for(size_t b = 0; b < image.BlockCount(); ++b)
	{
		const xTape::eTapeBlock& block = image.Block(b);
		const size_t kept = block.inflated ? image.InflatedSize() : image.FileSize();
		Check(block.at <= kept && block.size <= kept - block.at);
	}
	for(int r = 0; r < image.RecordCount(); ++r)
	{
		Check(image.RecordBlock(r) < image.BlockCount());
		Check(r == 0 || image.RecordBlock(r - 1) < image.RecordBlock(r));
		Check(image.RecordOf(image.RecordBlock(r)) == r);
		Check(r > 0 || image.RecordBlock(0) == 0 || image.RecordOf(0) == -1);
		image.RecordName(r);
	}
	return image.RecordCount();
}

// Plays a tape the parser accepted with `records` records; `type` is the recorder's name of
// its format.
inline void Play(const char* type, const std::uint8_t* data, size_t size, int records)
{
	eTape tape(nullptr); // no machine: time starts at 0 and there is no step hook
	Check(tape.Open(type, data, size));
	Check(tape.BlockCount() == records);
	// A few blocks played for a moment, then the tape from its start for a second.
	for(int b = 1; b < tape.BlockCount() && b < 4; ++b)
	{
		tape.Select(b);
		tape.Start();
		for(int tact = 0; tape.Started() && tact < (1 << 18); tact = tact * 2 + 1000)
			tape.SignalAt(tact);
		Check(tape.CurrentBlock() < tape.BlockCount());
	}
	tape.Rewind();
	tape.Start();
	for(int tact = 0; tape.Started() && tact < (1 << 22); tact = tact * 2 + 1000)
		tape.SignalAt(tact);
	tape.Stop();
}
} // namespace xFuzz
