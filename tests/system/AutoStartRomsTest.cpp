// Auto-play of a tape with every ROM set, both ways it can start: the Sinclair ROMs and the
// open replacement, whose BASIC spells keywords out and whose 128K ROM hands over to its 48K
// BASIC at once. The tape loads to its loading screen and on into the game each time.

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "board/Memory.h"
#include "machine/Vazeze.h"
#include "platform/Handler.h"
#include "platform/VazezeHandler.h"
#include "tests/support/OptionValue.h"
#include "tests/support/RomRoot.h"
#include "tests/support/TestData.h"
#include "tools/runner/Headless.h"
#include "tools/runner/ScreenText.h"

using xTest::eRomSet;

namespace
{
struct eRomsAndStart
{
	const char* name;
	eRomSet roms;
	const char* tape_start;
};

class AutoStartRoms : public testing::TestWithParam<eRomsAndStart>
{
};
} // namespace

TEST_P(AutoStartRoms, TapeLoadsIntoTheGame)
{
	ZORVEXA_REQUIRE_TESTDATA(file, "media/munchkin.tap");
	std::string tap;
	ASSERT_TRUE(xTest::ReadFile(file, &tap));
	ZORVEXA_ROM_ROOT(root, GetParam().roms);
	xTest::eOptionValue start("tape start", GetParam().tape_start);
	xTools::eHeadless h;
	ASSERT_TRUE(h.Handler().OpenFile("munchkin.tap", tap.data(), tap.size()));
	// The tape's fourth block is the loading screen.
	const size_t screen_block = (2 + 19) + (2 + 104) + (2 + 19) + 2 + 1;
	const byte* screen = reinterpret_cast<const byte*>(tap.data()) + screen_block;
	const auto loaded = [&] { return std::equal(screen, screen + 6912, h.Machine().Memory()->PagePtr(RAM_5)); };
	ASSERT_TRUE(h.RunUntil(loaded, 900)) << "no loading screen by frame " << h.Frame() << ":\n"
										 << xTools::ScreenTextJoined(h.Machine());
	EXPECT_EQ(h.Handler().Macro(), nullptr);
	h.RunFrames(150);
	ASSERT_TRUE(h.Schedule(std::to_string(h.Frame()) + ":ENTER"));
	EXPECT_TRUE(h.RunUntil(
		[&] { return xTools::ScreenTextJoined(h.Machine()).find("PRESS ANY KEY") != std::string::npos; }, 200))
		<< xTools::ScreenTextJoined(h.Machine());
}

INSTANTIATE_TEST_SUITE_P(RomSets, AutoStartRoms,
	testing::Values(eRomsAndStart{"shared_48k", eRomSet::Shared, "48k"},
		eRomsAndStart{"shared_128k", eRomSet::Shared, "128k"}, eRomsAndStart{"opense_48k", eRomSet::OpenSE, "48k"},
		eRomsAndStart{"opense_128k", eRomSet::OpenSE, "128k"}),
	[](const testing::TestParamInfo<eRomsAndStart>& info) { return std::string(info.param.name); });
