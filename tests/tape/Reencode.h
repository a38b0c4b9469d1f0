#pragma once
// Re-expresses the data blocks of a TAP or TZX in another TZX encoding with the same
// pulses at the same times: standard blocks as turbo blocks with the ROM's timings, standard
// and turbo blocks as a pilot tone, sync pulses and pure data, or "mixed", the encodings
// taken in turn block by block, each in a group of its own with its pause in a pause block
// after it. Blocks of any other kind are copied as they are.

#include <string>

#include "base/LoadError.h"
#include "tape/PulseSource.h"
#include "tape/TapImage.h"
#include "tape/TapeImage.h"
#include "tape/TzxImage.h"
#include "tests/tape/ImageBuilder.h"

namespace xTest
{
enum class eEncoding
{
	TURBO,
	PURE,
	MIXED,
};

inline const char* EncodingName(eEncoding e)
{
	return e == eEncoding::TURBO ? "turbo" : e == eEncoding::PURE ? "pure" : "mixed";
}

// A standard or turbo block's timings and data.
struct eDataFields
{
	xTape::eDataBlock timing;
	eBytes data;
};

inline eDataFields ReadDataBlock(const xTape::eTapeImage& tape, const xTape::eTapeBlock& b)
{
	const byte* f = tape.Bytes(b);
	const auto get = [&](size_t at, int width) {
		dword v = 0;
		for(int i = 0; i < width; ++i)
			v |= dword(f[at + size_t(i)]) << (8 * i);
		return v;
	};
	if(b.id == 0x10)
		return {xTape::eDataBlock::Standard(b.size > 4 ? f[4] : 0xFF, get(0, 2)), eBytes(f + 4, f + b.size)};
	const xTape::eDataBlock timing = {get(0, 2), get(2, 2), get(4, 2), get(6, 2), get(8, 2), int(get(10, 2)), get(13, 2), int(get(12, 1))};
	return {timing, eBytes(f + 18, f + b.size)};
}

// Writes one data block in `e` (not MIXED), with `pause_ms` as its pause.
inline void WriteDataBlock(eTzx& out, const eDataFields& d, eEncoding e, dword pause_ms, bool standard_allowed)
{
	const xTape::eDataBlock& t = d.timing;
	if(standard_allowed)
		out.Standard(d.data, pause_ms);
	else if(e == eEncoding::TURBO)
		out.Block(0x11, {{t.pilot, 2}, {t.sync1, 2}, {t.sync2, 2}, {t.zero, 2}, {t.one, 2}, {dword(t.pilot_count), 2}, {dword(t.last_bits), 1}, {pause_ms, 2}, {d.data.size(), 3}}, d.data);
	else
	{
		if(t.pilot_count > 0)
			out.Tone(t.pilot, dword(t.pilot_count));
		out.Pulses({t.sync1, t.sync2});
		out.PureData(t.zero, t.one, t.last_bits, pause_ms, d.data);
	}
}

// The TZX image of `image` (of type "tap" or "tzx") in encoding `e`; empty when it does not
// parse.
inline eBytes Reencode(const std::string& type, const eBytes& image, eEncoding e)
{
	const eBytes tzx = type == "tap" ? TapToTzx(image) : image;
	xTape::eTapeImage tape;
	eLoadError why;
	if(!xTape::ParseTzx(tape, tzx.data(), tzx.size(), &why))
		return {};
	eTzx out(false);
	size_t copied = 0; // the file up to here is written
	int data_blocks = 0;
	for(size_t i = 0; i < tape.BlockCount(); ++i)
	{
		const xTape::eTapeBlock& b = tape.Block(i);
		const bool data_block = (b.id == 0x10 && b.size > 4) || (b.id == 0x11 && b.size > 18);
		if(b.inflated || !data_block)
			continue; // copied with the bytes around it
		Append(out.bytes, eBytes(tzx.begin() + long(copied), tzx.begin() + long(b.at - 1)));
		copied = b.at + b.size;
		const eDataFields d = ReadDataBlock(tape, b);
		const int n = data_blocks++;
		if(e != eEncoding::MIXED)
		{
			WriteDataBlock(out, d, e, d.timing.pause_ms, false);
			continue;
		}
		// Standard blocks take the turns of standard, turbo and pure; turbo ones of turbo and pure.
		const bool standard = b.id == 0x10 && n % 3 == 0;
		const eEncoding turn = b.id == 0x10 ? (n % 3 == 1 ? eEncoding::TURBO : eEncoding::PURE) : n % 2 ? eEncoding::TURBO : eEncoding::PURE;
		out.Block(0x21, {{1, 1}}, {byte('a' + n % 26)});
		WriteDataBlock(out, d, turn, 0, standard);
		out.Block(0x22);
		if(d.timing.pause_ms)
			out.Pause(d.timing.pause_ms);
	}
	Append(out.bytes, eBytes(tzx.begin() + long(copied), tzx.end()));
	return out.bytes;
}
} // namespace xTest
