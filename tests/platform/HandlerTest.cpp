// The machine handler: key routing by joystick mode, actions, pause and the picture.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <memory>

#include "machine/Vazeze.h"
#include "platform/VazezeHandler.h"
#include "tests/support/RomRoot.h"

using namespace xPlatform;

TEST(JoystickRemap, TableOfModes)
{
	struct
	{
		dword mode;
		char key;
		bool down, shift_in;
		char expected;
		bool shift_out;
	} cases[] = {
		{KEY_FLAG_CURSOR, 'l', true, false, '5', true},
		{KEY_FLAG_CURSOR, 'r', true, false, '8', true},
		{KEY_FLAG_CURSOR, 'd', true, false, '6', true},
		{KEY_FLAG_CURSOR, 'u', true, false, '7', true},
		{KEY_FLAG_CURSOR, 'u', false, true, '7', false}, // release lets CAPS SHIFT go
		{KEY_FLAG_CURSOR, 'f', true, true, '0', false},
		{KEY_FLAG_QAOP, 'l', true, false, 'O', false},
		{KEY_FLAG_QAOP, 'r', true, false, 'P', false},
		{KEY_FLAG_QAOP, 'd', true, false, 'A', false},
		{KEY_FLAG_QAOP, 'u', true, false, 'Q', false},
		{KEY_FLAG_QAOP, 'f', true, true, ' ', true}, // TAB held: CAPS SHIFT with SPACE
		{KEY_FLAG_SINCLAIR2, 'l', true, false, '6', false},
		{KEY_FLAG_SINCLAIR2, 'r', true, false, '7', false},
		{KEY_FLAG_SINCLAIR2, 'd', true, false, '8', false},
		{KEY_FLAG_SINCLAIR2, 'u', true, false, '9', false},
		{KEY_FLAG_SINCLAIR2, 'f', true, false, '0', false},
		{KEY_FLAG_KEMPSTON, 'u', true, false, 'u', false},
		{KEY_FLAG_CURSOR, 'A', true, true, 'A', true},
		{KEY_FLAG_CURSOR, 0, true, true, 0, true},
		{KEY_FLAG_KEMPSTON | KEY_FLAG_QAOP | KEY_FLAG_CURSOR, 'u', true, false, '7', true}, // first of the three
	};
	for(const auto& c : cases)
	{
		bool shift = c.shift_in;
		const char key = RemapJoystickKey(c.key, c.mode | (c.down ? dword(KEY_FLAG_DOWN) : 0), &shift);
		EXPECT_EQ(key, c.expected) << std::hex << c.mode << " " << c.key;
		EXPECT_EQ(shift, c.shift_out) << std::hex << c.mode << " " << c.key;
	}
}

namespace
{
class Handler : public testing::Test
{
protected:
	// The handler reads and writes the options file in the working directory: a private one
	// keeps the project's own out of the tests (the ROM images are not needed here).
	void SetUp() override
	{
		root = std::make_unique<xTest::eRomRoot>(xTest::eRomSet::Shared);
		handler.OnInit();
	}
	void TearDown() override
	{
		handler.OnDone();
		root.reset();
	}
	std::unique_ptr<xTest::eRomRoot> root;
	// The key bits of a half-row (bit 6, the tape's EAR input, is not the keyboard's).
	byte In(word port) { return handler.Machine()->Devices().In(port, 0) & 0xBF; }
	eVazezeHandler handler;
};
} // namespace

TEST_F(Handler, CursorModeHoldsCapsShiftWithTheDigit)
{
	handler.OnKey('u', KEY_FLAG_CURSOR | KEY_FLAG_DOWN);
	EXPECT_EQ(In(0xEFFE), 0xBF & ~0x08); // 7
	EXPECT_EQ(In(0xFEFE), 0xBF & ~0x01); // CAPS SHIFT
	handler.OnKey('u', KEY_FLAG_CURSOR);
	EXPECT_EQ(In(0xEFFE), 0xBF);
	EXPECT_EQ(In(0xFEFE), 0xBF);
}

TEST_F(Handler, KempstonModeReachesTheJoystickAndOnlyTheShiftsOfTheKeyboard)
{
	handler.OnKey('f', KEY_FLAG_KEMPSTON | KEY_FLAG_DOWN);
	handler.OnKey('u', KEY_FLAG_KEMPSTON | KEY_FLAG_DOWN);
	EXPECT_EQ(handler.Machine()->Devices().In(0x001F, 0), 0x18);
	EXPECT_EQ(In(0x00FE), 0xBF);
	handler.OnKey('u', KEY_FLAG_KEMPSTON);
	EXPECT_EQ(handler.Machine()->Devices().In(0x001F, 0), 0x10);
}

TEST_F(Handler, OnScreenKeyboardKeysBypassTheInterface)
{
	handler.OnKey('P', KEY_FLAG_DOWN | KEY_FLAG_ALT | KEY_FLAG_BYPASS_UI | KEY_FLAG_KEMPSTON);
	EXPECT_EQ(In(0xDFFE), 0xBF & ~0x01);  // P
	EXPECT_EQ(In(0x7FFE), 0xBF & ~0x02);  // SYMBOL SHIFT
}

TEST_F(Handler, ActionsAndPause)
{
	eVazeze& m = *handler.Machine();
	EXPECT_EQ(handler.DoAction(ACTION_TAPE_TOGGLE), 3);
	EXPECT_EQ(handler.DoAction(ACTION_TAPE_QUERY), 3);
	EXPECT_EQ(handler.DoAction(99), -1);
	handler.OnLoop();
	EXPECT_EQ(m.T(), 71680u);
	handler.Pause(true);
	handler.OnLoop();
	EXPECT_EQ(m.T(), 71680u);
	handler.Pause(false);
	handler.OnLoop();
	EXPECT_EQ(m.T(), 2u * 71680u);
	EXPECT_EQ(handler.DoAction(ACTION_RESET), 0);
	EXPECT_EQ(handler.SoundSourceCount(), 4) << "the beeper, the AY, the tape and their mix";
	EXPECT_FALSE(handler.FastTapeActive());
	EXPECT_NE(handler.ScreenData(), nullptr);
	EXPECT_EQ(handler.UiScreenData(), nullptr);
	EXPECT_STREQ(handler.Caption(), "Zorvexa");
}

TEST(HandlerStartUp, PrintsNothingWhenEverythingIsThereAndNamesWhatIsMissing)
{
	{
		xTest::eRomRoot root(xTest::eRomSet::Shared);
		if(!root.Missing().empty())
			GTEST_SKIP() << root.Missing();
		eVazezeHandler handler;
		testing::internal::CaptureStderr();
		handler.OnInit(); // no options file yet: the defaults, silently
		handler.OnDone();
		EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
		// Without the font and the TR-DOS image, one line names each and what will not work.
		std::remove("res/font/spxtrm4f.fnt");
		std::remove("res/rom/dos513f.rom");
		testing::internal::CaptureStderr();
		handler.OnInit();
		handler.OnDone();
		const std::string err = testing::internal::GetCapturedStderr();
		EXPECT_NE(err.find("res/font/spxtrm4f.fnt"), std::string::npos) << err;
		EXPECT_NE(err.find("res/rom/dos513f.rom"), std::string::npos) << err;
		EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 2) << err;
	}
}
