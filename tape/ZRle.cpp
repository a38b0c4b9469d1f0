/*
 * Inflates a recording's zlib stream behind its head bytes in a scratch vector, and gives the
 * result to the tape only once the stream has ended properly, so a refused recording stores
 * nothing.
 */
#include "tape/ZRle.h"

#include <zlib.h>

#include <algorithm>
#include <climits>

namespace xTape
{
namespace
{
constexpr size_t MAX_PULSE_BYTES = 5; // a 0 byte and a 32-bit count

// Inflates into `out` after what it holds, never past `limit` bytes in all; true only when
// the stream ended within that.
bool Inflate(const byte* in, size_t in_size, size_t limit, std::vector<byte>* out)
{
	z_stream z{};
	if(in_size > UINT_MAX || inflateInit(&z) != Z_OK)
		return false;
	z.next_in = const_cast<byte*>(in);
	z.avail_in = uInt(in_size);
	int status = Z_OK;
	while(status == Z_OK)
	{
		const size_t at = out->size();
		if(at >= limit)
			break;
		out->resize(std::min(limit, at + 65536));
		z.next_out = out->data() + at;
		z.avail_out = uInt(out->size() - at);
		// Input cut short also ends the loop: once no progress is possible, inflate returns
		// Z_BUF_ERROR, not Z_OK.
		status = inflate(&z, Z_NO_FLUSH);
		// Drops the unfilled tail, so the next round appends right after the real bytes.
		out->resize(out->size() - z.avail_out);
	}
	inflateEnd(&z);
	return status == Z_STREAM_END;
}
} // namespace

bool InflateRecording(eTapeImage& tape, const std::vector<byte>& head, const byte* data, size_t size, dword pulses,
	dword* at, dword* stored, eLoadError* why)
{
	const size_t used = tape.InflatedSize();
	const size_t budget = used < MAX_INFLATED ? MAX_INFLATED - used : 0;
	if(head.size() >= budget)
		return Fail(why, "the tape's recordings inflate to more than %zu MiB together", MAX_INFLATED >> 20);
	// The 64-bit product cannot wrap for any pulse count; 1000 pulses behind a 10-byte head give
	// 5010, budget permitting.
	const size_t limit = head.size() + size_t(std::min<std::uint64_t>(std::uint64_t(pulses) * MAX_PULSE_BYTES, budget - head.size()));
	std::vector<byte> fields(head);
	if(!Inflate(data, size, limit, &fields))
		return Fail(why, "its Z-RLE data does not inflate to at most %zu bytes", limit - head.size());
	*at = tape.KeepInflated(fields);
	*stored = dword(fields.size());
	return true;
}
} // namespace xTape
