#include "snapshot/Unpack.h"

#include <algorithm>
#include <cstring>

namespace xSnapshot
{
namespace
{
constexpr byte MARK = 0xED;
constexpr size_t RUN_BYTES = 4; // ED ED count value

bool RunAt(const byte* in, size_t left)
{
	return left >= RUN_BYTES && in[0] == MARK && in[1] == MARK;
}

// Decodes until the input ends or the output is full; without `stop_when_full` it reads on
// past a full output until it knows the input stands for more (nothing beyond out_size is
// stored). Returns the number of bytes the input read stands for.
size_t Decode(const byte* in, size_t in_size, byte* out, size_t out_size, bool stop_when_full)
{
	size_t written = 0;
	const byte* const end = in + in_size;
	while(in < end && (written < out_size || !stop_when_full))
	{
		const bool run = RunAt(in, size_t(end - in));
		const size_t count = run ? in[2] : 1;
		const size_t room = written < out_size ? out_size - written : 0;
		if(run && room)
			std::memset(out + written, in[3], std::min(count, room));
		else if(room)
			out[written] = *in;
		written += stop_when_full ? std::min(count, room) : count;
		in += run ? RUN_BYTES : 1;
		if(written > out_size)
			break; // too much already: the rest does not matter
	}
	return written;
}
} // namespace

size_t Unpack(const byte* in, size_t in_size, byte* out, size_t out_size)
{
	return Decode(in, in_size, out, out_size, true);
}

bool UnpackExact(const byte* in, size_t in_size, byte* out, size_t out_size, size_t* written)
{
	const size_t n = Decode(in, in_size, out, out_size, false);
	if(written)
		*written = n;
	return n == out_size;
}
} // namespace xSnapshot
