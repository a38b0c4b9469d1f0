#pragma once
// Views of a parsed pulse stream for assertions: the pulse lengths, runs of equal lengths
// and the block record starts.

#include <utility>
#include <vector>

#include "tape/PulseStream.h"

namespace xTest
{
using eRun = std::pair<dword, size_t>; // length, count
using eRuns = std::vector<eRun>;

inline std::vector<dword> Pulses(const xTape::ePulseStream& s)
{
	std::vector<dword> out;
	for(size_t i = 0; i < s.Size(); ++i)
		out.push_back(s.PulseAt(i));
	return out;
}

inline eRuns Runs(const xTape::ePulseStream& s, size_t from = 0, size_t to = size_t(-1))
{
	eRuns out;
	for(size_t i = from; i < s.Size() && i < to; ++i)
	{
		if(!out.empty() && out.back().first == s.PulseAt(i))
			++out.back().second;
		else
			out.push_back({s.PulseAt(i), 1});
	}
	return out;
}

inline std::vector<dword> Blocks(const xTape::ePulseStream& s)
{
	std::vector<dword> out;
	for(int i = 0; i < s.BlockCount(); ++i)
		out.push_back(s.BlockStart(i));
	return out;
}
} // namespace xTest
