// The sound base: the step table, the band-limited renderer, frame timing and the buffer.

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "sound/BandlimitedStep.h"
#include "sound/DeviceSound.h"
#include "tests/sound/Signal.h"

namespace
{
// Timings under which one tact is one sub-sample (64 per output sample).
constexpr dword SUBSAMPLE_CLOCK = 44100 * 64;

std::vector<dword> Words(const eDeviceSound& dev)
{
	const auto* data = static_cast<const dword*>(dev.AudioData());
	return std::vector<dword>(data, data + dev.AudioDataReady() / 4);
}

struct SubsampleDevice : ::testing::Test
{
	void SetUp() override { dev->SetTimings(SUBSAMPLE_CLOCK, 44100); }
	std::unique_ptr<eDeviceSound> dev = std::make_unique<eDeviceSound>();
};
} // namespace

TEST(BandlimitedStep, MatchesTheKernelTableEntryByEntry)
{
	const int expected[128] = {0, 52, 105, 161, 219, 280, 346, 418, 495, 580, 672, 773, 884, 1006, 1140, 1286, 1445,
		1619, 1809, 2014, 2236, 2476, 2735, 3013, 3311, 3629, 3969, 4331, 4715, 5122, 5552, 6006, 6483, 6985, 7511, 8062,
		8636, 9236, 9860, 10507, 11179, 11875, 12593, 13335, 14099, 14884, 15691, 16518, 17365, 18231, 19114, 20015,
		20932, 21863, 22809, 23767, 24738, 25718, 26708, 27705, 28710, 29720, 30733, 31750, 32768, 33785, 34802, 35815,
		36825, 37830, 38827, 39817, 40797, 41768, 42726, 43672, 44603, 45520, 46421, 47304, 48170, 49017, 49844, 50651,
		51436, 52200, 52942, 53660, 54356, 55028, 55675, 56299, 56899, 57473, 58024, 58550, 59052, 59529, 59983, 60413,
		60820, 61204, 61566, 61906, 62224, 62522, 62800, 63059, 63299, 63521, 63726, 63916, 64090, 64249, 64395, 64529,
		64651, 64762, 64863, 64955, 65040, 65117, 65189, 65255, 65316, 65374, 65430, 65483};
	for(int i = 0; i < 128; ++i)
		EXPECT_EQ(bandlimited_step[i], expected[i]) << "entry " << i;
}

// Both halves were truncated, so mirrored entries sum to 65535; only the middle entry, which
// is its own mirror, is exactly half of 65536.
TEST(BandlimitedStep, IsAntisymmetricAboutItsMiddleAndRising)
{
	for(int i = 1; i < 128; ++i)
	{
		if(i != 64)
		{
			EXPECT_EQ(bandlimited_step[i] + bandlimited_step[128 - i], 65535) << "entry " << i;
		}
		EXPECT_GT(bandlimited_step[i], bandlimited_step[i - 1]) << "entry " << i;
	}
	EXPECT_EQ(bandlimited_step[64], 32768);
}

namespace
{
struct StepCase
{
	const char* name;
	int from, to;
	dword at;					// sub-sample of the change; sample 4 starts at 256
	std::vector<int> expected; // samples 4, 5, 6
};
} // namespace

class StepEdges : public SubsampleDevice, public ::testing::WithParamInterface<StepCase>
{
};

TEST_P(StepEdges, SpreadOverTwoSamples)
{
	const StepCase& c = GetParam();
	dev->Update(0, c.from, c.from);
	dev->FrameEnd(5 * 64); // settled, and the next frame starts on a sample boundary
	dev->AudioDataUse(0);
	dev->FrameStart();
	dev->Update(c.at, c.to, c.to);
	dev->FrameEnd(10 * 64);
	const std::vector<dword> words = Words(*dev);
	ASSERT_EQ(words.size(), 10u);
	for(int n = 0; n < 4; ++n)
		EXPECT_EQ(words[n], dword(c.from) * 0x10001u) << "sample " << n;
	for(int n = 0; n < 3; ++n)
		EXPECT_EQ(words[4 + n], dword(c.expected[n]) * 0x10001u) << "sample " << 4 + n;
	for(int n = 7; n < 10; ++n)
		EXPECT_EQ(words[n], dword(c.to) * 0x10001u) << "sample " << n;
}

INSTANTIATE_TEST_SUITE_P(Renderer, StepEdges,
	::testing::Values(StepCase {"RiseAtBoundary", 0, 8192, 256, {4096, 8192, 8192}},
		StepCase {"RiseAtSubPosition32", 0, 8192, 256 + 32, {810, 7381, 8192}},
		StepCase {"FallAtBoundary", 8192, 0, 256, {4096, 0, 0}},
		StepCase {"FallAtSubPosition32", 8192, 0, 256 + 32, {7381, 810, 0}},
		StepCase {"RiseAtLastSubPosition", 0, 8192, 256 + 63, {6, 4223, 8192}}),
	[](const ::testing::TestParamInfo<StepCase>& info) { return info.param.name; });

// The last case: sample 4 gets (65536 - s[127]) x 8192 / 65536 = 6.6, truncated to 6; sample 5
// gets (32768 - s[63] + 32768) x 8192 / 65536 = 4223.25.

TEST_F(SubsampleDevice, ConstantLevelsAreExactOnBothChannels)
{
	const int levels[][2] = {{8192, 8192}, {9192, 1000}, {0, 32767}, {32767, 32767}, {1, 2}};
	for(const auto& l : levels)
	{
		dev->Update(0, l[0], l[1]);
		dev->FrameEnd(3 * 64 + 17); // settle: the window reaches back one sample
		dev->FrameStart();
		dev->AudioDataUse(0);
		dev->FrameEnd(20 * 64);
		dev->FrameStart();
		const std::vector<dword> words = Words(*dev);
		ASSERT_EQ(words.size(), 20u);
		for(dword w : words)
		{
			EXPECT_EQ(int(w & 0xFFFF), l[0]);
			EXPECT_EQ(int(w >> 16), l[1]);
		}
		dev->AudioDataUse(0);
	}
}

TEST_F(SubsampleDevice, UpdateToTheCurrentLevelsRendersNothing)
{
	dev->Update(5000, 0, 0);
	EXPECT_EQ(dev->AudioDataReady(), 0u);
	dev->Update(5000, 0, 100);
	EXPECT_EQ(dev->AudioDataReady(), 5000u / 64 * 4);
}

TEST(DeviceSound, SilentFramesGive903Or904ZeroSamples)
{
	auto dev = std::make_unique<eDeviceSound>();
	int counts[2] = {};
	unsigned total = 0;
	for(int frame = 0; frame < 200; ++frame)
	{
		dev->FrameStart();
		dev->FrameEnd(71680);
		const std::vector<dword> words = Words(*dev);
		ASSERT_TRUE(words.size() == 903 || words.size() == 904) << "frame " << frame << ": " << words.size();
		++counts[words.size() - 903];
		total += unsigned(words.size());
		for(dword w : words)
			ASSERT_EQ(w, 0u);
		dev->AudioDataUse(unsigned(words.size() * 4));
	}
	EXPECT_GT(counts[0], 0);
	EXPECT_GT(counts[1], 0);
	// Each frame advances floor(71680 x 44100 x 64 / 3500000) = 57802 sub-samples.
	EXPECT_EQ(total, 200u * 57802 / 64);
}

TEST_F(SubsampleDevice, AudioDataUseEmptiesWhateverItIsTold)
{
	dev->FrameEnd(100 * 64);
	EXPECT_EQ(dev->AudioDataReady(), 400u);
	dev->AudioDataUse(0);
	EXPECT_EQ(dev->AudioDataReady(), 0u);
}

TEST_F(SubsampleDevice, TheBufferWrapsAfter16384Samples)
{
	dev->Update(0, 8192, 8192); // sample 0 is the half-way 4096, all later ones 8192
	dev->FrameEnd(16385 * 64);
	EXPECT_EQ(dev->AudioDataReady(), 4u);
	const auto* data = static_cast<const dword*>(dev->AudioData());
	EXPECT_EQ(data[0], 8192u * 0x10001u); // sample 16384 overwrote sample 0
	EXPECT_EQ(data[1], 8192u * 0x10001u);
}

TEST_F(SubsampleDevice, SetTimingsEmptiesTheBufferAndRestartsTime)
{
	dev->Update(0, 8192, 8192);
	dev->FrameEnd(50 * 64 + 5);
	dev->SetTimings(SUBSAMPLE_CLOCK, 44100);
	EXPECT_EQ(dev->AudioDataReady(), 0u);
	dev->FrameStart();
	dev->FrameEnd(10 * 64);
	EXPECT_EQ(dev->AudioDataReady(), 40u);
	EXPECT_EQ(dev->MixLeft(), 8192); // levels survive
}

// A port write between frames carries a tact of the frame to come while rendering already
// stands at the end of the last one. The change takes effect where rendering stands; nothing
// is rendered backwards (which would run round the whole 32-bit time range).
TEST(DeviceSound, ATactBehindTheRenderedPositionRendersNothing)
{
	auto dev = std::make_unique<eDeviceSound>();
	dev->FrameStart();
	dev->FrameEnd(71680);
	dev->AudioDataUse(0);
	dev->Update(10, 8192, 8192); // before the next FrameStart
	EXPECT_EQ(dev->AudioDataReady(), 0u);
	EXPECT_EQ(dev->MixLeft(), 8192);
	dev->FrameStart();
	dev->FrameEnd(71680);
	const std::vector<dword> words = Words(*dev);
	ASSERT_GE(words.size(), 903u);
	// The frame ended at sub-sample 57802 = 903 x 64 + 10: the edge lies at phase 10 of sample
	// 903, which gets (65536 - s[74]) x 8192 / 65536 and sample 904 (65536 - s[10]) x 8192 / 65536.
	EXPECT_EQ(words[0], 2851u * 0x10001u);
	EXPECT_EQ(words[1], 8108u * 0x10001u);
	for(size_t n = 2; n < words.size(); ++n)
		ASSERT_EQ(words[n], 8192u * 0x10001u) << "sample " << n;
}

// Level changes at every distance (inside one output sample, in the next, several samples on)
// against the definition: each sub-sample at phase p of sample m adds its level times the
// table's rise s[64 + p + 1] - s[64 + p] to sample m and s[p + 1] - s[p] to sample m + 1, where
// s[128] is the full step; a sample is the upper half of each sum.
TEST_F(SubsampleDevice, ChangesAtEveryDistanceGiveTheStepTablesSums)
{
	constexpr int SAMPLES = 2000, FRAMES = 2, SUBS = SAMPLES * xSound::SUBSAMPLES;
	std::vector<int> left(SUBS), right(SUBS);
	dword seed = 12345;
	const auto next = [&seed](dword n) {
		seed = seed * 1103515245u + 12345u;
		return (seed >> 8) % n;
	};
	dev->FrameStart();
	int l = 0, r = 0, at = 0;
	for(int frame = 0; frame < FRAMES; ++frame)
	{
		const int end = SUBS / FRAMES * (frame + 1);
		while(true)
		{
			// Mostly a sample or less apart, now and then several.
			const int gap = 1 + int(next(10) ? next(100) : next(400));
			if(at + gap >= end)
				break;
			for(int t = at; t < at + gap; ++t)
				left[size_t(t)] = l, right[size_t(t)] = r;
			at += gap;
			l = int(next(32768));
			r = next(4) ? int(next(32768)) : l;
			dev->Update(dword(at - SUBS / FRAMES * frame), l, r);
		}
		for(int t = at; t < end; ++t)
			left[size_t(t)] = l, right[size_t(t)] = r;
		at = end;
		dev->FrameEnd(dword(SUBS / FRAMES));
		dev->FrameStart();
	}
	const auto s = [](int i) { return i == 128 ? dword(xSound::STEP_FULL) : dword(bandlimited_step[size_t(i)]); };
	std::vector<dword> sum_l(SAMPLES + 1), sum_r(SAMPLES + 1);
	for(int t = 0; t < SUBS; ++t)
	{
		const int m = t / xSound::SUBSAMPLES, p = t % xSound::SUBSAMPLES;
		sum_l[size_t(m)] += (s(64 + p + 1) - s(64 + p)) * dword(left[size_t(t)]);
		sum_r[size_t(m)] += (s(64 + p + 1) - s(64 + p)) * dword(right[size_t(t)]);
		sum_l[size_t(m + 1)] += (s(p + 1) - s(p)) * dword(left[size_t(t)]);
		sum_r[size_t(m + 1)] += (s(p + 1) - s(p)) * dword(right[size_t(t)]);
	}
	const std::vector<dword> words = Words(*dev);
	ASSERT_EQ(words.size(), size_t(SAMPLES));
	for(int n = 0; n < SAMPLES; ++n)
		ASSERT_EQ(words[size_t(n)], (sum_r[size_t(n)] & 0xFFFF0000u) | (sum_l[size_t(n)] >> 16)) << "sample " << n;
}
