// The twelve buttons: key codes, modifiers, the quit combination, reset and sound stepping.

#include <gtest/gtest.h>

#include "options/MachineOptions.h"
#include "options/OptionB.h"
#include "base/Report.h"
#include "platform/Keys.h"
#include "platform/ResetConfirm.h"
#include "ui/Desktop.h"
#include "tests/platform/FakeHandler.h"

using namespace xPlatform;

namespace
{
// Feeds button presses and releases to ProcessKey and checks what comes out: the keys and actions
// recorded by the fake handler, the quit flag, the "sound" option and the status line. Which
// buttons are held, the quit flag and the options live outside the fixture, so they are set to
// known values around each test. Tests that walk a table of cases must do the same again for each
// case, because SetUp runs once for the whole table. Expected flags are compared exactly, so one
// extra or missing modifier bit fails a case.
class Keys : public testing::Test
{
protected:
	void SetUp() override
	{
		ResetKeyState();
		OpQuit(false);
		xOptions::eOptionB::Find("joystick")->Value("kempston"); // the flag the cases expect
	}
	// Sets fixed values, not the ones found by SetUp, so an option changed before the test does
	// not come back.
	void TearDown() override
	{
		OpQuit(false);
		xOptions::eOptionB::Find("joystick")->Value("auto");
		xOptions::eOptionB::Find("sound")->Value("mix"); // BACKSPACE steps it
	}
	void Press(int key) { ProcessKey(key, true); }
	void Release(int key) { ProcessKey(key, false); }
	eFakeHandler handler;
};
} // namespace

TEST_F(Keys, ButtonsGiveTheirKeyCodes)
{
	// Code 0 stands for a key that types nothing by itself: TAB and BACKSPACE, which act as
	// modifiers, and keys outside the twelve buttons such as 'a'.
	const std::pair<int, char> cases[] = {{SDL_KEY_UP, 'u'}, {SDL_KEY_DOWN, 'd'}, {SDL_KEY_LEFT, 'l'},
		{SDL_KEY_RIGHT, 'r'}, {SDL_KEY_LCTRL, 'f'}, {SDL_KEY_LALT, 'e'}, {SDL_KEY_LSHIFT, ' '},
		{SDL_KEY_SPACE, '1'}, {SDL_KEY_RETURN, 'k'}, {SDL_KEY_ESCAPE, 'm'}, {SDL_KEY_TAB, 0},
		{SDL_KEY_BACKSPACE, 0}, {'a', 0}, {282, 0}};
	for(const auto& [sym, code] : cases)
	{
		// Press and release must give the same code, or a release would not let go of the key that
		// the press put down. The flags are set afresh before the second call, so nothing left by
		// the first can reach it.
		dword flags = KEY_FLAG_DOWN;
		EXPECT_EQ(TranslateKey(sym, flags), code) << sym;
		flags = 0;
		EXPECT_EQ(TranslateKey(sym, flags), code) << sym;
	}
}

TEST_F(Keys, ModifierMarksPressesButNeverReleases)
{
	Press(SDL_KEY_TAB);
	Press(SDL_KEY_UP);
	// TAB is still held here, yet the release is expected without KEY_FLAG_SHIFT.
	Release(SDL_KEY_UP);
	ASSERT_EQ(handler.keys.size(), 3u);
	EXPECT_EQ(handler.keys[0], (eFakeHandler::eKey{0, KEY_FLAG_KEMPSTON | KEY_FLAG_DOWN})); // TAB's own event
	EXPECT_EQ(handler.keys[1], (eFakeHandler::eKey{'u', KEY_FLAG_KEMPSTON | KEY_FLAG_DOWN | KEY_FLAG_SHIFT}));
	EXPECT_EQ(handler.keys[2], (eFakeHandler::eKey{'u', KEY_FLAG_KEMPSTON}));
	// TAB is let go first, so that the next press shows KEY_FLAG_ALT alone and not both modifiers.
	Release(SDL_KEY_TAB);
	Press(SDL_KEY_BACKSPACE);
	Press(SDL_KEY_LALT);
	EXPECT_EQ(handler.keys.back(), (eFakeHandler::eKey{'e', KEY_FLAG_KEMPSTON | KEY_FLAG_DOWN | KEY_FLAG_ALT}));
}

// TAB resets (asking first) and BACKSPACE steps the sound source only when tapped alone with
// the menu hidden, on the release; held with another button they are CAPS SHIFT and SYMBOL
// SHIFT.
TEST_F(Keys, ModifiersActOnlyWhenTappedAlone)
{
	struct
	{
		const char* name;
		bool menu;
		// Key and direction, true for a press, in the order they are fed.
		std::vector<std::pair<int, bool>> events;
		int resets;
		const char* sound; // the "sound" value afterwards
	} cases[] = {
		{"tab tapped once only asks", false, {{SDL_KEY_TAB, true}, {SDL_KEY_TAB, false}}, 0, "mix"},
		{"tab held with lshift (BREAK)", false,
			{{SDL_KEY_TAB, true}, {SDL_KEY_LSHIFT, true}, {SDL_KEY_LSHIFT, false}, {SDL_KEY_TAB, false}}, 0, "mix"},
		{"lshift released after tab", false,
			{{SDL_KEY_TAB, true}, {SDL_KEY_LSHIFT, true}, {SDL_KEY_TAB, false}, {SDL_KEY_LSHIFT, false}}, 0, "mix"},
		{"tab pressed while another button is held", false,
			{{SDL_KEY_UP, true}, {SDL_KEY_TAB, true}, {SDL_KEY_UP, false}, {SDL_KEY_TAB, false}}, 0, "mix"},
		{"a button pressed and released before tab", false,
			{{SDL_KEY_UP, true}, {SDL_KEY_UP, false}, {SDL_KEY_TAB, true}, {SDL_KEY_TAB, false}, {SDL_KEY_TAB, true},
				{SDL_KEY_TAB, false}},
			1, "mix"},
		{"tab tapped twice", false,
			{{SDL_KEY_TAB, true}, {SDL_KEY_TAB, false}, {SDL_KEY_TAB, true}, {SDL_KEY_TAB, false}}, 1, "mix"},
		{"tab tapped three times: the third asks again", false,
			{{SDL_KEY_TAB, true}, {SDL_KEY_TAB, false}, {SDL_KEY_TAB, true}, {SDL_KEY_TAB, false}, {SDL_KEY_TAB, true},
				{SDL_KEY_TAB, false}},
			1, "mix"},
		{"another button between the taps cancels", false,
			{{SDL_KEY_TAB, true}, {SDL_KEY_TAB, false}, {SDL_KEY_UP, true}, {SDL_KEY_UP, false}, {SDL_KEY_TAB, true},
				{SDL_KEY_TAB, false}},
			0, "mix"},
		{"tab under the menu", true, {{SDL_KEY_TAB, true}, {SDL_KEY_TAB, false}}, 0, "mix"},
		{"backspace tapped", false, {{SDL_KEY_BACKSPACE, true}, {SDL_KEY_BACKSPACE, false}}, 0, "beeper"},
		{"backspace held with down", false,
			{{SDL_KEY_BACKSPACE, true}, {SDL_KEY_DOWN, true}, {SDL_KEY_DOWN, false}, {SDL_KEY_BACKSPACE, false}}, 0,
			"mix"},
		{"backspace under the menu", true, {{SDL_KEY_BACKSPACE, true}, {SDL_KEY_BACKSPACE, false}}, 0, "mix"},
		{"tab and backspace together (extended mode)", false,
			{{SDL_KEY_TAB, true}, {SDL_KEY_BACKSPACE, true}, {SDL_KEY_BACKSPACE, false}, {SDL_KEY_TAB, false}}, 0,
			"mix"},
		{"backspace released before tab", false,
			{{SDL_KEY_BACKSPACE, true}, {SDL_KEY_TAB, true}, {SDL_KEY_TAB, false}, {SDL_KEY_BACKSPACE, false}}, 0,
			"mix"},
	};
	xOptions::eOptionB* sound = xOptions::eOptionB::Find("sound");
	for(const auto& c : cases)
	{
		// A case may end with a question still open: after three taps the third has asked again,
		// and the first tap of the next case would answer it with a reset.
		ResetKeyState();
		sound->Value("mix");
		handler.actions.clear();
		handler.menu = c.menu;
		for(const auto& [key, down] : c.events)
		{
			// Comparing the count around each single event catches an action that comes on the
			// press; the total checked after the sequence could not tell it from one on the
			// release.
			const size_t before = handler.actions.size();
			ProcessKey(key, down);
			if(down)
			{
				EXPECT_EQ(handler.actions.size(), before) << c.name << ": nothing happens on a press";
			}
		}
		// Compares the whole list, so an action of another kind fails too; with 0 resets the
		// expected list is empty.
		EXPECT_EQ(handler.actions, std::vector<int>(size_t(c.resets), ACTION_RESET)) << c.name;
		EXPECT_STREQ(sound->Value(), c.sound) << c.name;
	}
}

namespace
{
// Time in microseconds, the unit of WINDOW_US; it moves only when a tap sets it.
long long test_now = 0;
long long TestClock()
{
	return test_now;
}
} // namespace

// The question lasts two seconds of the interface's clock, and the status line says what
// each tap did.
TEST_F(Keys, TabAsksThenResetsWithinTwoSecondsAndBackspaceSaysTheSource)
{
	xUi::eDesktop::Clock(TestClock);
	// Press and release fall on the same instant, so the times below are also the times of the
	// releases, where a tap takes effect.
	const auto tap = [&](int key, long long at) {
		test_now = at;
		Press(key);
		Release(key);
	};
	tap(SDL_KEY_TAB, 1000000);
	EXPECT_STREQ(LastReport().text, "TAB again to reset");
	// One microsecond past the window: with two seconds, 3000001 against a question asked at
	// 1000000. The late tap counts as a new question.
	tap(SDL_KEY_TAB, 1000000 + eResetConfirm::WINDOW_US + 1);
	EXPECT_TRUE(handler.actions.empty()) << "too late: it asks again";
	EXPECT_STREQ(LastReport().text, "TAB again to reset");
	// At 5000000 this is 4 s after the first question but 1999999 us after the second, so it
	// resets only because the window runs from the latest question.
	tap(SDL_KEY_TAB, 1000000 + 2 * eResetConfirm::WINDOW_US);
	EXPECT_EQ(handler.actions, std::vector<int>{ACTION_RESET});
	EXPECT_STREQ(LastReport().text, "reset");
	xOptions::eOptionB::Find("sound")->Value("mix");
	tap(SDL_KEY_BACKSPACE, 9000000);
	EXPECT_STREQ(LastReport().text, "sound: beeper");
	// One microsecond after the last step: BACKSPACE asks nothing and needs no pause, so each tap
	// moves on by one source.
	tap(SDL_KEY_BACKSPACE, 9000001);
	EXPECT_STREQ(LastReport().text, "sound: ay");
	// TearDown leaves the clock alone, so the test has to let go of TestClock itself. The checks
	// above are EXPECTs, which carry on after a failure, so this line is still reached.
	xUi::eDesktop::Clock(nullptr);
}

TEST_F(Keys, TabHeldWithLshiftIsCapsShiftAndSpace)
{
	Press(SDL_KEY_TAB);
	Press(SDL_KEY_LSHIFT);
	EXPECT_EQ(handler.keys.back(), (eFakeHandler::eKey{' ', KEY_FLAG_KEMPSTON | KEY_FLAG_DOWN | KEY_FLAG_SHIFT}));
	Release(SDL_KEY_LSHIFT);
	Release(SDL_KEY_TAB);
	// TAB goes up last and alone, but LSHIFT was pressed during the hold, so it is no tap.
	EXPECT_TRUE(handler.actions.empty());
}

TEST_F(Keys, QuitNeedsReturnAndEscapeHeldTogether)
{
	struct
	{
		const char* name;
		std::vector<std::pair<int, bool>> events;
		bool quits;
	} cases[] = {
		{"return then escape", {{SDL_KEY_RETURN, true}, {SDL_KEY_ESCAPE, true}}, true},
		{"escape then return", {{SDL_KEY_ESCAPE, true}, {SDL_KEY_RETURN, true}}, true},
		{"one after the other",
			{{SDL_KEY_RETURN, true}, {SDL_KEY_RETURN, false}, {SDL_KEY_ESCAPE, true}}, false},
		{"escape alone", {{SDL_KEY_ESCAPE, true}, {SDL_KEY_UP, true}}, false},
	};
	for(const auto& c : cases)
	{
		ResetKeyState();
		// The flag stays up once raised; without this the first case's quit would show in the
		// cases that expect none.
		OpQuit(false);
		for(const auto& [key, down] : c.events)
			ProcessKey(key, down);
		// Read while the keys are still down, as the quit is due on the second press and not on a
		// release.
		EXPECT_EQ(OpQuit(), c.quits) << c.name;
	}
}

TEST_F(Keys, WhileBothQuitKeysAreHeldOnlyKeysWithEffectsAskAgain)
{
	Press(SDL_KEY_RETURN);
	Press(SDL_KEY_ESCAPE);
	ASSERT_TRUE(OpQuit());
	// Lowered by hand with both keys still held, so that a raised flag below can only come from
	// the press just before it. UP, which has a key code, leaves it down; 'a' and TAB, whose code
	// is 0, raise it.
	OpQuit(false);
	Press(SDL_KEY_UP);
	EXPECT_FALSE(OpQuit());
	Press('a');
	EXPECT_TRUE(OpQuit());
	OpQuit(false);
	handler.menu = true;
	Press(SDL_KEY_TAB);
	EXPECT_TRUE(OpQuit());
}
