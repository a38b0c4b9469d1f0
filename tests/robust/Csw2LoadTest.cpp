// munchkin.tap recorded as CSW version 2 files at 44.1 kHz, run-length and Z-RLE, starting
// low or high, loaded by the ROM at real tape speed as the TAP loads: to the title screen.

#include "tests/robust/Csw2Builder.h"
#include "tests/tape/LoadDriver.h"

using namespace xTest;

namespace
{
struct eCsw2Case
{
	byte compression;
	bool starts_high;
};

class Csw2Load : public testing::TestWithParam<eCsw2Case>
{
};
} // namespace

TEST_P(Csw2Load, MunchkinReachesItsTitleScreen)
{
	MUNCHKIN_LOAD(d, tap, blocks, eFormat::TAP);
	dword pulses = 0;
	const eBytes csw = Csw2(44100, GetParam().starts_high, RunsOf(tap, 44100, &pulses), pulses, GetParam().compression);
	ASSERT_TRUE(d.StartLoading("csw", csw, false));
	const eLoadResult r = d.Load(blocks, 20000);
	EXPECT_GT(r.loading_screen, 0) << d.Text();
	EXPECT_GE(r.code_loaded, r.loading_screen);
	EXPECT_GT(r.game_screen, 0) << d.Text();
}

INSTANTIATE_TEST_SUITE_P(Csw2, Csw2Load, testing::Values(eCsw2Case{1, false}, eCsw2Case{2, false}, eCsw2Case{2, true}),
	[](const testing::TestParamInfo<eCsw2Case>& info) {
		return std::string(info.param.compression == 2 ? "zrle" : "rle") + (info.param.starts_high ? "_high" : "_low");
	});
