// Fast-forward: TAB and BACKSPACE held together, or the menu's line, make a loop step run
// ten frames with one frame's sound, "x10" on the status line; letting go returns to one.

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>

#include "base/Request.h"
#include "machine/Vazeze.h"
#include "options/MachineOptions.h"
#include "options/OptionB.h"
#include "platform/Keys.h"
#include "platform/VazezeHandler.h"
#include "tests/platform/ShellFixture.h"
#include "tests/support/RomRoot.h"
#include "tools/runner/Headless.h"
#include "ui/StatusLine.h"

namespace
{
using namespace xPlatform;

constexpr std::uint64_t FRAME = 71680;

class FastForward : public eShellFixture
{
protected:
	void SetUp() override
	{
		ResetKeyState();
		Start(20);
	}
	void TearDown() override
	{
		if(xOptions::eOptionB* line = xOptions::eOptionB::Find("fast-forward"))
			line->Value("off");
		ResetKeyState();
		eShellFixture::TearDown();
	}
	// The T-states that one more loop step runs.
	std::uint64_t Step()
	{
		const std::uint64_t t = h->Machine().T();
		h->RunFrames(1);
		return h->Machine().T() - t;
	}
	const std::string& Status() const { return h->Handler().StatusLine()->Shown(); }
};
} // namespace

TEST_F(FastForward, TabWithBackspaceRunsTenFramesAStepWhileBothAreHeld)
{
	const std::string sound = xOptions::eOptionB::Find("sound")->Value();
	ProcessKey(SDL_KEY_TAB, true);
	EXPECT_EQ(Step(), FRAME) << "TAB alone is CAPS SHIFT";
	ProcessKey(SDL_KEY_BACKSPACE, true);
	EXPECT_EQ(Step(), 10 * FRAME);
	EXPECT_EQ(h->Handler().Speed(), 10);
	EXPECT_EQ(Status(), "x10");
	ProcessKey(SDL_KEY_BACKSPACE, false);
	EXPECT_EQ(Step(), FRAME) << "one let go: back to the machine's speed";
	ProcessKey(SDL_KEY_BACKSPACE, true);
	EXPECT_EQ(Step(), 10 * FRAME);
	ProcessKey(SDL_KEY_TAB, false);
	ProcessKey(SDL_KEY_BACKSPACE, false);
	EXPECT_EQ(Step(), FRAME);
	h->RunFrames(150); // past any message
	EXPECT_EQ(Status(), "");
	// Neither button's tap went off: no reset asked, no sound source stepped.
	EXPECT_EQ(std::string(xOptions::eOptionB::Find("sound")->Value()), sound);
}

TEST_F(FastForward, TheMenuLineRunsFastOnceTheMenuClosesUntilItIsOff)
{
	xOptions::eOptionB* line = xOptions::eOptionB::Find("fast-forward");
	ASSERT_NE(line, nullptr);
	ASSERT_TRUE(line->shown_in_menu);
	ASSERT_TRUE(h->Schedule(std::to_string(h->Frame() + 1) + ":MENU"));
	h->RunFrames(3);
	line->Change(true);
	EXPECT_STREQ(line->Value(), "x10");
	EXPECT_EQ(Step(), 0u) << "the open menu holds the machine";
	ASSERT_TRUE(h->Schedule(std::to_string(h->Frame() + 1) + ":MENU"));
	h->RunFrames(3);
	EXPECT_EQ(Step(), 10 * FRAME);
	// The buttons' pair ending leaves the line's request standing.
	ProcessKey(SDL_KEY_TAB, true);
	ProcessKey(SDL_KEY_BACKSPACE, true);
	ProcessKey(SDL_KEY_BACKSPACE, false);
	EXPECT_EQ(Step(), 10 * FRAME);
	ProcessKey(SDL_KEY_TAB, false);
	line->Change(true);
	EXPECT_STREQ(line->Value(), "off");
	EXPECT_EQ(Step(), FRAME);
}

TEST_F(FastForward, AStepKeepsOneFrameOfSound)
{
	// The handler's step leaves the sources what one frame made, so the sound device paces
	// the loop as ever; the front end queues it as silence.
	ProcessKey(SDL_KEY_TAB, true);
	ProcessKey(SDL_KEY_BACKSPACE, true);
	h->RunFrames(2);
	for(int s = 0; s < eVazezeHandler::SOUND_SOURCES; ++s)
		h->Handler().AudioDataUse(s, h->Handler().AudioDataReady(s));
	h->Handler().OnLoop();
	const dword fast = h->Handler().AudioDataReady(0);
	ProcessKey(SDL_KEY_TAB, false);
	h->RunFrames(2);
	for(int s = 0; s < eVazezeHandler::SOUND_SOURCES; ++s)
		h->Handler().AudioDataUse(s, h->Handler().AudioDataReady(s));
	h->Handler().OnLoop();
	const dword normal = h->Handler().AudioDataReady(0);
	EXPECT_GT(normal, 0u);
	EXPECT_NEAR(double(fast), double(normal), 8.0);
}
