// Real software loaded with fast tape on, from the TAP and from its TZX and CSW conversions;
// and a corrupted tape, which the ROM must report as a loading error.

#include <cstdio>

#include "tests/tape/LoadDriver.h"

using namespace xTest;

class FastLoad : public testing::TestWithParam<eFormat>
{
};

TEST_P(FastLoad, MunchkinReachesItsTitleScreen)
{
	MUNCHKIN_LOAD(d, image, blocks, GetParam());
	ASSERT_TRUE(d.StartLoading(FormatName(GetParam()), image, true));
	const eLoadResult r = d.Load(blocks, 2000);
	std::printf("fast %s: tape started at frame %d, loading screen %d, code %d, title screen %d\n", FormatName(GetParam()),
		r.tape_started, r.loading_screen, r.code_loaded, r.game_screen);
	EXPECT_GT(r.loading_screen, 0) << d.Text();
	EXPECT_GE(r.code_loaded, r.loading_screen);
	EXPECT_GT(r.game_screen, 0) << d.Text();
}

INSTANTIATE_TEST_SUITE_P(Formats, FastLoad, testing::Values(eFormat::TAP, eFormat::TZX, eFormat::CSW),
	[](const testing::TestParamInfo<eFormat>& info) { return std::string(FormatName(info.param)); });

TEST(FastLoadErrors, ABadChecksumIsATapeLoadingError)
{
	MUNCHKIN_LOAD(d, tap, blocks, eFormat::TAP);
	// One bit of the BASIC loader flipped, its checksum left as it was.
	eBytes bad = tap;
	bad[2 + 19 + 2 + 10] ^= 0x01;
	ASSERT_TRUE(d.StartLoading("tap", bad, true));
	EXPECT_TRUE(d.Headless().RunUntil([&] { return d.Text().find("R Tape loading error") != std::string::npos; }, 1000))
		<< d.Text();
	EXPECT_FALSE(d.MemoryHolds(0x4000, blocks[3]));
}
