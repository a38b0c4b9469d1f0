// The built program under a virtual X server: it opens its 400 x 240 window, shows the
// service ROM's boot menu centred between two 40-pixel bands, stores a screenshot when
// LSHIFT and SPACE are held together, and quits with status 0 when RETURN and ESCAPE are
// held together.

#include <gtest/gtest.h>

#include <string>
#include <thread>

#include "tests/support/RomRoot.h"
#include "tests/support/TestData.h"
#include "tests/window/Expected.h"
#include "tests/window/XSession.h"

namespace
{
using namespace std::chrono_literals;
} // namespace

TEST(Window, ProgramShowsTheBootMenuCentredAndQuitsWithReturnEscape)
{
	ZORVEXA_REQUIRE_NATIVE_PROGRAM();
	const std::string missing = xTest::eXSession::Missing();
	ASSERT_TRUE(missing.empty()) << missing << "is missing: the set-up installs it";
	ZORVEXA_ROM_ROOT(root, xTest::eRomSet::Shared);

	// What the picture must be: the same ROMs in the headless machine after the menu is up.
	xTest::ePicture expected;
	{
		xTools::eHeadless h;
		h.RunFrames(50);
		expected = xTest::PictureOf(h);
	}

	xTest::eXSession x;
	ASSERT_TRUE(x.Start());
	ASSERT_TRUE(x.Run(ZORVEXA_PROGRAM, root.Dir(), {"SDL_AUDIODRIVER=dummy"}));
	xTest::eFrame shot;
	const bool shown = x.WaitFor([&](const xTest::eFrame& f) { return f.Picture().Differences(expected) == 0; },
		20s, &shot);
	ASSERT_TRUE(x.Running()) << "the program ended early:\n" << x.Log();
	ASSERT_EQ(shot.width, 400);
	ASSERT_EQ(shot.height, 240);
	EXPECT_TRUE(shown) << shot.Picture().Differences(expected) << " pixels differ from the boot menu";
	for(int y = 0; y < 240; ++y)
		for(int x0 : {0, 39, 360, 399})
			EXPECT_EQ(shot.At(x0, y), 0) << "band pixel " << x0 << "," << y;

	// The screenshot combination: LSHIFT and SPACE held together.
	ASSERT_TRUE(x.Chord({"Shift_L", "space"}, 300ms));
	const std::string picture = root.Dir() + "/zorvexa-001.png";
	std::string png;
	for(int i = 0; i < 300 && !xTest::ReadFile(picture, &png); ++i)
		std::this_thread::sleep_for(100ms);
	EXPECT_EQ(png.substr(1, 3), "PNG") << "no screenshot at " << picture;

	ASSERT_TRUE(x.Press({"Return", "Escape"}));
	EXPECT_EQ(x.WaitExit(10s), 0) << "the program did not quit with status 0:\n" << x.Log();
}
