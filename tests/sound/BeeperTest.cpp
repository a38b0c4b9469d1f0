// The beeper: port decoding, levels, the pitch of a program's square wave, and how much less
// the band-limited rendering aliases than point sampling.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <memory>
#include <vector>

#include "board/Devices.h"
#include "sound/Beeper.h"
#include "tests/sound/Signal.h"

TEST(Beeper, ClaimsEvenPortsOnly)
{
	eBeeper beeper;
	EXPECT_EQ(beeper.PortAccess(), dword(PORT_WRITE));
	for(word port : {0x00FE, 0xFFFE, 0x7FFE, 0x0000, 0x1234})
		EXPECT_TRUE(beeper.DecodeWrite(port)) << std::hex << port;
	for(word port : {0x00FF, 0xFFFD, 0x7FFD, 0x0001})
		EXPECT_FALSE(beeper.DecodeWrite(port)) << std::hex << port;
}

TEST(Beeper, LevelFromTheEarAndMicBits)
{
	const struct
	{
		byte value;
		int level;
	} cases[] = {{0x18, 9192}, {0x10, 8192}, {0x08, 1000}, {0x07, 0}, {0xFF, 9192}, {0xEF, 1000}, {0xE7, 0}};
	eBeeper beeper;
	for(const auto& c : cases)
	{
		beeper.PortWrite(0xFE, c.value, 100);
		EXPECT_EQ(beeper.MixLeft(), c.level) << std::hex << int(c.value);
		EXPECT_EQ(beeper.MixRight(), c.level) << std::hex << int(c.value);
	}
}

TEST(Beeper, AnOddPortDoesNotReachItThroughTheDeviceTable)
{
	auto devices = std::make_unique<eDevices>();
	auto* beeper = new eBeeper;
	ASSERT_TRUE(devices->_Add(DEVICE_BEEPER, beeper));
	devices->Init();
	devices->Out(0x00FF, 0x10, 100);
	EXPECT_EQ(beeper->MixLeft(), 0);
	devices->Out(0x00FE, 0x10, 200);
	EXPECT_EQ(beeper->MixLeft(), 8192);
}

namespace
{
// A program toggling the speaker every `half` T-states, for `frames` frames of 71680
// T-states; the left channel of everything rendered.
std::vector<int> SquareWave(dword half, int frames)
{
	auto beeper = std::make_unique<eBeeper>();
	std::vector<int> out;
	std::uint64_t edge = 0;
	bool high = false;
	for(int f = 0; f < frames; ++f)
	{
		const std::uint64_t frame_start = std::uint64_t(f) * 71680;
		beeper->FrameStart();
		for(; edge < frame_start + 71680; edge += half)
		{
			high = !high;
			beeper->PortWrite(0xFE, high ? 0x10 : 0x00, int(edge - frame_start));
		}
		beeper->FrameEnd(71680);
		xTest::TakeLeft(*beeper, &out);
	}
	return out;
}
} // namespace

TEST(Beeper, SquareWaveFromPortWritesHasItsFrequency)
{
	for(dword half : {1234u, 3977u, 5000u, 250u})
	{
		const std::vector<int> x = SquareWave(half, 50); // 50 frames: just over one second
		ASSERT_GE(x.size(), 44100u);
		const double expected = 3500000.0 / (2.0 * half);
		EXPECT_NEAR(xTest::CrossingFrequency(x, 4096, 44100), expected, 0.5) << "half period " << half;
	}
}

// 4032 output samples are exactly 320000 T-states, so a wave of 37 periods in that time is
// periodic in the sample stream and a 4032-point DFT sees every component on a bin: the odd
// harmonics of the square wave on multiples of 37, aliases of the harmonics above 22050 Hz
// (which fold back to bins that are no multiple of 37) elsewhere. Period 8648.6 T-states puts
// the edges between output samples. Aliased energy = all energy but DC minus that of the
// in-band harmonic bins.
namespace
{
constexpr int WINDOW = 4032;
constexpr dword WINDOW_TACTS = 320000;
constexpr int CYCLES = 37;
constexpr int EDGES = 2 * CYCLES;

dword EdgeTact(int j)
{
	return dword(std::uint64_t(j) * WINDOW_TACTS / EDGES);
}

// Aliased energy relative to the in-band harmonics, in dB, over x[begin, begin + WINDOW).
double AliasRatioDb(const std::vector<int>& x, size_t begin)
{
	double mean = 0, total = 0;
	for(int i = 0; i < WINDOW; ++i)
		mean += x[begin + i];
	mean /= WINDOW;
	for(int i = 0; i < WINDOW; ++i)
		total += (x[begin + i] - mean) * (x[begin + i] - mean);
	double harmonics = 0;
	for(int k = 1; k * CYCLES < WINDOW / 2; k += 2)
		harmonics += 2 * xTest::BinPower(x, begin, WINDOW, size_t(k * CYCLES)) / WINDOW; // bins k and N - k
	return 10 * std::log10((total - harmonics) / harmonics);
}
} // namespace

TEST(Beeper, BandLimitedEdgesAliasLessThanPointSampling)
{
	// Band-limited: the beeper driven at the edge tacts, one long frame of three windows.
	auto beeper = std::make_unique<eBeeper>();
	beeper->FrameStart();
	for(int j = 0; EdgeTact(j) < 3 * WINDOW_TACTS; ++j)
		beeper->PortWrite(0xFE, j % 2 ? 0x00 : 0x10, int(EdgeTact(j)));
	beeper->FrameEnd(3 * WINDOW_TACTS);
	std::vector<int> rendered;
	xTest::TakeLeft(*beeper, &rendered);
	ASSERT_EQ(rendered.size(), 3u * WINDOW);

	// Point-sampled: the same wave's level at each sample instant n x 3500000 / 44100 T-states.
	std::vector<int> sampled(3 * WINDOW);
	int edges_passed = 0;
	for(int n = 0; n < 3 * WINDOW; ++n)
	{
		while(std::uint64_t(EdgeTact(edges_passed)) * 44100 <= std::uint64_t(n) * 3500000)
			++edges_passed;
		sampled[n] = edges_passed % 2 ? 8192 : 0;
	}

	// The middle window: the renderer has settled and everything it needs lies inside the frame.
	const double band_limited = AliasRatioDb(rendered, WINDOW);
	const double point = AliasRatioDb(sampled, WINDOW);
	std::printf("aliased / in-band harmonic energy: band-limited %.2f dB, point-sampled %.2f dB\n", band_limited, point);
	RecordProperty("alias_db_band_limited", std::to_string(band_limited));
	RecordProperty("alias_db_point_sampled", std::to_string(point));
	EXPECT_LT(band_limited, point - 10.0);
}
