// Real software loaded from the TAP and from its TZX and CSW conversions: with fast tape on
// (Fast/*) and at real tape speed by the ROM's own loader (Slow/*, under the label slow);
// and a corrupted tape, which the ROM must report as a loading error.

#include <cstdio>
#include <ostream>

#include "tests/tape/LoadDriver.h"

using namespace xTest;

namespace
{
struct eLoadCase
{
	eFormat format;
	bool fast;
};
std::string LoadCaseName(const testing::TestParamInfo<eLoadCase>& info)
{
	return FormatName(info.param.format);
}
void PrintTo(const eLoadCase& c, std::ostream* out)
{
	*out << FormatName(c.format) << (c.fast ? ", fast" : ", at tape speed");
}
} // namespace

class MunchkinLoad : public testing::TestWithParam<eLoadCase>
{
};

TEST_P(MunchkinLoad, ReachesItsTitleScreen)
{
	const eLoadCase c = GetParam();
	MUNCHKIN_LOAD(d, image, blocks, c.format);
	ASSERT_TRUE(d.StartLoading(FormatName(c.format), image, c.fast));
	const eLoadResult r = d.Load(blocks, c.fast ? 2000 : 20000);
	std::printf("%s %s: tape started at frame %d, loading screen %d, code %d, title screen %d\n", c.fast ? "fast" : "slow",
		FormatName(c.format), r.tape_started, r.loading_screen, r.code_loaded, r.game_screen);
	if(!c.fast)
	{
		EXPECT_EQ(d.Headless().Machine().CPU()->step_hook, nullptr);
	}
	EXPECT_GT(r.loading_screen, 0) << d.Text();
	// At tape speed the code comes frames after the screen; fast, it may be the same frame.
	EXPECT_GE(r.code_loaded, r.loading_screen + (c.fast ? 0 : 1));
	EXPECT_GT(r.game_screen, 0) << d.Text();
}

INSTANTIATE_TEST_SUITE_P(Fast, MunchkinLoad,
	testing::Values(eLoadCase{eFormat::TAP, true}, eLoadCase{eFormat::TZX, true}, eLoadCase{eFormat::CSW, true}), LoadCaseName);
INSTANTIATE_TEST_SUITE_P(Slow, MunchkinLoad,
	testing::Values(eLoadCase{eFormat::TAP, false}, eLoadCase{eFormat::TZX, false}, eLoadCase{eFormat::CSW, false}), LoadCaseName);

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
