#pragma once
// What a recording of the program's sound says about a steady tone, counted in samples: its
// pitch and the cycles it holds. Requests that
// found the queue short play silence, runs of exact zeros on both sides, which no tone of
// the tests holds for so long; they are the host's, not the program's, and are left out.

#include <algorithm>
#include <cmath>
#include <vector>

#include "tests/sound/Signal.h"

namespace xTest
{
inline int Low(const std::vector<int>& x)
{
	return x.empty() ? 0 : *std::min_element(x.begin(), x.end());
}
inline int High(const std::vector<int>& x)
{
	return x.empty() ? 0 : *std::max_element(x.begin(), x.end());
}
inline double Middle(const std::vector<int>& x)
{
	return (Low(x) + High(x)) / 2.0;
}

inline double Rms(const std::vector<int>& x)
{
	double mean = 0, power = 0;
	for(int v : x)
		mean += v;
	mean /= double(x.size());
	for(int v : x)
		power += (v - mean) * (v - mean);
	return std::sqrt(power / double(x.size()));
}

struct eTone
{
	double hz = 0;		// from the crossings within the stretches of sound
	int cycles = 0;		// upward crossings of the middle
	double sampled = 0; // seconds: the samples of those stretches
	size_t gaps = 0;	// stretches of silence left out
};

// The tone of `left` and `right` at `rate` samples a second: stretches of sound between
// silences of at least `gap` samples, each measured by its upward crossings of the middle.
inline eTone ToneOf(const std::vector<int>& left, const std::vector<int>& right, double rate, size_t gap = 264)
{
	eTone t;
	const double threshold = Middle(left);
	double crossings = 0, spanned = 0;
	size_t begin = 0, zeros = 0;
	const auto stretch = [&](size_t end) {
		if(end <= begin + 2)
			return;
		const std::vector<int> part(left.begin() + long(begin), left.begin() + long(end));
		const double hz = CrossingFrequency(part, threshold, rate);
		int n = 0;
		for(size_t i = 1; i < part.size(); ++i)
			n += part[i - 1] < threshold && part[i] >= threshold;
		if(hz > 0)
		{
			crossings += n - 1;
			spanned += (n - 1) / hz;
		}
		t.cycles += n;
		t.sampled += double(end - begin) / rate;
	};
	for(size_t i = 0; i < left.size(); ++i)
	{
		zeros = left[i] == 0 && right[i] == 0 ? zeros + 1 : 0;
		if(zeros == gap)
		{
			stretch(i + 1 - gap);
			++t.gaps;
		}
		if(zeros >= gap)
			begin = i + 1;
	}
	stretch(left.size());
	t.hz = spanned > 0 ? crossings / spanned : 0;
	return t;
}
} // namespace xTest
