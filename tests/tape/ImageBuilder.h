#pragma once
// Small tape images built in memory for the tape tests and benchmarks: TAP blocks, TZX
// blocks by ID with little-endian fields, CSW run-length recordings, and conversions of a
// TAP into a TZX of standard blocks and into a CSW recording of its pulses.

#include <cstdint>
#include <initializer_list>
#include <string>
#include <vector>

#include "machine/Types.h"
#include "tests/support/Bytes.h"
#include "tape/TapImage.h"
#include "tests/tape/StreamView.h"

namespace xTest
{
using eBytes = std::vector<byte>;

inline void PutLE(eBytes& out, std::uint64_t value, int width)
{
	for(int i = 0; i < width; ++i)
		out.push_back(byte(value >> (8 * i)));
}
inline void Append(eBytes& out, const eBytes& more)
{
	AppendBytes(out, more);
}

// A ROM block: the flag, the data and the XOR checksum of both.
inline eBytes RomBlock(byte flag, const eBytes& data)
{
	eBytes block{flag};
	Append(block, data);
	byte sum = 0;
	for(byte b : block)
		sum ^= b;
	block.push_back(sum);
	return block;
}

// One TAP entry: a 16-bit length and the block.
inline eBytes TapEntry(const eBytes& block)
{
	eBytes out;
	PutLE(out, block.size(), 2);
	Append(out, block);
	return out;
}

// Builds a TZX image: the header, then blocks added by the calls below.
class eTzx
{
public:
	explicit eTzx(bool header = true)
	{
		if(header)
			Append(bytes, eBytes{'Z', 'X', 'T', 'a', 'p', 'e', '!', 0x1A, 1, 20});
	}
	// A block: its ID, then fields given as (value, width) pairs, then raw bytes.
	eTzx& Block(byte id, std::initializer_list<std::pair<std::uint64_t, int>> fields = {}, const eBytes& raw = {})
	{
		bytes.push_back(id);
		for(const auto& f : fields)
			PutLE(bytes, f.first, f.second);
		Append(bytes, raw);
		return *this;
	}
	eTzx& Standard(const eBytes& data, dword pause_ms = 1000)
	{
		return Block(0x10, {{pause_ms, 2}, {data.size(), 2}}, data);
	}
	eTzx& Tone(dword length, dword count) { return Block(0x12, {{length, 2}, {count, 2}}); }
	eTzx& Pulses(const std::vector<dword>& lengths)
	{
		bytes.push_back(0x13);
		bytes.push_back(byte(lengths.size()));
		for(dword l : lengths)
			PutLE(bytes, l, 2);
		return *this;
	}
	eTzx& PureData(dword zero, dword one, int last_bits, dword pause_ms, const eBytes& data)
	{
		return Block(0x14, {{zero, 2}, {one, 2}, {std::uint64_t(last_bits), 1}, {pause_ms, 2}, {data.size(), 3}}, data);
	}
	eTzx& Pause(dword ms) { return Block(0x20, {{ms, 2}}); }
	eTzx& Text(const std::string& text)
	{
		return Block(0x30, {{text.size(), 1}}, eBytes(text.begin(), text.end()));
	}
	eTzx& LoopStart(dword repetitions) { return Block(0x24, {{repetitions, 2}}); }
	eTzx& LoopEnd() { return Block(0x25); }

	eBytes bytes;
};

// A CSW version 1 image: the 32-byte header, then run-length data.
inline eBytes Csw(dword rate, bool starts_high, const eBytes& runs, byte compression = 1)
{
	eBytes out;
	const std::string signature = "Compressed Square Wave";
	out.assign(signature.begin(), signature.end());
	out.push_back(0x1A);
	out.push_back(1);
	out.push_back(1);
	PutLE(out, rate, 2);
	out.push_back(compression);
	out.push_back(starts_high ? 1 : 0);
	PutLE(out, 0, 3);
	Append(out, runs);
	return out;
}

// The TAP's blocks as TZX standard-speed blocks with the TAP's 1 s pause.
inline eBytes TapToTzx(const eBytes& tap)
{
	eTzx tzx;
	for(size_t pos = 0; pos + 2 <= tap.size();)
	{
		const size_t length = tap[pos] | tap[pos + 1] << 8;
		tzx.Standard(eBytes(tap.begin() + long(pos + 2), tap.begin() + long(pos + 2 + length)));
		pos += 2 + length;
	}
	return tzx.bytes;
}

// The TAP's pulses recorded at `rate` Hz: each pulse rounded to whole samples on an exact
// time line, so that the rounding errors do not add up.
inline eBytes TapToCsw(const eBytes& tap, dword rate)
{
	eBytes runs;
	std::uint64_t time = 0, samples_done = 0;
	for(dword pulse : Expand(xTape::ParseTap, tap).pulses)
	{
		time += pulse;
		const std::uint64_t samples_at = (time * rate + 1750000) / 3500000;
		const std::uint64_t samples = samples_at - samples_done;
		samples_done = samples_at;
		if(samples >= 1 && samples <= 255)
			runs.push_back(byte(samples));
		else
		{
			runs.push_back(0);
			PutLE(runs, samples, 4);
		}
	}
	return Csw(rate, true, runs);
}
} // namespace xTest
