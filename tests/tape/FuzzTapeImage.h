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
		Check(r > 0 || image.RecordBlock(0) == 0 || image.RecordOf(0) == -1);
		image.RecordName(r);
	}
	eTape tape(nullptr); // no machine: time starts at 0 and there is no step hook
	Check(tape.Open(type, data, size));
	Check(tape.BlockCount() == image.RecordCount());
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
	return 0;
}
} // namespace xFuzz
