// "menu pauses": the emulated clock stands still while the menu or the browser is open, not
// while the on-screen keyboard types; a reset from the menu runs on to show itself; closing
// the menu goes on from the same T-state.

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>

#include "machine/Vazeze.h"
#include "options/OptionB.h"
#include "platform/VazezeHandler.h"
#include "tests/support/OptionValue.h"
#include "tests/platform/ShellFixture.h"
#include "tests/support/RomRoot.h"
#include "tools/runner/Headless.h"

namespace
{
class MenuPause : public eShellFixture
{
protected:
	void SetUp() override { Start(20); }
	// Types `keys` at the next frame and runs until they are all released.
	void Type(const std::string& keys)
	{
		ASSERT_TRUE(h->Schedule(std::to_string(h->Frame() + 1) + ":" + keys));
		h->RunFrames(12);
	}
	// The T-states that `frames` more loop steps run.
	std::uint64_t Ran(int frames)
	{
		const std::uint64_t t = h->Machine().T();
		h->RunFrames(frames);
		return h->Machine().T() - t;
	}
};
} // namespace

TEST_F(MenuPause, ClockStandsStillWhileTheMenuIsOpen)
{
	Type("MENU");
	ASSERT_TRUE(h->Handler().MenuPauses());
	EXPECT_EQ(Ran(100), 0u);
	Type("MENU");
	EXPECT_FALSE(h->Handler().MenuPauses());
	EXPECT_EQ(Ran(10), 10u * 71680) << "on at the machine's pace once closed";
}

TEST_F(MenuPause, KeyboardAndTheOptionOffLetItRun)
{
	Type("KEYBOARD");
	EXPECT_FALSE(h->Handler().MenuPauses()) << "the keyboard types into a running machine";
	EXPECT_EQ(Ran(10), 10u * 71680);
	Type("KEYBOARD");
	xTest::eOptionValue off("menu pauses", "off");
	Type("MENU");
	EXPECT_FALSE(h->Handler().MenuPauses());
	EXPECT_EQ(Ran(10), 10u * 71680);
}

TEST_F(MenuPause, ResetFromTheMenuRunsOnUntilItCloses)
{
	Type("MENU");
	ASSERT_EQ(Ran(5), 0u);
	h->Handler().DoAction(xPlatform::ACTION_RESET);
	EXPECT_GT(Ran(10), 0u) << "the reset shows what it did under the menu";
	Type("MENU");
	Type("MENU");
	EXPECT_EQ(Ran(10), 0u) << "opened again, the menu pauses again";
}

// Quick presses of the rewind line, several before the handler's next frame boundary, are
// each carried out: three go 15 s back.
TEST_F(MenuPause, RewindPressesInOneStepAreAllCarriedOut)
{
	h->RunFrames(20 * 50);
	Type("MENU");
	xOptions::eOptionB* rewind = xOptions::eOptionB::Find("rewind");
	ASSERT_NE(rewind, nullptr);
	for(int i = 0; i < 3; ++i)
		rewind->Change(true);
	h->RunFrames(1);
	EXPECT_EQ(h->Handler().RewoundSeconds(), 3 * xPlatform::eVazezeHandler::REWIND_STEP);
	EXPECT_STREQ(rewind->Value(), "-15s");
	Type("MENU");
}
