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
} // namespace

size_t Unpack(const byte* in, size_t in_size, byte* out, size_t out_size)
{
	size_t written = 0;
	const byte* const end = in + in_size;
	while(in < end && written < out_size)
	{
		if(RunAt(in, size_t(end - in)))
		{
			const size_t count = std::min<size_t>(in[2], out_size - written);
			std::memset(out + written, in[3], count);
			written += count;
			in += RUN_BYTES;
		}
		else
			out[written++] = *in++;
	}
	return written;
}
} // namespace xSnapshot
