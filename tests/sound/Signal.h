#pragma once
// Measuring rendered sound in tests: channel extraction, frequency by threshold crossings,
// and single DFT bins.

#include <cmath>
#include <cstdint>
#include <cstring>
#include <numbers>
#include <vector>

#include "sound/DeviceSound.h"

namespace xTest
{
// Appends the left channel of what the device has rendered, then empties its buffer.
inline void TakeLeft(eDeviceSound& dev, std::vector<int>* out)
{
	const unsigned count = dev.AudioDataReady() / 4;
	const auto* data = static_cast<const dword*>(dev.AudioData());
	for(unsigned i = 0; i < count; ++i)
		out->push_back(std::int16_t(data[i] & 0xFFFF));
	dev.AudioDataUse(count * 4);
}

// Frequency in Hz from the first to the last upward crossing of `threshold`, each placed
// between its two samples by linear interpolation. 0 with fewer than two crossings.
inline double CrossingFrequency(const std::vector<int>& x, double threshold, double sample_rate)
{
	double first = -1, last = -1;
	int crossings = 0;
	for(size_t n = 1; n < x.size(); ++n)
	{
		if(x[n - 1] < threshold && x[n] >= threshold)
		{
			const double t = double(n - 1) + (threshold - x[n - 1]) / double(x[n] - x[n - 1]);
			if(first < 0)
				first = t;
			last = t;
			++crossings;
		}
	}
	if(crossings < 2)
		return 0;
	return (crossings - 1) * sample_rate / (last - first);
}

// |X[bin]|^2 of the DFT of x[begin, begin + n).
inline double BinPower(const std::vector<int>& x, size_t begin, size_t n, size_t bin)
{
	double re = 0, im = 0;
	for(size_t i = 0; i < n; ++i)
	{
		const double a = 2 * std::numbers::pi * double(bin) * double(i) / double(n);
		re += x[begin + i] * std::cos(a);
		im -= x[begin + i] * std::sin(a);
	}
	return re * re + im * im;
}
} // namespace xTest
