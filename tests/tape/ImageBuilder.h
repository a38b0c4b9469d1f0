#pragma once
// Small tape images built in memory for the tape tests and benchmarks: TAP blocks, TZX
// blocks by ID with little-endian fields, CSW run-length recordings, and conversions of a
// TAP into a TZX of standard blocks, of generalized data blocks and of CSW recordings, into
// a CSW recording of its pulses and into a PZX file.

#include <zlib.h>

#include <algorithm>
#include <cstdint>
#include <initializer_list>
#include <string>
#include <vector>

#include "base/Types.h"
#include "tests/support/Bytes.h"
#include "tape/TapImage.h"
#include "tape/TzxImage.h"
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

// Pseudo-random bytes, the same on every run.
inline eBytes Noise(size_t count, dword seed)
{
	eBytes out(count);
	for(byte& v : out)
		v = byte((seed = seed * 1103515245 + 12345) >> 16);
	return out;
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
	eTzx& Jump(int offset) { return Block(0x23, {{word(offset), 2}}); }
	eTzx& Call(const std::vector<int>& offsets)
	{
		Block(0x26, {{offsets.size(), 2}});
		for(int o : offsets)
			PutLE(bytes, word(o), 2);
		return *this;
	}
	eTzx& Return() { return Block(0x27); }
	eTzx& Level(bool high) { return Extension(0x2B, {byte(high)}); }
	// A block of the later kinds: its ID, the 32-bit length of its body, the body.
	eTzx& Extension(byte id, const eBytes& body) { return Block(id, {{body.size(), 4}}, body); }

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

// A symbol of a generalized data block: its flags (how the first pulse starts), then up to
// the block's most pulses per symbol (shorter lists end with a 0 length).
struct eSymbol
{
	byte flags;
	std::vector<dword> pulses;
};

// The body of a TZX 0x19 block. `pilot` lists (symbol, repeats); `data` is the data stream
// packed most significant bit first, `symbols` of NB bits each.
inline eBytes GeneralBody(dword pause_ms, const std::vector<eSymbol>& pilot_alphabet, const std::vector<std::pair<byte, word>>& pilot,
	const std::vector<eSymbol>& data_alphabet, const eBytes& data, dword symbols)
{
	auto most = [](const std::vector<eSymbol>& a) {
		size_t n = 0;
		for(const eSymbol& s : a)
			n = std::max(n, s.pulses.size());
		return n;
	};
	const size_t npp = most(pilot_alphabet), npd = most(data_alphabet);
	eBytes body;
	PutLE(body, pause_ms, 2);
	PutLE(body, pilot.size(), 4);
	PutLE(body, npp, 1);
	PutLE(body, pilot_alphabet.size() & 0xFF, 1);
	PutLE(body, symbols, 4);
	PutLE(body, npd, 1);
	PutLE(body, data_alphabet.size() & 0xFF, 1);
	auto alphabet = [&](const std::vector<eSymbol>& a, size_t n) {
		for(const eSymbol& s : a)
		{
			body.push_back(s.flags);
			for(size_t i = 0; i < n; ++i)
				PutLE(body, i < s.pulses.size() ? s.pulses[i] : 0, 2);
		}
	};
	if(!pilot.empty())
		alphabet(pilot_alphabet, npp);
	for(const auto& p : pilot)
	{
		body.push_back(p.first);
		PutLE(body, p.second, 2);
	}
	if(symbols)
		alphabet(data_alphabet, npd);
	Append(body, data);
	return body;
}

// A ROM block written as generalized data: the pilot and sync symbols, then one bit a
// symbol of two pulses.
inline eBytes GeneralRomBlock(const eBytes& block, dword pause_ms, int pilot_count)
{
	return GeneralBody(pause_ms, {{0, {2168}}, {0, {667, 735}}}, {{0, word(pilot_count)}, {1, 1}}, {{0, {855, 855}}, {0, {1710, 1710}}},
		block, dword(block.size() * 8));
}

// The TAP's blocks as TZX generalized data blocks with the ROM's pilot lengths.
inline eBytes TapToGeneralTzx(const eBytes& tap)
{
	eTzx tzx;
	for(size_t pos = 0; pos + 2 <= tap.size();)
	{
		const size_t length = tap[pos] | tap[pos + 1] << 8;
		const eBytes block(tap.begin() + long(pos + 2), tap.begin() + long(pos + 2 + length));
		tzx.Extension(0x19, GeneralRomBlock(block, 1000, block[0] < 4 ? 8063 : 3223));
		pos += 2 + length;
	}
	return tzx.bytes;
}

// Run-length data of pulses given in samples: a byte up to 255, else 0 and a 32-bit count.
inline eBytes RunLengths(const std::vector<std::uint64_t>& samples)
{
	eBytes runs;
	for(std::uint64_t n : samples)
	{
		if(n >= 1 && n <= 255)
			runs.push_back(byte(n));
		else
		{
			runs.push_back(0);
			PutLE(runs, n, 4);
		}
	}
	return runs;
}

// The body of a TZX 0x18 block: the runs stored as they are (compression 1) or deflated
// (Z-RLE, compression 2).
inline eBytes CswBody(dword pause_ms, dword rate, const std::vector<std::uint64_t>& samples, bool deflate)
{
	eBytes runs = RunLengths(samples);
	if(deflate)
	{
		uLongf size = compressBound(uLong(runs.size()));
		eBytes packed(size);
		compress(packed.data(), &size, runs.data(), uLong(runs.size()));
		packed.resize(size);
		runs = packed;
	}
	eBytes body;
	PutLE(body, pause_ms, 2);
	PutLE(body, rate, 3);
	body.push_back(deflate ? 2 : 1);
	PutLE(body, samples.size(), 4);
	Append(body, runs);
	return body;
}

// The TAP's pulses as TZX 0x18 recordings at 3.5 MHz (a sample a T-state, so exact), a
// block each, with the TAP's 1 s pause.
inline eBytes TapToCswTzx(const eBytes& tap, bool deflate)
{
	eTzx tzx;
	for(size_t pos = 0; pos + 2 <= tap.size();)
	{
		const size_t length = tap[pos] | tap[pos + 1] << 8;
		eBytes one;
		Append(one, eBytes(tap.begin() + long(pos), tap.begin() + long(pos + 2 + length)));
		std::vector<dword> pulses = Expand(xTape::ParseTap, one).pulses;
		pulses.pop_back(); // the pause is the block's own
		tzx.Extension(0x18, CswBody(1000, 3500000, std::vector<std::uint64_t>(pulses.begin(), pulses.end()), deflate));
		pos += 2 + length;
	}
	return tzx.bytes;
}

// The TAP as a PZX file: each block as the ROM writes it (a pulse block of the pilot and
// syncs, a data block starting high with its tail pulse, a low pause of 1 s), a browse
// point named as the file before each header.
inline eBytes TapToPzx(const eBytes& tap, const std::string& title = "test")
{
	eBytes pzx;
	auto block = [&](const char* tag, const eBytes& data) {
		pzx.insert(pzx.end(), tag, tag + 4);
		PutLE(pzx, data.size(), 4);
		Append(pzx, data);
	};
	eBytes head = {1, 0};
	head.insert(head.end(), title.begin(), title.end());
	head.push_back(0);
	block("PZXT", head);
	for(size_t pos = 0; pos + 2 <= tap.size();)
	{
		const size_t length = tap[pos] | tap[pos + 1] << 8;
		const eBytes data(tap.begin() + long(pos + 2), tap.begin() + long(pos + 2 + length));
		if(length >= 12 && data[0] < 4)
			block("BRWS", eBytes(data.begin() + 2, data.begin() + 12));
		eBytes puls;
		PutLE(puls, 0x8000 | (length && data[0] < 4 ? 8063 : 3223), 2);
		for(dword p : {2168, 667, 735})
			PutLE(puls, p, 2);
		block("PULS", puls);
		eBytes bits;
		PutLE(bits, 0x80000000u | dword(8 * length), 4);
		PutLE(bits, 945, 2);
		bits.push_back(2);
		bits.push_back(2);
		for(dword p : {855, 855, 1710, 1710})
			PutLE(bits, p, 2);
		Append(bits, data);
		block("DATA", bits);
		eBytes pause;
		PutLE(pause, 1000 * 3500, 4);
		block("PAUS", pause);
		pos += 2 + length;
	}
	return pzx;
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
// A table case: a TZX and the runs of pulses it plays from its start to its end.
struct eTzxCase
{
	const char* name;
	eTzx tzx;
	eRuns pulses;
};

inline void ExpectRuns(const std::vector<eTzxCase>& cases)
{
	for(const eTzxCase& c : cases)
	{
		const eExpansion e = Expand(xTape::ParseTzx, c.tzx.bytes);
		EXPECT_TRUE(e.ok) << c.name << ": " << e.why;
		EXPECT_EQ(Runs(e.pulses), c.pulses) << c.name;
	}
}
} // namespace xTest
