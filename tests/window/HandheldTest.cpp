// The program as a handheld's user meets it. A launcher starts it as `zorvexa FILE`: the file
// opens and auto-play loads the tape, with the Sinclair ROMs and with the open replacement;
// a file that cannot be read is said and the program starts anyway, ending with status 1;
// an unknown option ends it before any window. The menu holds the machine while it is open.
// A tap of TAB asks before it resets. A new blank disk from the menu takes a TR-DOS SAVE.

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <memory>
#include <algorithm>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/RomRoot.h"
#include "tests/support/TestData.h"
#include "tests/window/Expected.h"
#include "tests/window/ScreenReading.h"
#include "tests/window/UserSteps.h"
#include "tests/window/WindowFixture.h"

using namespace std::chrono_literals;
using namespace xTest;

namespace
{
// A launcher's start: a script in `dir` that runs the program with `args`. The script
// replaces itself with the program, so the session's process is the program's.
std::string Launcher(const std::string& dir, const std::vector<std::string>& args)
{
	std::string script = "#!/bin/sh\nexec '" ZORVEXA_PROGRAM "'";
	for(const std::string& a : args)
		script += " '" + a + "'";
	const std::string path = dir + "/launch.sh";
	EXPECT_TRUE(WriteTextFile(path, script + "\n"));
	chmod(path.c_str(), 0755);
	return path;
}

// A 48K snapshot of a program that changes the border colour every few thousand T-states
// with interrupts off: stripes that move from one frame to the next, so that every frame
// the machine runs shows in the border.
std::string MovingStripesSna()
{
	std::string sna(27 + 49152, '\0');
	sna[23] = 0x00; // SP = 9000h, where the start address is
	sna[24] = char(0x90);
	sna[25] = 1; // IM 1
	const unsigned char code[] = {0xF3, 0x3C, 0xD3, 0xFE, 0x06, 0x00, 0x10, 0xFE, 0x18, 0xF7};
	for(size_t i = 0; i < sizeof(code); ++i)
		sna[27 + 0x4000 + i] = char(code[i]); // at 8000h: DI; loop: INC A; OUT (FEh),A; LD B,0; DJNZ $; JR loop
	sna[27 + 0x5000] = 0x00; // the start address 8000h on the stack
	sna[27 + 0x5001] = char(0x80);
	return sna;
}

class WindowLaunch : public eWindowFixture
{
protected:
	bool Launch(const std::vector<std::string>& args)
	{
		return x.Run(Launcher(root->Dir(), args), root->Dir(), {"SDL_AUDIODRIVER=dummy"});
	}
	testing::AssertionResult Quits(int status)
	{
		if(!x.Press({"Return", "Escape"}))
			return testing::AssertionFailure() << "the quit buttons did not reach the program";
		const int ended = x.WaitExit(20s);
		x.Release({"Return", "Escape"});
		if(ended != status)
			return testing::AssertionFailure() << "ended with " << ended << ", not " << status;
		return testing::AssertionSuccess();
	}

	// Launches the moving stripes and waits until they move.
	testing::AssertionResult LaunchStripes()
	{
		const std::string sna = root->Dir() + "/stripes.sna";
		if(!WriteTextFile(sna, MovingStripesSna()) || !Launch({sna}))
			return testing::AssertionFailure() << "cannot start the program with " << sna;
		eFrame first, later;
		if(!x.WaitFor([&](const eFrame& f) { return f.Picture().At(0, 0) != f.Picture().At(0, 239); }, 20s, &first))
			return testing::AssertionFailure() << "no stripes in the border";
		if(!x.WaitFor([&](const eFrame& f) { return f.Picture().Differences(first.Picture()) > 0; }, 20s, &later))
			return testing::AssertionFailure() << "the stripes do not move";
		return testing::AssertionSuccess();
	}
	testing::AssertionResult StatusSays(const std::string& text, eMs timeout)
	{
		eFrame last;
		const auto says = [&](const eFrame& f) {
			for(const std::string& l : StatusLines(f.Picture()))
				if(l.find(Upper(text)) != std::string::npos)
					return true;
			return false;
		};
		if(x.WaitFor(says, timeout, &last))
			return testing::AssertionSuccess();
		std::string shown;
		for(const std::string& l : StatusLines(last.Picture()))
			shown += l + "/";
		return testing::AssertionFailure() << "the status line shows \"" << shown << "\", not \"" << text << "\"";
	}
};
} // namespace

// Both the Sinclair ROMs and the open replacement that a fresh set-up provisions without a
// ROM folder (no TR-DOS there).
class WindowLaunchRoms : public WindowLaunch, public testing::WithParamInterface<eRomSet>
{
};

TEST_P(WindowLaunchRoms, FileOnTheCommandLineAutoLoads)
{
	ZORVEXA_REQUIRE_TESTDATA(tap_file, "media/munchkin.tap");
	root.reset();
	root = std::make_unique<eRomRoot>(GetParam());
	if(!root->Missing().empty())
		GTEST_SKIP() << root->Missing();
	std::string tap;
	ASSERT_TRUE(ReadFile(tap_file, &tap));
	const std::string game = root->Dir() + "/munchkin.tap";
	ASSERT_TRUE(WriteTextFile(game, tap));
	ePicture loading;
	{
		xTools::eHeadless h;
		ASSERT_TRUE(RunToLoadingScreen(h, tap));
		loading = PictureOf(h);
	}
	ASSERT_TRUE(Launch({"munchkin.tap"})); // relative to the launcher's folder
	EXPECT_TRUE(ShowsPicture(x, loading, 60s)) << "the tape's loading screen";
	EXPECT_TRUE(Quits(0));
	std::string options;
	ReadFile(root->Dir() + "/zorvexa.xml", &options);
	EXPECT_NE(options.find(game), std::string::npos) << "the tape is the last file, by its whole path:\n" << options;
}

INSTANTIATE_TEST_SUITE_P(RomSets, WindowLaunchRoms, testing::Values(eRomSet::Shared, eRomSet::OpenSE),
	[](const testing::TestParamInfo<eRomSet>& info) { return info.param == eRomSet::Shared ? "shared" : "opense"; });

TEST_F(WindowLaunch, UnreadableFileIsSaidAndTheProgramStartsAnyway)
{
	ePicture boot;
	{
		xTools::eHeadless h;
		h.RunFrames(50);
		boot = PictureOf(h);
	}
	const std::string missing = root->Dir() + "/no-such-game.tap";
	ASSERT_TRUE(Launch({missing}));
	EXPECT_TRUE(ShowsPicture(x, boot, 20s, {{0, 0, ePicture::WIDTH, 180}})) << "the boot menu above the status line";
	EXPECT_TRUE(x.Running());
	EXPECT_TRUE(Quits(1));
	EXPECT_NE(x.Log().find("zorvexa: " + missing + ": "), std::string::npos) << "the reason on standard error";
}

TEST_F(WindowLaunch, UnknownOptionEndsBeforeAnyWindow)
{
	ASSERT_TRUE(Launch({"--joystick=kempston"}));
	EXPECT_EQ(x.WaitExit(20s), 2);
	EXPECT_NE(x.Log().find("unknown option --joystick=kempston"), std::string::npos) << x.Log();
}

// While the menu is open the stripes beside it stand still, over many looks at the screen
// (at least two seconds, some hundred frames the machine would have run); closed, they move
// again.
TEST_F(WindowLaunch, MenuHoldsTheMachineWhileItIsOpen)
{
	ASSERT_TRUE(LaunchStripes());
	ASSERT_TRUE(x.Tap("Escape"));
	ASSERT_TRUE(Highlights(x, MenuLines(), FOCUS_565, 0, 10s)) << "the menu";
	// Beside the menu and above the status line, whose messages come and go.
	std::vector<xUi::eRect> beside = BesideMenu();
	for(xUi::eRect& r : beside)
		r.bottom = std::min(r.bottom, 200);
	eFrame held;
	ASSERT_TRUE(x.Grab(&held));
	const auto end = std::chrono::steady_clock::now() + 2s;
	for(int looks = 0; looks < 40 || std::chrono::steady_clock::now() < end; ++looks)
	{
		eFrame f;
		ASSERT_TRUE(x.Grab(&f));
		for(const xUi::eRect& r : beside)
			ASSERT_EQ(f.Picture().Differences(held.Picture(), r), 0) << "the machine ran under the menu";
		std::this_thread::sleep_for(50ms);
	}
	ASSERT_TRUE(x.Tap("Escape"));
	EXPECT_TRUE(x.WaitFor([&](const eFrame& f) { return f.Picture().Differences(held.Picture(), beside[0]) > 0; },
		20s))
		<< "the stripes move again once the menu has closed";
	EXPECT_TRUE(Quits(0));
}

// One tap of TAB only asks; the second resets into the boot menu.
TEST_F(WindowLaunch, TabTapAsksAndASecondTapResets)
{
	ePicture boot;
	{
		xTools::eHeadless h;
		h.RunFrames(50);
		boot = PictureOf(h);
	}
	ASSERT_TRUE(LaunchStripes());
	ASSERT_TRUE(x.Tap("Tab"));
	ASSERT_TRUE(StatusSays("TAB again to reset", 10s));
	eFrame f;
	ASSERT_TRUE(x.Grab(&f));
	EXPECT_GT(f.Picture().Differences(boot, {0, 0, 320, 200}), 1000) << "no reset on one tap";
	ASSERT_TRUE(x.Tap("Tab"));
	EXPECT_TRUE(ShowsPicture(x, boot, 20s, {{0, 0, 320, 200}})) << "the boot menu after the second tap";
	EXPECT_TRUE(Quits(0));
}

// With the "auto" joystick of a fresh start the arrows walk the boot menu and then the 128K
// editor's menu (cursor keys there); a Kempston program gets the joystick, as the Kempston
// tests of the boot menu show. Judged against the headless machine given the same buttons.
TEST_F(WindowLaunch, AutoJoystickWalksThe128kMenuWithTheArrows)
{
	ePicture boot, editor, moved;
	{
		xTools::eHeadless h;
		h.RunFrames(50);
		boot = PictureOf(h);
		ASSERT_TRUE(h.Schedule(std::to_string(h.Frame()) + ":DOWN,FIRE"));
		h.RunFrames(150);
		editor = PictureOf(h);
		ASSERT_TRUE(h.Schedule(std::to_string(h.Frame()) + ":DOWN"));
		h.RunFrames(50);
		moved = PictureOf(h);
	}
	ASSERT_GT(moved.Differences(editor), 0) << "DOWN moves the 128K menu's bar";
	ASSERT_TRUE(Launch({}));
	ASSERT_TRUE(ShowsPicture(x, boot, 20s)) << "the boot menu";
	ASSERT_TRUE(x.Tap("Down"));
	ASSERT_TRUE(x.Tap("Control_L")); // Kempston fire in the boot menu: 128 BASIC
	ASSERT_TRUE(ShowsPicture(x, editor, 20s)) << "the 128K editor's menu";
	ASSERT_TRUE(x.Tap("Down"));
	EXPECT_TRUE(ShowsPicture(x, moved, 20s)) << "the arrow moved the 128K menu's bar";
	EXPECT_TRUE(Quits(0));
}

// The menu's "help" line shows the buttons, as the headless interface draws them.
TEST_F(WindowLaunch, HelpLineShowsTheButtons)
{
	const int help = MenuLineOf("help");
	ePicture boot, shown;
	{
		xTools::eHeadless h;
		h.RunFrames(50);
		boot = PictureOf(h);
		PressKey(h, 'm');
		for(int k = 0; k < help; ++k)
			PressKey(h, 'd');
		PressKey(h, 'f');
		h.RunFrames(2);
		shown = PictureOf(h);
	}
	ASSERT_GT(shown.Differences(boot), 1000) << "the help screen over the boot menu";
	ASSERT_TRUE(Launch({}));
	ASSERT_TRUE(ShowsPicture(x, boot, 20s)) << "the boot menu";
	ASSERT_TRUE(x.Tap("Escape"));
	ASSERT_TRUE(Highlights(x, MenuLines(), FOCUS_565, 0, 10s));
	ASSERT_TRUE(MoveMenuFocus(x, 0, help));
	ASSERT_TRUE(x.Tap("Control_L"));
	EXPECT_TRUE(ShowsPicture(x, shown, 20s)) << "the help screen";
	EXPECT_TRUE(Quits(0));
}

// TAB and BACKSPACE held together: "x10" while both are down, the machine's speed after.
TEST_F(WindowLaunch, FastForwardRunsWhileHeldAndReturns)
{
	ASSERT_TRUE(LaunchStripes());
	ASSERT_TRUE(x.Press({"Tab", "BackSpace"}));
	EXPECT_TRUE(StatusSays("x10", 20s));
	ASSERT_TRUE(x.Release({"Tab", "BackSpace"}));
	eFrame last;
	EXPECT_TRUE(x.WaitFor([&](const eFrame& f) { return StatusLines(f.Picture()).empty(); }, 20s, &last))
		<< "the status line empties once fast-forward ends";
	eFrame later;
	EXPECT_TRUE(x.WaitFor([&](const eFrame& f) { return f.Picture().Differences(last.Picture()) > 0; }, 20s, &later))
		<< "the machine runs on";
	EXPECT_TRUE(Quits(0));
}

// The menu's "new disk" makes a blank TRD beside the last file and puts it in drive A;
// "eject disk" takes it out; "recent files" then lists it first.
TEST_F(WindowLaunch, NewDiskEjectAndRecentFilesFromTheMenu)
{
	ASSERT_TRUE(LaunchStripes());
	ASSERT_TRUE(x.Tap("Escape"));
	ASSERT_TRUE(Highlights(x, MenuLines(), FOCUS_565, 0, 10s));
	ASSERT_TRUE(MoveMenuFocus(x, 0, MenuLineOf("new disk")));
	ASSERT_TRUE(x.Tap("Control_L"));
	EXPECT_TRUE(StatusSays("new disk in drive A", 20s));
	std::string trd;
	EXPECT_TRUE(ReadFile(root->Dir() + "/blank.trd", &trd));
	EXPECT_EQ(trd.size(), 655360u);
	ASSERT_TRUE(MoveMenuFocus(x, MenuLineOf("new disk"), MenuLineOf("eject disk")));
	ASSERT_TRUE(x.Tap("Control_L"));
	EXPECT_TRUE(StatusSays("disk A ejected", 20s));
	EXPECT_TRUE(Quits(0));
	std::string options;
	ASSERT_TRUE(ReadFile(root->Dir() + "/zorvexa.xml", &options));
	EXPECT_NE(options.find("<recent>" + root->Dir() + "/blank.trd|" + root->Dir() + "/stripes.sna</recent>"), std::string::npos)
		<< options;
}

namespace
{
// The on-screen keyboard's keys where it opened: at the top, or `down` pixels lower at the
// bottom.
std::vector<xUi::eRect> KeysAt(int down)
{
	std::vector<xUi::eRect> keys = KeyboardKeys();
	for(xUi::eRect& k : keys)
	{
		k.top += down;
		k.bottom += down;
	}
	return keys;
}
constexpr int KEYBOARD_AT_BOTTOM = 142 - KEYBOARD_AREA.top;

// Moves the on-screen keyboard's focus from key `*focus` to key `to` (row by row, then along
// the row), checking each step on the screen, and presses the key there.
testing::AssertionResult PressOnScreenKey(eXSession& x, const std::vector<xUi::eRect>& keys, int* focus, int to)
{
	constexpr int COLUMNS = 10;
	while(*focus / COLUMNS != to / COLUMNS)
	{
		const bool down = *focus / COLUMNS < to / COLUMNS;
		*focus += down ? COLUMNS : -COLUMNS;
		if(testing::AssertionResult r = Step(x, down ? "Down" : "Up", keys, FOCUS_565, *focus); !r)
			return r;
	}
	while(*focus != to)
	{
		const bool right = *focus < to;
		*focus += right ? 1 : -1;
		if(testing::AssertionResult r = Step(x, right ? "Right" : "Left", keys, FOCUS_565, *focus); !r)
			return r;
	}
	if(!x.Tap("Control_L"))
		return testing::AssertionFailure() << "the fire button did not reach the program";
	return testing::AssertionSuccess();
}
} // namespace

// The menu's "new disk" in drive A; in the 128K editor a one-line program typed on the
// on-screen keyboard, then TR-DOS entered from it and SAVE "a" typed at its prompt: after
// quitting, the disk's file holds the program under that name.
TEST_F(WindowLaunch, NewDiskTakesATrDosSave)
{
	std::string rom;
	if(!ReadFile(root->Dir() + "/res/rom/dos513f.rom", &rom))
		GTEST_SKIP() << "no TR-DOS ROM in " << root->Dir() << "/res/rom";
	ASSERT_TRUE(ReadFile(root->Dir() + "/res/rom/sos48.rom", &rom));
	const std::string charset = rom.substr(0x3D00, 96 * 8);
	const auto text_of = [&](const eFrame& f) {
		std::string all;
		for(const std::string& l : SpectrumText(f.Picture(), charset))
			all += l + "\n";
		return all;
	};
	const auto spectrum_shows = [&](const std::string& text) {
		eFrame last;
		const auto done = [&](const eFrame& f) { return text_of(f).find(text) != std::string::npos; };
		if(x.WaitFor(done, 30s, &last))
			return testing::AssertionSuccess();
		return testing::AssertionFailure() << "no \"" << text << "\" on the screen:\n" << text_of(last);
	};
	ePicture boot, editor;
	{
		xTools::eHeadless h;
		h.RunFrames(50);
		boot = PictureOf(h);
		ASSERT_TRUE(h.Schedule(std::to_string(h.Frame()) + ":DOWN,FIRE"));
		h.RunFrames(150);
		ASSERT_TRUE(h.Schedule(std::to_string(h.Frame()) + ":DOWN,ENTER"));
		h.RunFrames(150);
		editor = PictureOf(h);
	}
	ASSERT_TRUE(Launch({}));
	ASSERT_TRUE(ShowsPicture(x, boot, 20s)) << "the boot menu";
	ASSERT_TRUE(x.Tap("Escape"));
	ASSERT_TRUE(Highlights(x, MenuLines(), FOCUS_565, 0, 10s));
	ASSERT_TRUE(MoveMenuFocus(x, 0, MenuLineOf("new disk")));
	ASSERT_TRUE(x.Tap("Control_L"));
	ASSERT_TRUE(StatusSays("new disk in drive A", 20s));
	ASSERT_TRUE(x.Tap("Escape"));
	ASSERT_TRUE(Highlights(x, MenuLines(), FOCUS_565, -1, 10s)) << "the menu has closed";
	ASSERT_TRUE(x.Tap("Down"));
	ASSERT_TRUE(x.Tap("Control_L")); // the boot menu's 128 BASIC
	ASSERT_TRUE(spectrum_shows("Tape Loader"));
	ASSERT_TRUE(x.Tap("Down"));
	ASSERT_TRUE(x.Tap("Alt_L")); // ENTER on the 128K menu's "128 BASIC"
	ASSERT_TRUE(ShowsPicture(x, editor, 20s, {{0, 0, ePicture::WIDTH, 200}})) << "the 128K editor with its cursor";

	// Its cursor is at the top, so the keyboard opens at the bottom. Keys by index: the
	// digits 0-9, "Q".."P" 10-19, "A".."L" 20-28, "Cs" 30, "Z".."M" 31-37, "Ss" 38, "Sp"
	// 39; LALT is ENTER. The 128K editor takes keywords spelt out.
	ASSERT_TRUE(x.Tap("Return"));
	std::vector<xUi::eRect> keys = KeysAt(KEYBOARD_AT_BOTTOM);
	ASSERT_TRUE(Highlights(x, keys, FOCUS_565, 0, 10s)) << "the keyboard at the bottom";
	int focus = 0;
	for(int key : {0, 13, 12, 37}) // 1 REM
		ASSERT_TRUE(PressOnScreenKey(x, keys, &focus, key));
	ASSERT_TRUE(x.Tap("Alt_L"));
	for(int key : {13, 20, 36, 22, 18, 37, 17, 31, 12, 39, 16, 21, 13, 39, 0, 4, 5, 0, 5}) // RANDOMIZE USR 15616
		ASSERT_TRUE(PressOnScreenKey(x, keys, &focus, key));
	ASSERT_TRUE(x.Tap("Alt_L"));
	ASSERT_TRUE(x.Tap("Return"));
	ASSERT_TRUE(Highlights(x, keys, FOCUS_565, -1, 10s)) << "the keyboard has closed";
	ASSERT_TRUE(spectrum_shows("A>"));

	// TR-DOS's prompt is on the bottom row: the keyboard opens at the top, on the last key.
	// In keyword mode S is SAVE; SYMBOL SHIFT with P is the quote.
	ASSERT_TRUE(x.Tap("Return"));
	keys = KeyboardKeys();
	ASSERT_TRUE(Highlights(x, keys, FOCUS_565, focus, 10s)) << "the keyboard at the top";
	for(int key : {21, 38, 19, 20, 38, 19})
		ASSERT_TRUE(PressOnScreenKey(x, keys, &focus, key));
	ASSERT_TRUE(x.Tap("Alt_L"));
	EXPECT_TRUE(spectrum_shows("O.K."));
	ASSERT_TRUE(x.Tap("Return"));
	ASSERT_TRUE(Highlights(x, keys, FOCUS_565, -1, 10s)) << "the keyboard has closed";
	EXPECT_TRUE(Quits(0));

	// The catalogue's first entry: name, type, length, sectors, first sector and track.
	std::string trd;
	ASSERT_TRUE(ReadFile(root->Dir() + "/blank.trd", &trd));
	ASSERT_EQ(trd.size(), 655360u);
	EXPECT_EQ(trd.substr(0, 9), "a       B");
	const size_t length = byte(trd[11]) | byte(trd[12]) << 8;
	const size_t data = (size_t(byte(trd[15])) * 16 + byte(trd[14])) * 256;
	const std::string line = {0, 1, 2, 0, char(0xEA), 0x0D}; // 1 REM
	ASSERT_GE(length, line.size());
	EXPECT_EQ(trd.substr(data, line.size()), line) << "the program's line on the disk";
}
