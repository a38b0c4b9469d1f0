// Real software loaded at real tape speed by the ROM's own loader, with no fast loading.

#include <cstdio>

#include "tests/tape/LoadDriver.h"

using namespace xTest;

// Loads the tape in each format with the fast flag off, then checks the frames at which its stages
// were reached.
class SlowLoad : public testing::TestWithParam<eFormat>
{
};

TEST_P(SlowLoad, MunchkinReachesItsTitleScreen)
{
	MUNCHKIN_LOAD(d, image, blocks, GetParam());
	ASSERT_TRUE(d.StartLoading(FormatName(GetParam()), image, false));
	const eLoadResult r = d.Load(blocks, 20000);
	std::printf("slow %s: tape started at frame %d, loading screen %d, code %d, title screen %d\n", FormatName(GetParam()),
		r.tape_started, r.loading_screen, r.code_loaded, r.game_screen);
	// A hook still set here could mean that the ROM's loader did not do the work alone.
	EXPECT_EQ(d.Headless().Machine().CPU()->step_hook, nullptr);
	EXPECT_GT(r.loading_screen, 0) << d.Text();
	// Strictly later, since at tape speed the code needs further frames after the screen; an equal
	// frame fails.
	EXPECT_GT(r.code_loaded, r.loading_screen);
	EXPECT_GT(r.game_screen, 0) << d.Text();
}

INSTANTIATE_TEST_SUITE_P(Formats, SlowLoad, testing::Values(eFormat::TAP, eFormat::TZX, eFormat::CSW),
	[](const testing::TestParamInfo<eFormat>& info) { return std::string(FormatName(info.param)); });
