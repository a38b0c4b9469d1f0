#pragma once
// bandlimited_step: the step response every sound device renders its edges with.
//
// An output sample is the level signal filtered with a symmetric kernel two output samples
// (128 sub-samples) long. Entry i is the part of a unit step, in units of 1/65536, that has
// reached the output i sub-samples after the step entered the kernel window; entry 64, the
// middle, is exactly half, and the whole window (entry 128) counts as 65536.
//
// The values are the truncated running sums of that kernel. Because the kernel is symmetric,
// the second half mirrors the first: s[i] + s[128 - i] = 65535 for 1 <= i <= 127 (one less
// than 65536 because both halves were truncated). Only entries 0 to 64 are written out; the
// rest follow from that rule.

#include <array>

namespace xSound
{
constexpr int STEP_PHASES = 128;		 // sub-samples in the kernel window (two output samples)
constexpr int SUBSAMPLES = STEP_PHASES / 2; // sub-samples per output sample
constexpr int STEP_FULL = 65536;		 // weight of a whole window
constexpr int STEP_HALF = STEP_FULL / 2; // weight of one output sample's share

constexpr std::array<int, SUBSAMPLES + 1> STEP_RISING_HALF = {
	0, 52, 105, 161, 219, 280, 346, 418, 495, 580, 672, 773, 884, 1006, 1140, 1286,
	1445, 1619, 1809, 2014, 2236, 2476, 2735, 3013, 3311, 3629, 3969, 4331, 4715, 5122, 5552, 6006,
	6483, 6985, 7511, 8062, 8636, 9236, 9860, 10507, 11179, 11875, 12593, 13335, 14099, 14884, 15691, 16518,
	17365, 18231, 19114, 20015, 20932, 21863, 22809, 23767, 24738, 25718, 26708, 27705, 28710, 29720, 30733, 31750,
	32768};

constexpr std::array<int, STEP_PHASES> MakeBandlimitedStep()
{
	std::array<int, STEP_PHASES> s {};
	for(int i = 0; i <= SUBSAMPLES; ++i)
		s[i] = STEP_RISING_HALF[i];
	for(int i = SUBSAMPLES + 1; i < STEP_PHASES; ++i)
		s[i] = STEP_FULL - 1 - s[STEP_PHASES - i];
	return s;
}
} // namespace xSound

inline constexpr std::array<int, xSound::STEP_PHASES> bandlimited_step = xSound::MakeBandlimitedStep();

static_assert(bandlimited_step[xSound::SUBSAMPLES] == xSound::STEP_HALF, "the middle of the window is half a step");
