#pragma once
// CSW version 2 files for the tests: run lengths as a recorder writes them, plain or
// deflated (Z-RLE), and a TAP's pulses as such run lengths at a sample rate.

#include <zlib.h>

#include <string>
#include <vector>

#include "tests/tape/ImageBuilder.h"
#include "tests/tape/StreamView.h"

namespace xTest
{
inline eBytes Deflate(const eBytes& data)
{
	uLongf size = compressBound(uLong(data.size()));
	eBytes packed(size);
	compress2(packed.data(), &size, data.data(), uLong(data.size()), 9);
	packed.resize(size);
	return packed;
}

// A CSW version 2 file of these run lengths.
inline eBytes Csw2(dword rate, bool starts_high, const eBytes& runs, dword pulses, byte compression, const eBytes& extension = {})
{
	const std::string signature = "Compressed Square Wave";
	eBytes out(signature.begin(), signature.end());
	out.push_back(0x1A);
	out.push_back(2);
	out.push_back(0);
	PutLE(out, rate, 4);
	PutLE(out, pulses, 4);
	out.push_back(compression);
	out.push_back(starts_high ? 1 : 0);
	out.push_back(byte(extension.size()));
	const std::string program = "a recorder";
	eBytes name(16, 0);
	std::copy(program.begin(), program.end(), name.begin());
	Append(out, name);
	Append(out, extension);
	Append(out, compression == 2 ? Deflate(runs) : runs);
	return out;
}

// The TAP's pulses as CSW run lengths at `rate`, the count in `pulses`.
inline eBytes RunsOf(const eBytes& tap, dword rate, dword* pulses)
{
	const std::vector<dword> lengths = Expand(xTape::ParseTap, tap).pulses;
	std::vector<std::uint64_t> samples;
	std::uint64_t time = 0, done = 0;
	for(dword p : lengths)
	{
		time += p;
		const std::uint64_t at = (time * rate + 1750000) / 3500000;
		samples.push_back(at - done);
		done = at;
	}
	*pulses = dword(samples.size());
	return RunLengths(samples);
}
} // namespace xTest
