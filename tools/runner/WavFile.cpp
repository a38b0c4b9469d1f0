/*
 * Builds a 44-byte header and the sample data in memory, then writes both through eAtomicFile, so
 * a failed write leaves an earlier file in place.
 */
#include "tools/runner/WavFile.h"

#include <cstdio>

#include "io/AtomicFile.h"

namespace xTools
{
namespace
{
// WAVE numbers are stored low byte first, whatever the host's byte order.
void Put32(byte* p, dword v)
{
	p[0] = byte(v);
	p[1] = byte(v >> 8);
	p[2] = byte(v >> 16);
	p[3] = byte(v >> 24);
}
void Put16(byte* p, word v)
{
	p[0] = byte(v);
	p[1] = byte(v >> 8);
}
} // namespace

bool WriteWav(const char* name, const std::vector<dword>& samples)
{
	constexpr dword rate = 44100, channels = 2, bits = 16;
	const dword data_bytes = dword(samples.size() * 4);
	byte header[44] = {'R', 'I', 'F', 'F', 0, 0, 0, 0, 'W', 'A', 'V', 'E', 'f', 'm', 't', ' '};
	// The size leaves out the first 8 header bytes: three pairs give 12 data bytes and 48 here.
	Put32(header + 4, 36 + data_bytes);
	Put32(header + 16, 16);
	Put16(header + 20, 1); // PCM
	Put16(header + 22, channels);
	Put32(header + 24, rate);
	Put32(header + 28, rate * channels * bits / 8);
	Put16(header + 32, channels * bits / 8);
	Put16(header + 34, bits);
	header[36] = 'd';
	header[37] = 'a';
	header[38] = 't';
	header[39] = 'a';
	Put32(header + 40, data_bytes);
	std::vector<byte> data(data_bytes);
	for(size_t i = 0; i < samples.size(); ++i)
		Put32(data.data() + i * 4, samples[i]);
	xIo::eAtomicFile out(name);
	// Commit runs only after both writes are complete.
	return out.File() && std::fwrite(header, 1, sizeof(header), out.File()) == sizeof(header) &&
		std::fwrite(data.data(), 1, data.size(), out.File()) == data.size() && out.Commit();
}
} // namespace xTools
