#pragma once
// The body of the tape image fuzz targets: parse the bytes, check the image's invariants,
// then play the tape through the recorder for a while.

#include <cstdint>
#include <cstdlib>

#include "machine/LoadError.h"
#include "tape/PulseSource.h"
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

inline int FuzzTapeImage(eParser parser, const char* type, const std::uint8_t* data, size_t size)
{
	xTape::eTapeImage image;
	eLoadError why;
	const bool ok = parser(image, data, size, &why);
	Check(ok == why.Empty());
	if(!ok)
		return 0;
	Check(image.BlockCount() <= xTape::eTapeImage::MAX_BLOCKS);
	for(int r = 0; r < image.RecordCount(); ++r)
	{
		Check(image.RecordBlock(r) < image.BlockCount());
		Check(r == 0 || image.RecordBlock(r - 1) < image.RecordBlock(r));
		Check(image.RecordOf(image.RecordBlock(r)) == r);
		image.RecordName(r);
	}
	eTape tape(nullptr); // no machine: time starts at 0 and there is no step hook
	Check(tape.Open(type, data, size));
	Check(tape.BlockCount() == image.RecordCount());
	// Every block played for a while, then the tape from its start for longer.
	for(int b = 0; b < tape.BlockCount() && b < 16; ++b)
	{
		tape.Select(b);
		tape.Start();
		for(int tact = 0; tape.Started() && tact < (1 << 20); tact = tact * 2 + 1000)
			tape.SignalAt(tact);
		Check(tape.CurrentBlock() < tape.BlockCount() || tape.BlockCount() == 0);
	}
	tape.Rewind();
	tape.Start();
	for(int tact = 0; tape.Started() && tact < (1 << 24); tact = tact * 2 + 1000)
		tape.SignalAt(tact);
	tape.Stop();
	return 0;
}
} // namespace xFuzz
