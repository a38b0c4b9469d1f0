// The program driven by its twelve buttons alone, as a new user holds the device, checked on
// the screen by its pixels and by the text read back from it (each step waits for the screen
// it expects): the browser opens a tape from the folder the program starts in within a few
// presses, the status line names it and says "state saved"; the modifiers TAB and BACKSPACE
// shift the buttons pressed with them and act only when tapped alone; a real-speed load shows
// its progress; the default sound plays a game's music; without res/ the screen names what is
// missing; a button map set with the buttons holds for its game at the next start and not
// for another; "resume" brings a game back after a quit, or says why it cannot.

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <string>

#include <cstring>

#include "board/Memory.h"
#include "machine/Vazeze.h"
#include "options/OptionB.h"
#include "options/ButtonMap.h"
#include "platform/VazezeHandler.h"
#include "tape/Tape.h"
#include "tests/support/OptionValue.h"
#include "tests/support/RomRoot.h"
#include "tests/support/TestData.h"
#include "tests/window/DiskAudio.h"
#include "tests/window/Expected.h"
#include "tests/window/ScreenReading.h"
#include "tests/window/UserSteps.h"
#include "tests/window/WindowFixture.h"

using namespace std::chrono_literals;
using namespace xTest;
using xPlatform::BUTTON_LALT;

namespace
{
int SaveLine()
{
	return MenuLineOf("save state");
}
int SoundLine()
{
	return MenuLineOf("sound");
}

void WriteFile(const std::string& path, const std::string& data)
{
	FILE* f = std::fopen(path.c_str(), "wb");
	ASSERT_NE(f, nullptr) << path;
	EXPECT_EQ(std::fwrite(data.data(), 1, data.size(), f), data.size());
	std::fclose(f);
}

std::string Joined(const std::vector<std::string>& lines)
{
	std::string all;
	for(const std::string& l : lines)
		all += l + "\n";
	return all;
}

// The status line's text (capitals), lines joined by '\n'.
std::string Status(const eFrame& f)
{
	return Joined(StatusLines(f.Picture()));
}

// A menu line's label: the name at the left, the value at the right of 19 characters.
std::string Label(const std::string& name, const std::string& value)
{
	return name + std::string(19 - name.size() - value.size(), ' ') + value;
}

// A line of the keys dialog: 26 characters.
std::string Label26(const std::string& name, const std::string& value)
{
	return name + std::string(26 - name.size() - value.size(), ' ') + value;
}

// The label of menu line k, read back (it starts 2 pixels into the line).
std::string MenuText(const eFrame& f, int k)
{
	return UiText(f.Picture(), 16, MenuLine(k).top, 19);
}

class WindowButtons : public eWindowFixture
{
protected:
	void SetUp() override
	{
		eWindowFixture::SetUp();
		if(IsSkipped() || HasFatalFailure())
			return;
		std::string rom;
		ASSERT_TRUE(ReadFile(root->Dir() + "/res/rom/sos48.rom", &rom));
		charset = rom.substr(0x3D00, 96 * 8);
	}
	void CopyMunchkin(const std::string& dir)
	{
		ZORVEXA_REQUIRE_TESTDATA(tap_file, "media/munchkin.tap");
		ASSERT_TRUE(ReadFile(tap_file, &tap));
		WriteFile(dir + "/munchkin.tap", tap);
		have_munchkin = true;
	}
	// Opens the menu and moves its focus to `line` from the line it opens on, the shorter
	// way round (the focus wraps from the last line to the first and back).
	void MenuTo(int line)
	{
		ASSERT_TRUE(x.Tap("Escape"));
		int at = -1;
		ASSERT_TRUE(x.WaitFor([&](const eFrame& f) { return (at = Highlighted(f.Picture(), MenuLines(), FOCUS_565)) >= 0; }, 10s))
			<< "the menu";
		const int n = MenuLineCount(), down = (line - at + n) % n;
		const bool go_down = down <= n - down;
		for(int k = at; k != line;)
		{
			k = (k + (go_down ? 1 : n - 1)) % n;
			ASSERT_TRUE(Step(x, go_down ? "Down" : "Up", MenuLines(), FOCUS_565, k));
		}
	}
	// The menu's "quit": the buttons held for quitting would stay down for the next start.
	void QuitThroughTheMenu(eFrame* last = nullptr)
	{
		ASSERT_NO_FATAL_FAILURE(MenuTo(MenuLineOf("quit")));
		if(last)
		{
			ASSERT_TRUE(x.Grab(last));
		}
		ASSERT_TRUE(x.Tap("Control_L"));
		ASSERT_EQ(x.WaitExit(20s), 0);
		ASSERT_TRUE(x.Release({"Control_L"}));
	}
	// LSHIFT (SPACE) at the loading screen until the title comes: the rest of the game loads
	// behind the picture, and the loader's PAUSE 0 takes the key only once that is done.
	bool PastTheLoader(const ePicture& loading, eFrame* title)
	{
		for(int i = 0; i < 10; ++i)
		{
			if(!x.Tap("Shift_L"))
				return false;
			if(x.WaitFor([&](const eFrame& f) { return f.Picture().Differences(loading) > 10000; }, 3s, title))
				return true;
		}
		return false;
	}
	// What the headless machine shows at munchkin's loading screen, where the fast load
	// stops at the loader's PAUSE 0.
	void LoadingPicture(ePicture* loading)
	{
		xTools::eHeadless h;
		ASSERT_TRUE(RunToLoadingScreen(h, tap));
		*loading = PictureOf(h);
	}
	void Start(const std::vector<std::string>& env = {"SDL_AUDIODRIVER=dummy"})
	{
		ASSERT_TRUE(x.Run(ZORVEXA_PROGRAM, root->Dir(), env));
	}
	// Waits for the status line to show `text` (capitals) among its lines.
	testing::AssertionResult StatusShows(const std::string& text, eMs timeout)
	{
		eFrame last;
		// A long message is wrapped at its spaces: the rows read as one text again.
		const auto shows = [&](const eFrame& f) {
			std::string all = Status(f);
			std::replace(all.begin(), all.end(), '\n', ' ');
			return all.find(Upper(text)) != std::string::npos;
		};
		if(x.WaitFor(shows, timeout, &last))
			return testing::AssertionSuccess();
		return testing::AssertionFailure() << "the status line shows \"" << Status(last) << "\", not \"" << text << "\"";
	}
	testing::AssertionResult SpectrumShows(const std::string& text, eMs timeout)
	{
		eFrame last;
		const auto shows = [&](const eFrame& f) { return Joined(SpectrumText(f.Picture(), charset)).find(text) != std::string::npos; };
		if(x.WaitFor(shows, timeout, &last))
			return testing::AssertionSuccess();
		return testing::AssertionFailure() << "no \"" << text << "\" on the screen:\n" << Joined(SpectrumText(last.Picture(), charset));
	}
	testing::AssertionResult MenuLineReads(int k, const std::string& text, eMs timeout)
	{
		eFrame last;
		if(x.WaitFor([&](const eFrame& f) { return MenuText(f, k) == Upper(text); }, timeout, &last))
			return testing::AssertionSuccess();
		return testing::AssertionFailure() << "menu line " << k << " reads \"" << MenuText(last, k) << "\", not \"" << text
										   << "\"";
	}
	// From a fresh start: the menu, "open file", and the tape, the third entry after ".."
	// and the folder res: five presses.
	void OpenMunchkinThroughTheBrowser(int* presses)
	{
		ASSERT_TRUE(x.Tap("Escape"));
		ASSERT_TRUE(Highlights(x, MenuLines(), FOCUS_565, 0, 10s)) << "the menu on \"open file\"";
		ASSERT_TRUE(x.Tap("Control_L"));
		ASSERT_TRUE(Highlights(x, BrowserLines(3), SELECTION_565, 0, 10s)) << "the browser on \"..\"";
		eFrame f;
		ASSERT_TRUE(x.Grab(&f));
		EXPECT_EQ(UiText(f.Picture(), 14, BrowserLine(1).top, 20), "RES/");
		EXPECT_EQ(UiText(f.Picture(), 14, BrowserLine(2).top, 20), "MUNCHKIN.TAP");
		const std::string folder = Upper(root->Dir() + "/");
		const std::string path_line = UiText(f.Picture(), BROWSER_PATH_LINE.left, BROWSER_PATH_LINE.top, 48);
		EXPECT_EQ(folder.substr(folder.size() - std::min(folder.size(), path_line.size() - 2)),
			path_line.substr(path_line.size() - std::min(folder.size(), path_line.size() - 2)))
			<< "the folder on the first line: " << path_line;
		ASSERT_TRUE(Step(x, "Down", BrowserLines(3), SELECTION_565, 1));
		ASSERT_TRUE(Step(x, "Down", BrowserLines(3), SELECTION_565, 2));
		ASSERT_TRUE(x.Tap("Control_L"));
		*presses = 5;
	}

	std::string charset, tap;
	bool have_munchkin = false;
};
} // namespace

TEST_F(WindowButtons, BrowserOpensTheTapeInFivePressesAndTheStatusLineSaysWhatHappened)
{
	ASSERT_NO_FATAL_FAILURE(CopyMunchkin(root->Dir()));
	if(!have_munchkin)
		return;
	// What the headless machine shows: the loading screen at the loader's PAUSE 0, then the
	// game's title after SPACE.
	ePicture loading;
	ASSERT_NO_FATAL_FAILURE(LoadingPicture(&loading));
	const std::string raw = root->Dir() + "/audio.raw";
	ASSERT_NO_FATAL_FAILURE(Start({"SDL_AUDIODRIVER=disk", "SDL_DISKAUDIOFILE=" + raw, eDiskAudio::DELAY}));
	ASSERT_TRUE(ShowsPicture(x, boot, 20s)) << "the boot menu";
	int presses = 0;
	ASSERT_NO_FATAL_FAILURE(OpenMunchkinThroughTheBrowser(&presses));
	EXPECT_LE(presses, 8);
	ASSERT_TRUE(StatusShows("munchkin.tap", 10s));
	// The fast loader stops at the loader's PAUSE 0 on the loading screen; SPACE goes on
	// into the game's title. SAVE STATE there.
	ASSERT_TRUE(ShowsPicture(x, loading, 60s)) << "the loading screen";
	eFrame title;
	ASSERT_TRUE(PastTheLoader(loading, &title)) << "the game's title";
	ASSERT_TRUE(x.Tap("Escape"));
	ASSERT_TRUE(Highlights(x, MenuLines(), FOCUS_565, 0, 10s)) << "the menu opens where it was left";
	ASSERT_TRUE(Step(x, "Down", MenuLines(), FOCUS_565, SaveLine()));
	ASSERT_TRUE(x.Tap("Control_L"));
	ASSERT_TRUE(StatusShows("state 1 saved", 10s));
	std::string sna;
	EXPECT_TRUE(ReadFile(root->Dir() + "/zorvexa/munchkin.sna", &sna));
	ASSERT_TRUE(x.Tap("Escape"));
	ASSERT_TRUE(Highlights(x, MenuLines(), FOCUS_565, -1, 10s)) << "the menu has closed";
	// Any key (LSHIFT, the Spectrum's SPACE) leads to the game's control menu, 1 (the
	// button SPACE) to the game, which plays its effects.
	ASSERT_TRUE(x.Tap("Shift_L"));
	eFrame controls;
	ASSERT_TRUE(x.WaitFor([&](const eFrame& f) { return f.Picture().Differences(title.Picture()) > 1000; }, 20s, &controls))
		<< "the control menu";
	ASSERT_TRUE(x.Tap("space"));
	ASSERT_TRUE(x.WaitFor([&](const eFrame& f) { return f.Picture().Differences(controls.Picture()) > 1000; }, 20s))
		<< "the game";
	// The sound with the default options (the mixed source at 50%): not silence. The tape's
	// level alone moves it by at most 1000 x 50%; the game's beeper by some 4000.
	const eDiskAudio audio(raw);
	const size_t from = audio.Size() / 4 * 4;
	int swing = 0;
	for(const auto end = std::chrono::steady_clock::now() + 40s; swing <= 2000 && std::chrono::steady_clock::now() < end;)
	{
		std::this_thread::sleep_for(500ms);
		std::vector<int> left, right;
		const size_t to = audio.Size() / 4 * 4;
		if(to > from && audio.Read(from, to, &left, &right))
		{
			const auto [low, high] = std::minmax_element(left.begin(), left.end());
			swing = *high - *low;
		}
	}
	EXPECT_GT(swing, 2000) << "the game's sound is silent";
	ASSERT_TRUE(x.Press({"Return", "Escape"}));
	EXPECT_EQ(x.WaitExit(20s), 0);
}

TEST_F(WindowButtons, ModifiersShiftTheButtonsHeldWithThemAndActWhenTappedAlone)
{
	ASSERT_NO_FATAL_FAILURE(CopyMunchkin(root->Dir()));
	if(!have_munchkin)
		return;
	// A load at the tape's own speed, which BREAK (CAPS SHIFT and SPACE) stops in 48K BASIC.
	WriteOptions(root->Dir(), {{"fast_tape", "off"}});
	ASSERT_NO_FATAL_FAILURE(Start());
	ASSERT_TRUE(ShowsPicture(x, boot, 20s)) << "the boot menu";

	// BACKSPACE held with another button is SYMBOL SHIFT only: the sound source stays.
	ASSERT_TRUE(x.Chord({"BackSpace", "Down"}));
	ASSERT_TRUE(x.Tap("Escape"));
	ASSERT_TRUE(Highlights(x, MenuLines(), FOCUS_565, 0, 10s));
	ASSERT_TRUE(MenuLineReads(SoundLine(), Label("sound", "mix"), 10s)) << "BACKSPACE with DOWN";
	ASSERT_TRUE(x.Tap("Escape"));
	ASSERT_TRUE(Highlights(x, MenuLines(), FOCUS_565, -1, 10s));
	// Tapped alone, it steps the source.
	ASSERT_TRUE(x.Tap("BackSpace"));
	ASSERT_TRUE(x.Tap("Escape"));
	ASSERT_TRUE(MenuLineReads(SoundLine(), Label("sound", "beeper"), 10s)) << "BACKSPACE tapped";
	// Back to the mix: the line pressed three times (beeper, ay, tape, mix).
	ASSERT_TRUE(MoveMenuFocus(x, 0, SoundLine()));
	for(int i = 0; i < 3; ++i)
		ASSERT_TRUE(x.Tap("Control_L"));
	ASSERT_TRUE(MenuLineReads(SoundLine(), Label("sound", "mix"), 10s));
	ASSERT_TRUE(MoveMenuFocus(x, SoundLine(), 0));

	// The tape through the browser: auto-play resets into 48K BASIC, types LOAD "" and
	// starts the tape; the status line shows the blocks going by with a bar.
	ASSERT_TRUE(x.Tap("Control_L"));
	ASSERT_TRUE(Highlights(x, BrowserLines(3), SELECTION_565, 0, 10s));
	ASSERT_TRUE(Step(x, "Down", BrowserLines(3), SELECTION_565, 1));
	ASSERT_TRUE(Step(x, "Down", BrowserLines(3), SELECTION_565, 2));
	ASSERT_TRUE(x.Tap("Control_L"));
	eFrame first, second;
	const auto block = [](const eFrame& f, bool* bar) {
		const std::vector<std::string> lines = StatusLines(f.Picture(), bar);
		int n = 0, of = 0;
		return !lines.empty() && std::sscanf(lines.back().c_str(), "TAPE BLOCK %d/%d", &n, &of) == 2 ? n : 0;
	};
	bool bar = false;
	ASSERT_TRUE(x.WaitFor([&](const eFrame& f) { return block(f, &bar) > 0; }, 30s, &first))
		<< "no tape progress: \"" << Status(first) << "\"";
	EXPECT_TRUE(bar) << "with its bar";
	const int first_block = block(first, &bar);
	ASSERT_TRUE(x.WaitFor([&](const eFrame& f) { return block(f, &bar) > first_block; }, 60s, &second))
		<< "the block number stays at " << first_block << ": \"" << Status(second) << "\"";
	EXPECT_GT(block(second, &bar), first_block);

	// TAB held with LSHIFT: CAPS SHIFT and SPACE, BREAK, which stops the load; no reset.
	ASSERT_TRUE(x.Chord({"Tab", "Shift_L"}, 300ms));
	ASSERT_TRUE(SpectrumShows("BREAK", 20s)) << "TAB with LSHIFT";
	EXPECT_TRUE(SpectrumShows("BREAK", 2s)) << "still in 48K BASIC a moment later: no reset";
	// TAB tapped alone twice resets (the first tap asks): the boot menu.
	ASSERT_TRUE(x.Tap("Tab", 2));
	ASSERT_TRUE(ShowsPicture(x, boot, 20s, {{0, 0, 320, 200}})) << "the boot menu after TAB";
	ASSERT_TRUE(x.Press({"Return", "Escape"}));
	EXPECT_EQ(x.WaitExit(20s), 0);
}

TEST_F(WindowButtons, WithoutResTheScreenNamesTheMissingFilesAndWhereItLooked)
{
	char tmpl[] = "/tmp/zorvexa-nores-XXXXXX";
	const std::string empty = mkdtemp(tmpl);
	ASSERT_TRUE(x.Run(ZORVEXA_PROGRAM, empty, {"SDL_AUDIODRIVER=dummy"}));
	const std::vector<std::string> expected = {Upper("missing in " + empty + "/:"), Upper("res/rom/sos128.rom"),
		Upper("res/rom/sos48.rom"), Upper("res/rom/service.rom"), Upper("res/rom/dos513f.rom"),
		Upper("res/font/spxtrm4f.fnt")};
	eFrame last;
	EXPECT_TRUE(x.WaitFor([&](const eFrame& f) { return StatusLines(f.Picture()) == expected; }, 20s, &last))
		<< "the status line shows:\n" << Status(last);
	// The menu still works, in the built-in font.
	ASSERT_TRUE(x.Tap("Escape"));
	EXPECT_TRUE(MenuLineReads(0, Label("open file", ">"), 10s));
	ASSERT_TRUE(x.Press({"Return", "Escape"}));
	EXPECT_EQ(x.WaitExit(20s), 0);
	std::system(("rm -rf '" + empty + "'").c_str());
}

namespace
{
// The keys dialog's line of a button, read back: 26 characters from x 14.
std::string KeysLine(const eFrame& f, int button)
{
	return UiText(f.Picture(), 14, 22 + 6 * button, 26);
}
} // namespace

TEST_F(WindowButtons, AButtonMapPerGameIsSetWithTheButtonsAndComesBackWithTheGame)
{
	ASSERT_NO_FATAL_FAILURE(CopyMunchkin(root->Dir()));
	if(!have_munchkin)
		return;
	ZORVEXA_REQUIRE_TESTDATA(tiny_file, "media/tiny-game.tap");
	std::string tiny;
	ASSERT_TRUE(ReadFile(tiny_file, &tiny));
	WriteFile(root->Dir() + "/tiny-game.tap", tiny);
	// Tapes start in 48K BASIC here, in the program and in the machine that makes the
	// expected pictures: there ENTER after a program's report lists the program.
	WriteOptions(root->Dir(), {{"tape_start", "48k"}});
	const eOptionValue tape_start("tape start", "48k");
	ePicture loading;
	ASSERT_NO_FATAL_FAILURE(LoadingPicture(&loading));
	// Through the title and the control menu, "1 KEYBOARD ... 2 KEMPSTON ...", with LALT:
	// only a LALT that is 2 starts the game.
	const auto into_the_game = [&](const char* what) {
		ASSERT_TRUE(ShowsPicture(x, loading, 60s)) << "the loading screen " << what;
		eFrame title, controls;
		ASSERT_TRUE(PastTheLoader(loading, &title)) << "the title " << what;
		ASSERT_TRUE(x.Tap("Shift_L"));
		ASSERT_TRUE(x.WaitFor([&](const eFrame& f) { return f.Picture().Differences(title.Picture()) > 1000; }, 20s, &controls))
			<< "the control menu " << what;
		ASSERT_TRUE(x.WaitSteady(&controls, 20s)) << "the control menu drawn " << what;
		ASSERT_TRUE(x.Tap("Alt_L", 1, 300ms)); // long enough for a slow build's frames to see it
		// Neither the control menu nor the title it falls back to when no key comes.
		ASSERT_TRUE(x.WaitFor([&](const eFrame& f) {
			return f.Picture().Differences(controls.Picture()) > 1000 && f.Picture().Differences(title.Picture()) > 1000;
		}, 20s)) << "LALT chose no control: the game has not started " << what;
		// Played with the arrows, on the Kempston joystick LALT chose.
		for(const char* arrow : {"Left", "Right", "Up", "Down"})
			ASSERT_TRUE(x.Tap(arrow, 1, 400ms));
	};
	ASSERT_NO_FATAL_FAILURE(Start());
	ASSERT_TRUE(ShowsPicture(x, boot, 20s)) << "the boot menu";
	int presses = 0;
	ASSERT_NO_FATAL_FAILURE(OpenMunchkinThroughTheBrowser(&presses));
	// While it loads: the menu, "keys", LALT stepped on twice from ENTER, to 2.
	ASSERT_TRUE(x.Tap("Escape"));
	ASSERT_TRUE(Highlights(x, MenuLines(), FOCUS_565, 0, 10s));
	ASSERT_TRUE(MoveMenuFocus(x, 0, MenuLineOf("keys")));
	ASSERT_TRUE(x.Tap("Control_L"));
	eFrame last;
	EXPECT_TRUE(x.WaitFor([&](const eFrame& f) { return KeysLine(f, BUTTON_LALT) == Upper(Label26("lalt", "(enter)")); },
		10s, &last))
		<< "the keys dialog shows \"" << KeysLine(last, BUTTON_LALT) << "\"";
	for(int b = 0; b < BUTTON_LALT; ++b)
		ASSERT_TRUE(x.Tap("Down"));
	ASSERT_TRUE(x.Tap("Right", 2));
	EXPECT_TRUE(x.WaitFor([&](const eFrame& f) { return KeysLine(f, BUTTON_LALT) == Upper(Label26("lalt", "2")); }, 10s, &last))
		<< "LALT reads \"" << KeysLine(last, BUTTON_LALT) << "\"";
	ASSERT_TRUE(x.Tap("Escape"));
	ASSERT_TRUE(Highlights(x, MenuLines(), FOCUS_565, MenuLineOf("keys"), 10s)) << "back to the menu";
	ASSERT_TRUE(x.Tap("Escape"));
	ASSERT_TRUE(Highlights(x, MenuLines(), FOCUS_565, -1, 10s));
	ASSERT_NO_FATAL_FAILURE(into_the_game("with the map just set"));
	ASSERT_NO_FATAL_FAILURE(QuitThroughTheMenu());

	// The next start: the map is in the options file and holds as soon as munchkin is open.
	ASSERT_NO_FATAL_FAILURE(Start());
	ASSERT_TRUE(ShowsPicture(x, boot, 20s)) << "the boot menu";

	ASSERT_NO_FATAL_FAILURE(OpenMunchkinThroughTheBrowser(&presses));
	ASSERT_NO_FATAL_FAILURE(into_the_game("at the next start"));

	// Another game has no map: LALT is ENTER, which lists the loaded BASIC program.
	ASSERT_NO_FATAL_FAILURE(MenuTo(0));
	ASSERT_TRUE(x.Tap("Control_L"));
	ASSERT_TRUE(Highlights(x, BrowserLines(4), SELECTION_565, 0, 10s)) << "the browser";
	for(int k = 1; k <= 3; ++k) // "..", res, munchkin.tap, tiny-game.tap
		ASSERT_TRUE(Step(x, "Down", BrowserLines(4), SELECTION_565, k));
	ASSERT_TRUE(x.Tap("Control_L"));
	ASSERT_TRUE(SpectrumShows("0 OK, 30:1", 60s)) << "tiny-game loaded";
	ASSERT_TRUE(x.Tap("Alt_L"));
	ASSERT_TRUE(SpectrumShows("10 CLEAR 24575", 20s)) << "LALT is ENTER in a game without a map";
	ASSERT_TRUE(x.Press({"Return", "Escape"}));
	EXPECT_EQ(x.WaitExit(20s), 0);
	std::string xml;
	ASSERT_TRUE(ReadFile(root->Dir() + "/zorvexa.xml", &xml));
	EXPECT_NE(xml.find("<key_maps>munchkin:-----2--</key_maps>"), std::string::npos) << xml;
}

TEST_F(WindowButtons, ResumeBringsTheGameBackAfterAQuitOrSaysWhyNot)
{
	ASSERT_NO_FATAL_FAILURE(CopyMunchkin(root->Dir()));
	if(!have_munchkin)
		return;
	WriteOptions(root->Dir(), {{"resume", "on"}, {"key_maps", "munchkin:-----2--"}});
	ASSERT_NO_FATAL_FAILURE(Start());
	ASSERT_TRUE(ShowsPicture(x, boot, 20s)) << "the boot menu";
	int presses = 0;
	ASSERT_NO_FATAL_FAILURE(OpenMunchkinThroughTheBrowser(&presses));
	// Into the game with the Kempston joystick (2, the button LALT in munchkin's map); quit
	// through the menu (one step up from "open file", round to "quit").
	ePicture loading;
	ASSERT_NO_FATAL_FAILURE(LoadingPicture(&loading));
	eFrame title, controls, game;
	ASSERT_TRUE(ShowsPicture(x, loading, 60s)) << "the loading screen";
	ASSERT_TRUE(PastTheLoader(loading, &title));
	ASSERT_TRUE(x.Tap("Shift_L"));
	ASSERT_TRUE(x.WaitFor([&](const eFrame& f) { return f.Picture().Differences(title.Picture()) > 1000; }, 20s, &controls));
	ASSERT_TRUE(x.WaitSteady(&controls, 20s)) << "the control menu drawn";
	ASSERT_TRUE(x.Tap("Alt_L", 1, 300ms));
	// Neither the control menu nor the title it falls back to when no key comes.
	const auto in_game = [&](const eFrame& f) {
		return f.Picture().Differences(controls.Picture()) > 1000 && f.Picture().Differences(title.Picture()) > 1000;
	};
	ASSERT_TRUE(x.WaitFor(in_game, 20s, &game)) << "the game";
	ASSERT_NO_FATAL_FAILURE(QuitThroughTheMenu(&game)); // the picture beside the menu at the quit
	std::string state;
	ASSERT_TRUE(ReadFile(root->Dir() + "/zorvexa/munchkin-resume.sna", &state)) << "kept in zorvexa/ beside the game at exit";

	// The next start is the game where it stopped: beside the menu, the picture at the quit
	// but for the few pixels the figures have moved since. It goes on: it moves by itself,
	// or (at munchkin's title, where a game without a player ends) it takes a key.
	const xUi::eRect beside = {MenuArea().right, 0, ePicture::WIDTH, 220};
	const ePicture stopped = game.Picture();
	ASSERT_GT(boot.Differences(stopped, beside), 5000) << "the game's picture is none of the program's own";
	ASSERT_NO_FATAL_FAILURE(Start());
	ASSERT_TRUE(StatusShows("resumed munchkin.tap", 20s));
	eFrame back;
	EXPECT_TRUE(x.WaitFor([&](const eFrame& f) { return f.Picture().Differences(stopped, beside) < 1000; }, 5s, &back))
		<< back.Picture().Differences(stopped, beside) << " pixels differ from the picture at the quit";
	ASSERT_TRUE(x.Tap("Shift_L", 1, 300ms));
	EXPECT_TRUE(x.WaitFor([&](const eFrame& f) { return f.Picture().Differences(back.Picture(), beside) > 0; }, 20s))
		<< "the game goes on";
	ASSERT_NO_FATAL_FAILURE(QuitThroughTheMenu());

	// A damaged state: the boot menu as always, and the reason on the status line.
	WriteFile(root->Dir() + "/zorvexa/munchkin-resume.sna", std::string(100, 'x'));
	ASSERT_NO_FATAL_FAILURE(Start());
	EXPECT_TRUE(StatusShows("this one 100", 20s)) << "why it did not resume";
	EXPECT_TRUE(ShowsPicture(x, boot, 20s, {{0, 0, ePicture::WIDTH, 220}})) << "the boot menu";
	ASSERT_TRUE(x.Press({"Return", "Escape"}));
	EXPECT_EQ(x.WaitExit(20s), 0);
}
