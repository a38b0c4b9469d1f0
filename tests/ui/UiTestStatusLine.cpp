// The status line: a message for two seconds (an error five) over the lasting state, the
// state with its progress bar, several lines upwards from the bottom, long lines wrapped; the
// handler's messages and states on it; the built-in font when the font file is missing.

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "board/Memory.h"
#include "base/Report.h"
#include "machine/Vazeze.h"
#include "options/MachineOptions.h"
#include "platform/VazezeHandler.h"
#include "tests/options/OptionsGuard.h"
#include "tests/support/RomRoot.h"
#include "tests/tape/ImageBuilder.h"
#include "tests/ui/UiPixels.h"
#include "ui/BuiltinFont.h"
#include "ui/Desktop.h"
#include "io/Io.h"
#include "ui/StatusLine.h"
#include "z80/Z80.h"

using namespace xTest;

namespace
{
// Tests the status line first alone on a desktop, then inside the whole machine handler, and at
// the end the font that stands in for a missing file. Time is this variable: tests move it by
// hand, and a message appears or expires only when the next Update or OnLoop runs. Reports are
// global and outlast a test, so both fixtures first let older ones run out. The desktop tests
// mostly read the text back from the layer's pixels, the handler tests mostly ask the line for its
// string.
long long now_us = 0;
long long FakeClock()
{
	return now_us;
}

// The status line's text rows: the glyphs of the k-th line from the bottom start at x 2,
// y HEIGHT - 8 - 7 k (with a bar under them, 4 rows higher).
int RowFromBottom(int k, bool bar = false)
{
	return xUi::HEIGHT - 8 - 7 * k - (bar ? 4 : 0);
}

class StatusLine : public testing::Test
{
protected:
	void SetUp() override
	{
		LoadFont();
		now_us = 1000000;
		xUi::eDesktop::Clock(FakeClock);
		desktop = new xUi::eDesktop;
		line = new xUi::eStatusLine;
		// From here the desktop owns the line: deleting the desktop destroys both, so the line is
		// never deleted by itself.
		desktop->Insert(line);
		desktop->Update(); // whatever an earlier test reported is old news by now
		// The update above may have put an old report on the line. Ten message times are 20
		// seconds, which outlasts an error's five as well.
		now_us += 10 * xUi::eStatusLine::MESSAGE_US;
		desktop->Update();
	}
	void TearDown() override
	{
		// A test may have deleted the desktop already and set it to null, which delete accepts.
		// The clock is static, so it is put back for whatever runs next.
		delete desktop;
		xUi::eDesktop::Clock(nullptr);
	}
	// Moves the time, then updates. After(0) lets a new state or report be drawn without any time
	// passing.
	void After(long long us)
	{
		now_us += us;
		desktop->Update();
	}

	xUi::eDesktop* desktop = nullptr;
	xUi::eStatusLine* line = nullptr;
};
} // namespace

TEST_F(StatusLine, AMessageLastsTwoSecondsOverTheStateThenTheStateComesBack)
{
	EXPECT_FALSE(line->Visible());
	EXPECT_FALSE(AnyWhite(0, 200, xUi::WIDTH, xUi::HEIGHT));
	line->State("paused");
	After(0);
	EXPECT_EQ(TextMismatch(2, RowFromBottom(0), "paused"), -1);
	ReportNotice("state saved");
	After(0);
	EXPECT_EQ(TextMismatch(2, RowFromBottom(0), "state saved"), -1);
	// The time runs from the update that first showed the message: one microsecond short of the
	// limit it still stands, at the limit it is gone.
	After(xUi::eStatusLine::MESSAGE_US - 1);
	EXPECT_EQ(line->Shown(), "state saved");
	After(1);
	EXPECT_EQ(line->Shown(), "paused");
	EXPECT_EQ(TextMismatch(2, RowFromBottom(0), "paused"), -1);
	// "paused" takes 6 glyphs of 6 pixels from x 2, so from x 38 on the longer message must have
	// been wiped.
	EXPECT_FALSE(AnyWhite(2 + 6 * 6, RowFromBottom(0), xUi::WIDTH, xUi::HEIGHT)) << "nothing left of the message";
	line->State("");
	After(0);
	EXPECT_FALSE(line->Visible());
	// Compares whole pixel words, so a leftover background fails as well as leftover text.
	for(int y = 200; y < xUi::HEIGHT; ++y)
		for(int x = 0; x < xUi::WIDTH; ++x)
			ASSERT_EQ(Pixel(x, y), 0u) << "cleared at " << x << "," << y;
}

// The layer outlives the interface over it: a line destroyed while showing a message leaves
// none of it for the next one.
TEST_F(StatusLine, DestroyedItLeavesNothingOnTheLayer)
{
	ReportError("cannot save the state");
	After(0);
	ASSERT_TRUE(AnyWhite(0, RowFromBottom(0), xUi::WIDTH, xUi::HEIGHT));
	delete desktop;
	// Keeps TearDown from deleting the desktop a second time.
	desktop = nullptr;
	EXPECT_FALSE(AnyWhite(0, 200, xUi::WIDTH, xUi::HEIGHT));
	EXPECT_EQ(Background(0, 200, xUi::WIDTH, xUi::HEIGHT), 0u);
}

TEST_F(StatusLine, AnErrorHasItsOwnColourAndANewerMessageWins)
{
	ReportNotice("jet.tap");
	After(0);
	const dword notice = Background(0, RowFromBottom(0) - 1, xUi::WIDTH, xUi::HEIGHT);
	ReportError("cannot open jet.tap");
	// This is the first update to see the error, so its five seconds start here, after the half
	// message time has been added.
	After(xUi::eStatusLine::MESSAGE_US / 2);
	EXPECT_EQ(line->Shown(), "cannot open jet.tap");
	const dword error = Background(0, RowFromBottom(0) - 1, xUi::WIDTH, xUi::HEIGHT);
	EXPECT_NE(error, 0xFFFFFFFFu);
	EXPECT_NE(error, notice);
	EXPECT_EQ(error >> 24, 8u) << "hides the picture: readable over any colour";
	After(xUi::eStatusLine::ERROR_US - 1); // counted from the update that showed it
	EXPECT_EQ(line->Shown(), "cannot open jet.tap") << "an error stays five seconds, long enough to read why";
	After(1);
	EXPECT_FALSE(line->Visible());
}

TEST_F(StatusLine, ProgressBarFollowsTheShare)
{
	// Counts the pixels in the bar's colour along one row, 4 above the bottom edge. The full bar
	// is 320 - 4 = 316 pixels wide and the share is in thousandths, so 250 gives 79.
	const auto bar_pixels = [] {
		int n = 0;
		for(int x = 0; x < xUi::WIDTH; ++x)
			n += Pixel(x, xUi::HEIGHT - 4) == 0x0800C0C0u;
		return n;
	};
	line->State("tape block 1/4  25%", 250);
	After(0);
	EXPECT_EQ(TextMismatch(2, RowFromBottom(0, true), "tape block 1/4  25%"), -1);
	EXPECT_EQ(bar_pixels(), (xUi::WIDTH - 4) / 4);
	line->State("tape block 4/4  100%", 1000);
	After(0);
	EXPECT_EQ(bar_pixels(), xUi::WIDTH - 4);
	line->State("tape block 1/4  0%", 0);
	After(0);
	EXPECT_EQ(bar_pixels(), 0);
}

TEST_F(StatusLine, LinesGrowUpwardsAndLongOnesAreWrapped)
{
	// 66 characters, 67 with the colon: the first row takes 52 and the second the other 15. A row
	// holds (320 - 4) / 6 = 52 whole glyphs.
	const std::string path = "/" + std::string(60, 'p') + "/res/";
	line->State((path + ":\nres/rom/sos48.rom\nres/font/spxtrm4f.fnt").c_str());
	After(0);
	EXPECT_EQ(TextMismatch(2, RowFromBottom(0), "res/font/spxtrm4f.fnt"), -1);
	EXPECT_EQ(TextMismatch(2, RowFromBottom(1), "res/rom/sos48.rom"), -1);
	const std::string first = path + ":";
	EXPECT_EQ(TextMismatch(2, RowFromBottom(3), first.substr(0, 52)), -1) << "52 glyphs fit; a path without spaces breaks at the edge";
	EXPECT_EQ(TextMismatch(2, RowFromBottom(2), first.substr(52)), -1);

	// A reason in words breaks at its spaces, every word whole on one row.
	const std::string reason = "cannot resume munchkin.tap: munchkin-resume.sna: an SNA file is 49179, 131103 or 147487 bytes "
							   "long, this one 100";
	// The text goes in as an argument, not as the format, so a percent sign in it would be
	// harmless.
	ReportError("%s", reason.c_str());
	After(0);
	// This row has 51 characters and " SNA" would make 55, so the break comes before that word.
	// The next row fills its 52 exactly.
	EXPECT_EQ(TextMismatch(2, RowFromBottom(2), "cannot resume munchkin.tap: munchkin-resume.sna: an"), -1);
	EXPECT_EQ(TextMismatch(2, RowFromBottom(1), "SNA file is 49179, 131103 or 147487 bytes long, this"), -1);
	EXPECT_EQ(TextMismatch(2, RowFromBottom(0), "one 100"), -1);

	// More rows than the line holds: the last ones, where a reason ends, the first of them
	// marked as cut.
	std::string many = "row0";
	// Twelve rows, row0 to row11, of which the last eight are shown. The top one, row4, has its
	// first two characters replaced by dots.
	for(int i = 1; i < 12; ++i)
		many += "\nrow" + std::to_string(i);
	ReportError("%s", many.c_str());
	After(0);
	EXPECT_EQ(TextMismatch(2, RowFromBottom(xUi::eStatusLine::MAX_LINES - 1), "..w4"), -1);
	EXPECT_EQ(TextMismatch(2, RowFromBottom(0), "row11"), -1);
}

namespace
{
// The same line driven by the real handler, with the same hand-moved clock. The ROM root and the
// options guard are set up before OnInit and released after OnDone, so the handler runs wholly
// inside them.
class StatusOfTheHandler : public testing::Test
{
protected:
	void SetUp() override
	{
		root = std::make_unique<eRomRoot>(eRomSet::Shared);
		guard = std::make_unique<eOptionsGuard>();
		now_us = 1000000;
		xUi::eDesktop::Clock(FakeClock);
		handler.PersistOptions(false);
		handler.OnInit();
		Loop(10 * xUi::eStatusLine::MESSAGE_US); // older messages are gone
	}
	void TearDown() override
	{
		handler.OnDone();
		xUi::eDesktop::Clock(nullptr);
		guard.reset();
		root.reset();
	}
	// One pass of the handler's loop; the default step of 20000 microseconds is a fiftieth of a
	// second.
	void Loop(long long us = 20000)
	{
		now_us += us;
		handler.OnLoop();
	}
	std::string Shown() { return handler.StatusLine()->Shown(); }

	std::unique_ptr<eRomRoot> root;
	std::unique_ptr<eOptionsGuard> guard;
	xPlatform::eVazezeHandler handler;
};
} // namespace

TEST_F(StatusOfTheHandler, NeverTouchesThePictureAndShowsTheLayerWithoutTakingTheButtons)
{
	handler.Pause(true); // the picture stands still
	Loop();
	// A copy taken before the message, since ScreenData points at the handler's own buffer and
	// comparing that with itself would prove nothing.
	const std::vector<byte> picture(handler.ScreenData(), handler.ScreenData() + 320 * 240);
	EXPECT_EQ(handler.UiScreenData(), nullptr);
	ReportNotice("state saved");
	Loop();
	EXPECT_EQ(handler.UiScreenData(), xUi::Screen()) << "the layer goes over the picture";
	EXPECT_FALSE(handler.MenuShown()) << "the buttons still reach the machine, the sound plays";
	EXPECT_EQ(std::memcmp(handler.ScreenData(), picture.data(), picture.size()), 0);
	Loop(xUi::eStatusLine::MESSAGE_US);
	EXPECT_EQ(handler.UiScreenData(), nullptr);
	handler.Pause(false);
}

TEST_F(StatusOfTheHandler, PausedForAsLongAsThePauseOptionHolds)
{
	xOptions::eOptionB* pause = Option("pause");
	// Change flips this option: the first call sets the pause, the second one below ends it.
	pause->Change(true);
	Loop();
	// Far beyond any message's time, which shows that "paused" is a lasting state.
	Loop(10 * xUi::eStatusLine::MESSAGE_US);
	EXPECT_EQ(Shown(), "paused");
	pause->Change(true);
	Loop();
	EXPECT_EQ(Shown(), "");
	handler.Pause(true); // the audio throttle's pause is no "paused"
	Loop();
	EXPECT_EQ(Shown(), "");
	handler.Pause(false);
}

TEST_F(StatusOfTheHandler, OpenedFilesSavedStatesAndFailures)
{
	const std::string dir = root->Dir();
	xTest::eBytes tap = xTest::TapEntry(xTest::RomBlock(0xFF, xTest::eBytes(30, 7)));
	Option("auto play image")->Value("off");
	ASSERT_TRUE(handler.OpenFile((dir + "/jet.tap").c_str(), tap.data(), tap.size()));
	Loop();
	EXPECT_EQ(Shown(), "jet.tap") << "the name without its folder";
	Option("save state")->Change(true);
	// No waiting for the two seconds between these steps: each newer message replaces the one
	// before it.
	Loop();
	EXPECT_EQ(Shown(), "state 1 saved");
	Option("load state")->Change(true);
	Loop();
	EXPECT_EQ(Shown(), "state 1 loaded");
	// Only slot 1 was saved above, so loading from slot 3 has to fail.
	Option("state slot")->Value("3");
	// Capturing starts before the action and ends with the Get call, so each part below opens a
	// capture of its own. Standard error carries the program's prefix and a newline, the status
	// line the bare words.
	testing::internal::CaptureStderr();
	Option("load state")->Change(true);
	Loop();
	EXPECT_EQ(testing::internal::GetCapturedStderr(), "zorvexa: slot 3 is empty\n");
	EXPECT_EQ(Shown(), "slot 3 is empty");
	testing::internal::CaptureStderr();
	// With null data the handler has only the path to go by, and the test never creates that file.
	EXPECT_FALSE(handler.OpenFile((dir + "/gone.sna").c_str(), nullptr, 0));
	Loop();
	const std::string err = testing::internal::GetCapturedStderr();
	EXPECT_NE(Shown().find("gone.sna"), std::string::npos) << Shown();
	EXPECT_NE(err.find(Shown()), std::string::npos) << "the same words on standard error: " << err;
	// Ten bytes match none of the lengths an SNA file can have.
	const byte junk[10] = {};
	testing::internal::CaptureStderr();
	EXPECT_FALSE(handler.OpenFile("junk.sna", junk, sizeof(junk)));
	testing::internal::GetCapturedStderr();
	Loop();
	EXPECT_NE(Shown().find("junk.sna"), std::string::npos) << "a refused file is named: " << Shown();
	EXPECT_TRUE(LastReport().error);
}

TEST_F(StatusOfTheHandler, ARealSpeedTapeShowsItsBlockAndShare)
{
	Option("fast tape")->Value("off");
	// Keeps the tape stopped after opening, so that the line can be seen empty once the file's
	// name has expired.
	Option("auto play image")->Value("off");
	xTest::eBytes tap;
	for(int i = 0; i < 3; ++i)
		xTest::Append(tap, xTest::TapEntry(xTest::RomBlock(0xFF, xTest::eBytes(40, byte(i)))));
	ASSERT_TRUE(handler.OpenFile("three.tap", tap.data(), tap.size()));
	Loop();
	EXPECT_EQ(Shown(), "three.tap");
	Loop(xUi::eStatusLine::MESSAGE_US);
	EXPECT_EQ(Shown(), "") << "a stopped tape shows nothing";
	ASSERT_EQ(handler.DoAction(xPlatform::ACTION_TAPE_TOGGLE), 1);
	// The tape moves only while the machine reads it: a loop reading port FE stands in for
	// the ROM's loader.
	eVazeze& m = *handler.Machine();
	const byte reader[] = {0xDB, 0xFE, 0x18, 0xFC}; // IN A,(FE); JR $-2
	for(size_t i = 0; i < sizeof(reader); ++i)
		m.Memory()->WriteByte(word(0x8000 + i), reader[i]);
	// Starts the CPU at the loop. Interrupts are off so that no handler takes it away from reading
	// the port, and a halt left from before is cleared so that it runs at all.
	m.CPU()->pc = 0x8000;
	m.CPU()->iff1 = 0;
	m.CPU()->halted = false;
	Loop();
	// rfind from position 0 is a test for the beginning only; the share that follows is left open.
	EXPECT_EQ(Shown().rfind("tape block 1/3", 0), 0u) << Shown();
	std::vector<int> blocks;
	// The limit of 500 passes makes a tape that never stops fail the test instead of hanging it.
	for(int i = 0; i < 500 && handler.TapeStatus().playing; ++i)
	{
		Loop();
		const int block = handler.TapeStatus().block + 1;
		// Notes a block only when it differs from the last one noted, so many passes over one
		// block count once. Playing is asked again because the tape may have stopped during this
		// pass.
		if(handler.TapeStatus().playing && (blocks.empty() || blocks.back() != block))
			blocks.push_back(block);
	}
	EXPECT_EQ(blocks, (std::vector<int>{1, 2, 3})) << "the blocks in turn";
}

TEST(BuiltinFont, IsTheFontFilesPrintableGlyphsAndStandsInForAMissingFile)
{
	LoadFont();
	// A copy, because the built-in font takes the place of this data further down.
	std::vector<byte> file(xUi::FontData(), xUi::FontData() + xUi::FONT_BYTES);
	for(int c = xUi::BUILTIN_FIRST; c < xUi::BUILTIN_FIRST + xUi::BUILTIN_GLYPHS; ++c)
		for(int row = 0; row < xUi::BUILTIN_ROWS; ++row)
			ASSERT_EQ(xUi::builtin_glyphs[c - xUi::BUILTIN_FIRST][row], file[(row + 1) * 256 + c])
				<< "glyph " << c << " row " << row + 1 << ": res/font/spxtrm4f.txt changed, remake ui/BuiltinFont.cpp";
	// Empties the list of missing files, so that afterwards it must hold exactly the one name
	// asked for here.
	xIo::ForgetMissing();
	testing::internal::CaptureStderr();
	xUi::_CreateFont(6, 6, "res/font/no-such-font.fnt");
	const std::string err = testing::internal::GetCapturedStderr();
	EXPECT_NE(err.find("res/font/no-such-font.fnt"), std::string::npos) << err;
	EXPECT_EQ(xIo::MissingResources(), std::vector<std::string>{"res/font/no-such-font.fnt"});
	const byte* builtin = xUi::FontData();
	for(int c : {int('A'), int('z'), int('0'), int('/')})
		for(int row = 1; row <= 6; ++row)
			EXPECT_EQ(builtin[row * 256 + c], file[row * 256 + c]) << c;
	for(int row = 1; row <= 6; ++row)
		EXPECT_EQ(builtin[row * 256 + 0x85], file[row * 256 + 0x7F]) << "codes from 80h show the box";
	// Drops the made-up name and loads the real font again, as both are shared with the tests that
	// follow.
	xIo::ForgetMissing();
	LoadFont();
}
