// The pulses of every test image, played from its first block to its end, against the
// pulses the recorder played from the same images when it expanded a whole tape into one
// stream at open time: the same count, the same lengths in the same order (a fingerprint
// of the whole sequence) and the same block starts. The fingerprints were taken from that
// expansion before the recorder began to produce pulses as it plays.

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "tape/CswImage.h"
#include "tape/TapImage.h"
#include "tape/TzxImage.h"
#include "tests/support/TestData.h"
#include "tests/tape/SampleImages.h"
#include "tests/tape/StreamView.h"

using namespace xTest;

namespace
{
struct eDigest
{
	const char* name; // a file of the test data, "FILE>tzx" or "FILE>csw" for its conversions, or a sample
	size_t pulses;
	std::uint64_t fingerprint;
	size_t blocks;
	std::uint64_t block_fingerprint;
};

const eDigest digests[] = {
	{"munchkin.tap", 595582, 0x9a78dacf72bbdf4bull, 6, 0xd52b19e841d70d71ull},
	{"munchkin.tap>tzx", 595582, 0x9a78dacf72bbdf4bull, 6, 0xd52b19e841d70d71ull},
	{"munchkin.tap>csw", 595583, 0x9fd5253ed0b628ffull, 1, 0x315446a086a23133ull},
	{"tiny-game.tap", 30708, 0x519cffa91943c683ull, 4, 0x6b7705d9fb01f95cull},
	{"tiny-game.tap>tzx", 30708, 0x519cffa91943c683ull, 4, 0x6b7705d9fb01f95cull},
	{"tiny-game.tap>csw", 30709, 0x1a68678364dfdd6bull, 1, 0x315446a086a23133ull},
	{"compat/47loader-bidi.tzx", 155342, 0x33e9c206ea9a596full, 220, 0xef5a4b60c6915229ull},
	{"compat/47loader-countdown.tzx", 133258, 0x011af3f5cc6f6330ull, 31, 0x16de377f3b77c910ull},
	{"compat/47loader-linear.tzx", 151406, 0xc9d967b337ec96d3ull, 220, 0xf21e9959dcc44b85ull},
	{"compat/47loader-reverse.tzx", 128797, 0x98595c7e693d3aacull, 3, 0x2d86819b1b5eb4fbull},
	{"compat/47loader-rle.tzx", 64573, 0xd007ea6c93260580ull, 3, 0xd6a5ec6e1ac8f05aull},
	{"compat/47loader-simple.tzx", 128938, 0x899d86e87e829a74ull, 3, 0x6ab4c5f64c982d4dull},
	{"compat/47loader-squares.tzx", 152418, 0x8eef6f47b6d9c898ull, 197, 0xa153c39f5a4f9a58ull},
	{"compat/dogmole.tzx", 460936, 0x4fbbae2845fcaf7full, 5, 0x62366abfe706c5eaull},
	{"compat/rainbow-128.tzx", 953362, 0xe87df54b9a890a6bull, 10, 0x3354bb759ebf011bull},
	{"every-classic-block.tzx", 24609, 0x76cf49a7265de8d0ull, 14, 0xc1bb584b19c5a282ull},
	{"large.tzx", 8516875, 0xbc4319d8be7c0647ull, 21, 0x6e4957174f079c1cull},
	{"three-blocks.tap", 30881, 0x96491930f4471dc7ull, 3, 0x75d5f5c79a1ea787ull},
	{"three-blocks.csw", 30882, 0x356432df37a90809ull, 1, 0x315446a086a23133ull},
};

// The image a digest was taken from; false when it is a file that the test data lacks.
bool Image(const std::string& name, std::string* type, eBytes* bytes)
{
	for(const eSampleImage& s : SyntheticImages())
	{
		if(s.name == name)
		{
			*type = s.type;
			*bytes = s.bytes;
			return true;
		}
	}
	const size_t arrow = name.find('>');
	const std::string file = TestDataFile("media/" + name.substr(0, arrow));
	std::string data;
	if(file.empty() || !ReadFile(file, &data))
		return false;
	*bytes = eBytes(data.begin(), data.end());
	*type = name.substr(name.rfind('.') + 1, 3);
	if(arrow != std::string::npos)
	{
		*type = name.substr(arrow + 1);
		*bytes = *type == "tzx" ? TapToTzx(*bytes) : TapToCsw(*bytes, 44100);
	}
	return true;
}
} // namespace

TEST(TapeExpansion, EveryTestImagePlaysThePulsesOfTheWholeTapeExpansion)
{
	int compared = 0;
	for(const eDigest& d : digests)
	{
		std::string type;
		eBytes bytes;
		if(!Image(d.name, &type, &bytes))
			continue;
		const eTapeParser parser = type == "tap" ? xTape::ParseTap : type == "tzx" ? xTape::ParseTzx : xTape::ParseCsw;
		const eExpansion e = Expand(parser, bytes);
		ASSERT_TRUE(e.ok) << d.name << ": " << e.why;
		EXPECT_EQ(e.pulses.size(), d.pulses) << d.name;
		EXPECT_EQ(Fingerprint(e.pulses), d.fingerprint) << d.name;
		EXPECT_EQ(e.blocks.size(), d.blocks) << d.name;
		EXPECT_EQ(Fingerprint(e.blocks), d.block_fingerprint) << d.name;
		++compared;
	}
	if(compared < int(std::size(digests)))
		std::printf("compared %d of %zu images (the shared test data is incomplete)\n", compared, std::size(digests));
	EXPECT_GE(compared, 5); // at least the samples made here
}
