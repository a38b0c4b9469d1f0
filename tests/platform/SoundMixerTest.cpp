// The sum of the sound sources, channel by channel.

#include <gtest/gtest.h>

#include <cstdint>

#include "platform/SoundMixer.h"

using namespace xPlatform;

namespace
{
dword Pair(int left, int right)
{
	return dword(word(std::int16_t(left))) | dword(word(std::int16_t(right))) << 16;
}
} // namespace

TEST(SoundMix, SumsEachChannelAndSaturatesInsteadOfWrappingRound)
{
	// Three sources of different lengths: the shorter ones add silence after their end.
	const dword a[] = {Pair(100, -100), Pair(30000, -30000), Pair(32767, -32768), Pair(5, 6)};
	const dword b[] = {Pair(200, 50), Pair(30000, -30000), Pair(32767, -32768)};
	const dword c[] = {Pair(-50, 25), Pair(30000, -30000)};
	const dword* sources[] = {a, b, c};
	const dword lengths[] = {4, 3, 2};
	dword out[4] = {};
	MixSamples(sources, lengths, 3, out, 4);
	EXPECT_EQ(out[0], Pair(250, -25));
	EXPECT_EQ(out[1], Pair(32767, -32768)) << "full level on all: clipped, not wrapped round";
	EXPECT_EQ(out[2], Pair(32767, -32768));
	EXPECT_EQ(out[3], Pair(5, 6));
}
