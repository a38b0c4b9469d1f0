#pragma once
// The body of the tape image fuzz targets: parse the bytes, check the stream's invariants,
// then play the first second of the tape through the recorder.

#include <cstdint>
#include <cstdlib>
#include <string>

#include "tape/PulseStream.h"
#include "tape/Tape.h"

namespace xFuzz
{
using eParser = bool (*)(xTape::ePulseStream&, const void*, size_t, eLoadError*);

inline void Check(bool condition)
{
	if(!condition)
		std::abort();
}

inline int FuzzTapeImage(eParser parser, const char* type, const std::uint8_t* data, size_t size)
{
	xTape::ePulseStream stream;
	eLoadError why;
	const bool ok = parser(stream, data, size, &why);
	Check(ok == why.Empty());
	Check(stream.Size() <= xTape::ePulseStream::MAX_PULSES);
	Check(stream.Lengths().Count() <= xTape::ePulseLengths::MAX);
	for(int i = 0; i < stream.BlockCount(); ++i)
	{
		Check(stream.BlockStart(i) <= stream.Size());
		Check(i == 0 || stream.BlockStart(i - 1) <= stream.BlockStart(i));
	}
	if(!ok)
		return 0;
	eTape tape(nullptr); // no machine: time starts at 0 and there is no step hook
	Check(tape.Open(type, data, size));
	tape.Start();
	for(int tact = 0; tape.Started() && tact < (1 << 22); tact = tact * 2 + 1000)
		tape.SignalAt(tact);
	tape.Stop();
	return 0;
}
} // namespace xFuzz
