// Real software through a snapshot: munchkin loaded from its tape, run into its title
// screen, stored as SNA and loaded into a fresh machine, which then runs on exactly as the
// original does. In 48K mode and in 128K mode.

#include <gtest/gtest.h>

#include "platform/VazezeHandler.h"
#include "tests/snapshot/RoundTrip.h"
#include "tests/support/RomRoot.h"
#include "tests/support/TestData.h"
#include "tools/runner/Headless.h"
#include "tools/runner/ScreenText.h"

class MunchkinRoundTrip : public testing::TestWithParam<bool>
{
};

TEST_P(MunchkinRoundTrip, StoredAndLoadedRunsOnTheSame)
{
	ZORVEXA_REQUIRE_TESTDATA(file, "media/munchkin.tap");
	ZORVEXA_ROM_ROOT(root, xTest::eRomSet::Shared);
	xTools::eHeadless h(GetParam());
	ASSERT_TRUE(h.Handler().OpenFile(file.c_str(), nullptr, 0));
	// Fast loading ends at the BASIC loader's PAUSE 0 after about 470 frames; ENTER goes on
	// into the game, whose title screen then animates.
	h.RunFrames(600);
	ASSERT_TRUE(h.Schedule("600:ENTER"));
	h.RunFrames(150);
	const std::string text = xTools::ScreenTextJoined(h.Machine());
	ASSERT_NE(text.find("PRESS ANY KEY"), std::string::npos) << "not at the title screen:\n" << text;
	xTest::ExpectSnaRoundTrip(h);
}

INSTANTIATE_TEST_SUITE_P(Modes, MunchkinRoundTrip, testing::Values(true, false),
	[](const testing::TestParamInfo<bool>& info) { return info.param ? "mode48k" : "mode128k"; });
