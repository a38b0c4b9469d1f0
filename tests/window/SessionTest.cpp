// The whole program as a user holds it, under a virtual X server: the menu opens over the
// picture, the file browser opens a tape that loads and runs by itself, the machine's state
// is saved, lost by a reset and brought back, the on-screen keyboard types into BASIC, and
// a changed option outlives the program in its options file. Every step is checked on the
// screen against what the headless machine shows for the same ROMs and keys.

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>

#include "board/Memory.h"
#include "machine/Vazeze.h"
#include "options/OptionB.h"
#include "platform/VazezeHandler.h"
#include "tape/Tape.h"
#include "tests/support/RomRoot.h"
#include "tests/support/TestData.h"
#include "tests/window/Expected.h"
#include "tests/window/UserSteps.h"
#include "tests/window/WindowFixture.h"

using namespace std::chrono_literals;
using namespace xTest;

namespace
{
// The picture of 48K BASIC at line 23, the editing line: five character cells.
constexpr xUi::eRect EDIT_LINE_START = {32, 24 + 23 * 8, 32 + 5 * 8, 24 + 24 * 8};
// The picture below the on-screen keyboard down to the editing line, where the lines a
// key's repeats would fill appear.
const std::vector<xUi::eRect> BELOW_KEYBOARD = {{0, KEYBOARD_AREA.bottom, ePicture::WIDTH, EDIT_LINE_START.top}};
// The menu's lines, by the option each shows.
int JoystickLine()
{
	return MenuLineOf("joystick");
}
int SaveLine()
{
	return MenuLineOf("save state");
}
int LoadLine()
{
	return MenuLineOf("load state");
}
int ResetLine()
{
	return MenuLineOf("reset");
}
int QuitLine()
{
	return MenuLineOf("quit");
}
// The on-screen keys "1" and "P" (row 1, column 9).
constexpr int KEY_1 = 0, KEY_P = 19;

void WriteFile(const std::string& path, const std::string& data)
{
	FILE* f = std::fopen(path.c_str(), "wb");
	ASSERT_NE(f, nullptr) << path;
	EXPECT_EQ(std::fwrite(data.data(), 1, data.size(), f), data.size());
	std::fclose(f);
}

// The first text line of the screen that begins with the five cells that `typed` shows at
// the start of the editing line; -1 when none does.
int LineStartingLike(const ePicture& shown, const ePicture& typed)
{
	for(int line = 0; line < 24; ++line)
	{
		int differences = 0;
		for(int y = 0; y < 8; ++y)
			for(int x = EDIT_LINE_START.left; x < EDIT_LINE_START.right; ++x)
				differences += shown.At(x, 24 + line * 8 + y) != typed.At(x, EDIT_LINE_START.top + y);
		if(!differences)
			return line;
	}
	return -1;
}

// The panel colour over a colour of the picture: a quarter of it plus 0x10 on each channel.
word PanelOver(word picture)
{
	const auto* found = std::find(xPlatform::palette16.begin(), xPlatform::palette16.end(), picture);
	const dword c = xPlatform::palette32[size_t(found - xPlatform::palette16.begin()) % 16];
	const auto channel = [&](int shift) { return ((c >> shift & 0xFF) >> 2) + 0x10; };
	return xPlatform::Rgb565(channel(0), channel(8), channel(16));
}

class WindowSession : public eWindowFixture
{
protected:
	void StartProgram() { ASSERT_TRUE(x.Run(ZORVEXA_PROGRAM, root->Dir(), {"SDL_AUDIODRIVER=dummy"})); }
	std::string Options()
	{
		std::string xml;
		ReadFile(root->Dir() + "/zorvexa.xml", &xml);
		return xml;
	}
	eFrame Now()
	{
		eFrame f;
		EXPECT_TRUE(x.Grab(&f));
		return f;
	}
};

// The menu line of "joystick" as the headless interface draws it with the focus on it.
ePicture JoystickLine(const char* value)
{
	xOptions::eOptionB* joystick = xOptions::eOptionB::Find("joystick");
	const std::string old = joystick->Value();
	joystick->Value(value);
	xTools::eHeadless h(true);
	h.RunFrames(10);
	PressKey(h, 'm');
	for(int k = 0; k < JoystickLine(); ++k)
		PressKey(h, 'd');
	const ePicture p = PictureOf(h);
	joystick->Value(old.c_str());
	return p;
}
} // namespace

TEST_F(WindowSession, TapeFromTheBrowserRunsAndItsStateSurvivesSaveResetAndLoad)
{
	ZORVEXA_REQUIRE_TESTDATA(tap_file, "media/munchkin.tap");
	std::string tap;
	ASSERT_TRUE(ReadFile(tap_file, &tap));
	const std::string games = root->Dir() + "/games";
	ASSERT_EQ(mkdir(games.c_str(), 0755), 0);
	WriteFile(games + "/munchkin.tap", tap);
	// The browser opens in the folder of the last file: ".." and then the tape.
	WriteOptions(root->Dir(), {{"last_file", games + "/munchkin.tap"}});

	ePicture boot, menu, loading, title;
	{
		xTools::eHeadless h;
		h.RunFrames(50);
		boot = PictureOf(h);
		PressKey(h, 'm');
		menu = PictureOf(h);
	}
	{
		xTools::eHeadless h;
		ASSERT_TRUE(RunToLoadingScreen(h, tap));
		loading = PictureOf(h);
		ASSERT_TRUE(h.Schedule(std::to_string(h.Frame() + 1) + ":SPACE"));
		h.RunFrames(300);
		title = PictureOf(h);
		ASSERT_GT(title.Differences(loading), 10000) << "the game's title differs from the loading screen";
	}

	StartProgram();
	ASSERT_TRUE(ShowsPicture(x, boot, 20s)) << "the boot menu";

	// ESCAPE: the menu over the picture, its panel the picture halved and lightened.
	ASSERT_TRUE(x.Tap("Escape"));
	ASSERT_TRUE(ShowsPicture(x, menu, 10s)) << "the menu over the boot menu";
	const ePicture shown = Now().Picture();
	for(int y = MenuArea().top; y < MenuLine(0).top; ++y)
		for(int x0 = MenuArea().left; x0 < MenuArea().right; ++x0)
			ASSERT_EQ(shown.At(x0, y), PanelOver(boot.At(x0, y))) << "panel pixel " << x0 << "," << y;
	EXPECT_EQ(Highlighted(shown, MenuLines(), FOCUS_565), 0) << "the focus starts on \"open file\"";

	// "open file" opens the browser in the tape's folder; the tape is its second line.
	ASSERT_TRUE(x.Tap("Control_L"));
	ASSERT_TRUE(Highlights(x, BrowserLines(3), SELECTION_565, 0, 10s)) << "the browser on \"..\"";
	ASSERT_TRUE(Step(x, "Down", BrowserLines(3), SELECTION_565, 1));
	ASSERT_TRUE(x.Tap("Control_L"));
	// Auto-play types LOAD "" and the fast loader reads the tape up to the loader's PAUSE 0.
	ASSERT_TRUE(ShowsPicture(x, loading, 60s)) << "the loading screen";
	ASSERT_TRUE(x.Tap("Shift_L")); // SPACE: the loader goes on into the game
	ASSERT_TRUE(ShowsPicture(x, title, 30s)) << "the game's title";

	// "save state" writes the last file's name with .sna, in the zorvexa/ folder beside it.
	ASSERT_TRUE(x.Tap("Escape"));
	ASSERT_TRUE(Highlights(x, MenuLines(), FOCUS_565, 0, 10s));
	ASSERT_TRUE(MoveMenuFocus(x, 0, SaveLine()));
	ASSERT_TRUE(x.Tap("Control_L"));
	const std::string sna = games + "/zorvexa/munchkin.sna";
	std::string snapshot;
	for(int i = 0; i < 300 && !ReadFile(sna, &snapshot); ++i)
		std::this_thread::sleep_for(100ms);
	EXPECT_TRUE(snapshot.size() == 49179 || snapshot.size() == 131103 || snapshot.size() == 147487)
		<< sna << ": " << snapshot.size() << " bytes";

	// "reset": the machine restarts into the boot menu under the open menu.
	ASSERT_TRUE(MoveMenuFocus(x, SaveLine(), ResetLine()));
	ASSERT_TRUE(x.Tap("Control_L"));
	ASSERT_TRUE(ShowsPicture(x, boot, 20s, BesideMenu())) << "the boot menu after the reset";

	// "load state" brings the game back where it was saved.
	ASSERT_TRUE(MoveMenuFocus(x, ResetLine(), LoadLine()));
	ASSERT_TRUE(x.Tap("Control_L"));
	ASSERT_TRUE(ShowsPicture(x, title, 20s, BesideMenu())) << "the game under the menu after loading";
	ASSERT_TRUE(x.Tap("Escape"));
	ASSERT_TRUE(ShowsPicture(x, title, 10s)) << "the game after the menu has closed";

	ASSERT_TRUE(x.Press({"Return", "Escape"}));
	EXPECT_EQ(x.WaitExit(20s), 0);
	EXPECT_NE(Options().find("<last_file>" + games + "/munchkin.tap</last_file>"), std::string::npos)
		<< "the game stays the last file: " << Options();
}

TEST_F(WindowSession, OnScreenKeyboardTypesOneKeyIntoBasic)
{
	WriteOptions(root->Dir(), {{"mode_48k", "on"}});
	ePicture basic, typed;
	{
		xTools::eHeadless h(true);
		h.RunFrames(100);
		basic = PictureOf(h);
		ASSERT_TRUE(h.Schedule("100:P"));
		h.RunFrames(50);
		typed = PictureOf(h); // PRINT, the keyword of P at the K cursor
		ASSERT_GT(typed.Differences(basic, EDIT_LINE_START), 20) << "the copyright line is replaced";
	}

	StartProgram();
	ASSERT_TRUE(ShowsPicture(x, basic, 20s)) << "48K BASIC";

	// RETURN: the keyboard with the focus on "1"; down a row and right to "P", then fire.
	ASSERT_TRUE(x.Tap("Return"));
	const std::vector<xUi::eRect> keys = KeyboardKeys();
	ASSERT_TRUE(Highlights(x, keys, FOCUS_565, KEY_1, 10s)) << "the keyboard's first key";
	ASSERT_TRUE(Step(x, "Down", keys, FOCUS_565, 10));
	for(int k = 11; k <= KEY_P; ++k)
		ASSERT_TRUE(Step(x, "Right", keys, FOCUS_565, k));
	ASSERT_TRUE(x.Tap("Control_L"));
	// The key reaches the machine: PRINT starts a line of the lower screen.
	EXPECT_TRUE(x.WaitFor([&](const eFrame& f) { return LineStartingLike(f.Picture(), typed) >= 0; }, 10s))
		<< "PRINT nowhere on the screen";
	// One press of a key types it once: nothing above the editing line, which would
	// hold the repeats of a key held down for longer than the ROM's repeat delay.
	EXPECT_TRUE(ShowsPicture(x, typed, 2s, BELOW_KEYBOARD)) << "PRINT once, alone on the editing line";
	ASSERT_TRUE(x.Tap("Return"));
	ASSERT_TRUE(Highlights(x, keys, FOCUS_565, -1, 10s)) << "the keyboard has closed";
	ASSERT_TRUE(x.Press({"Return", "Escape"}));
	EXPECT_EQ(x.WaitExit(20s), 0);
}

TEST_F(WindowSession, AChangedOptionOutlivesTheProgram)
{
	WriteOptions(root->Dir(), {{"mode_48k", "on"}, {"joystick", "kempston"}});
	ePicture basic;
	{
		xTools::eHeadless h(true);
		h.RunFrames(100);
		basic = PictureOf(h);
	}
	const ePicture kempston = JoystickLine("kempston"), cursor = JoystickLine("cursor");
	const std::vector<xUi::eRect> joystick_line = {MenuLine(JoystickLine())};
	ASSERT_GT(kempston.Differences(cursor, MenuLine(JoystickLine())), 0);

	// The menu: "joystick" from "kempston" to "cursor", then "quit".
	StartProgram();
	ASSERT_TRUE(ShowsPicture(x, basic, 20s)) << "48K BASIC";
	ASSERT_TRUE(x.Tap("Escape"));
	ASSERT_TRUE(Highlights(x, MenuLines(), FOCUS_565, 0, 10s));
	ASSERT_TRUE(MoveMenuFocus(x, 0, JoystickLine()));
	ASSERT_TRUE(ShowsPicture(x, kempston, 10s, joystick_line)) << "joystick: kempston";
	ASSERT_TRUE(x.Tap("Right"));
	ASSERT_TRUE(ShowsPicture(x, cursor, 10s, joystick_line)) << "joystick: cursor";
	ASSERT_TRUE(MoveMenuFocus(x, JoystickLine(), QuitLine()));
	ASSERT_TRUE(x.Tap("Control_L"));
	ASSERT_EQ(x.WaitExit(20s), 0) << "\"quit\" ends the program with status 0";
	EXPECT_NE(Options().find("<joystick>cursor</joystick>"), std::string::npos) << Options();
	EXPECT_NE(Options().find("<mode_48k>on</mode_48k>"), std::string::npos) << Options();

	// The next start reads the option back and shows it.
	StartProgram();
	ASSERT_TRUE(ShowsPicture(x, basic, 20s)) << "48K BASIC again";
	ASSERT_TRUE(x.Tap("Escape"));
	ASSERT_TRUE(Highlights(x, MenuLines(), FOCUS_565, 0, 10s));
	ASSERT_TRUE(MoveMenuFocus(x, 0, JoystickLine()));
	EXPECT_TRUE(ShowsPicture(x, cursor, 10s, joystick_line)) << "joystick: cursor after the restart";
	ASSERT_TRUE(x.Press({"Return", "Escape"}));
	EXPECT_EQ(x.WaitExit(20s), 0);
	EXPECT_NE(Options().find("<joystick>cursor</joystick>"), std::string::npos) << Options();
}
