// munchkin in the formats beyond the classic ones, loaded with fast tape on.

#include "tests/tape/FormatLoad.h"

using namespace xTest;

class FastFormatLoad : public testing::TestWithParam<eConversion>
{
};

TEST_P(FastFormatLoad, MunchkinReachesItsTitleScreen)
{
	MUNCHKIN_CONVERSION_LOADS(GetParam(), true, 2000);
}

INSTANTIATE_TEST_SUITE_P(Formats, FastFormatLoad,
	testing::Values(eConversion::GENERAL_TZX, eConversion::CSW_TZX, eConversion::ZRLE_TZX, eConversion::PZX), ConversionTestName);
