#pragma once
// A tape image expanded whole, as the recorder would play it from its first block to its
// end (through stop markers, which it keeps): the pulse lengths, runs of equal lengths and
// where each block record starts.

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "base/LoadError.h"
#include "tape/PulseSource.h"
#include "tape/PulseStream.h"
#include "tape/TapeImage.h"

namespace xTest
{
using eRun = std::pair<dword, size_t>; // length, count
using eRuns = std::vector<eRun>;
using eTapeParser = bool (*)(xTape::eTapeImage&, const void*, size_t, eLoadError*);

struct eExpansion
{
	bool ok = false;
	std::string why;
	std::vector<dword> pulses;
	std::vector<dword> blocks; // the pulse where each record starts
	bool cut_short = false;
};

// `machine_48k`: played on a 48K machine.
inline eExpansion Expand(eTapeParser parser, const void* data, size_t size, bool machine_48k = false)
{
	eExpansion e;
	xTape::eTapeImage image;
	eLoadError why;
	e.ok = parser(image, data, size, &why);
	e.why = why.text;
	if(!e.ok)
		return e;
	xTape::ePulseSource source(image, 0, machine_48k);
	xTape::ePulseStream stream;
	source.Fill(stream, size_t(-1));
	e.cut_short = source.CutShort();
	for(size_t i = 0; i < stream.Size(); ++i)
		e.pulses.push_back(stream.PulseAt(i));
	// A record starts where it was first entered (or a later one at the same place).
	const auto& marks = stream.Marks();
	for(int r = 0; r < image.RecordCount(); ++r)
	{
		size_t at = stream.Size();
		for(const auto& m : marks)
		{
			if(m.record >= r)
			{
				at = m.at;
				break;
			}
		}
		e.blocks.push_back(dword(at));
	}
	return e;
}

template<class Bytes> eExpansion Expand(eTapeParser parser, const Bytes& bytes, bool machine_48k = false)
{
	return Expand(parser, bytes.data(), bytes.size(), machine_48k);
}

// An image that must be refused with a reason holding `reason`; `name` says which case.
inline void ExpectRefused(eTapeParser parser, const char* name, const std::vector<byte>& image, const char* reason)
{
	const eExpansion e = Expand(parser, image);
	EXPECT_FALSE(e.ok) << name;
	EXPECT_NE(e.why.find(reason), std::string::npos) << name << ": " << e.why;
	EXPECT_TRUE(e.pulses.empty()) << name;
}

inline eRuns Runs(const std::vector<dword>& pulses, size_t from = 0, size_t to = size_t(-1))
{
	eRuns out;
	for(size_t i = from; i < pulses.size() && i < to; ++i)
	{
		if(!out.empty() && out.back().first == pulses[i])
			++out.back().second;
		else
			out.push_back({pulses[i], 1});
	}
	return out;
}

// FNV-1a over the little-endian bytes of each value: a fingerprint of a whole sequence.
inline std::uint64_t Fingerprint(const std::vector<dword>& values)
{
	std::uint64_t h = 1469598103934665603ull;
	for(dword v : values)
	{
		for(int k = 0; k < 4; ++k)
		{
			h ^= (v >> (8 * k)) & 0xFF;
			h *= 1099511628211ull;
		}
	}
	return h;
}
} // namespace xTest
