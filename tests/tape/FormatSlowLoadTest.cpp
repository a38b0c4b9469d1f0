// munchkin in the formats beyond the classic ones, loaded at real tape speed by the ROM.

#include "tests/tape/FormatLoad.h"

using namespace xTest;

class SlowFormatLoad : public testing::TestWithParam<eConversion>
{
};

TEST_P(SlowFormatLoad, MunchkinReachesItsTitleScreen)
{
	MUNCHKIN_CONVERSION_LOADS(GetParam(), false, 20000);
	EXPECT_EQ(d.Headless().Machine().CPU()->step_hook, nullptr);
}

INSTANTIATE_TEST_SUITE_P(Formats, SlowFormatLoad,
	testing::Values(eConversion::GENERAL_TZX, eConversion::CSW_TZX, eConversion::ZRLE_TZX, eConversion::PZX), ConversionTestName);
