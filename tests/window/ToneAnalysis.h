#pragma once
// What a recording of the program's sound says about a steady tone, counted in samples: its
// pitch and the cycles it holds. Requests that
// found the queue short play silence, runs of exact zeros on both sides, which no tone of
// the tests holds for so long; they are the host's, not the program's, and are left out.

#include <algorithm>
#include <cmath>
#include <vector>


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
	double hz = 0;		// from the cycles of the usual length
	int cycles = 0;		// upward crossings of the middle
	size_t odd = 0;		// cycles of another length left out
};

// The tone of `left` at `rate` samples a second, from the upward crossings of its middle:
// the cycles within `slack` samples of the median length give the pitch. A request that
// played silence, or sound dropped or repeated to fit a device's clock, makes a cycle of
// another length, which is left out.
inline eTone ToneOf(const std::vector<int>& left, double rate, double slack = 2)
{
	eTone t;
	const double threshold = Middle(left);
	std::vector<double> at;
	for(size_t n = 1; n < left.size(); ++n)
	{
		if(left[n - 1] < threshold && left[n] >= threshold)
			at.push_back(double(n - 1) + (threshold - left[n - 1]) / double(left[n] - left[n - 1]));
	}
	t.cycles = int(at.size());
	if(at.size() < 3)
		return t;
	std::vector<double> lengths;
	for(size_t i = 1; i < at.size(); ++i)
		lengths.push_back(at[i] - at[i - 1]);
	std::vector<double> sorted = lengths;
	std::nth_element(sorted.begin(), sorted.begin() + long(sorted.size() / 2), sorted.end());
	const double median = sorted[sorted.size() / 2];
	double total = 0;
	size_t usual = 0;
	for(double l : lengths)
	{
		if(std::abs(l - median) > slack)
		{
			++t.odd;
			continue;
		}
		total += l;
		++usual;
	}
	t.hz = rate * double(usual) / total;
	return t;
}
} // namespace xTest
