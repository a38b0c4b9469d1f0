// The wall time of the real program loading a tape with a custom loader, with fast tape on
// and off, and their ratio. The tape is opened through the menu's file browser as a user
// would; the load counts as done when the middle of the window's picture shows what the
// headless machine shows once the tape has ended and the program has drawn it. Run by
// bench/custom_load.sh on a calm machine: the figures are the host's as much as the
// program's, which is why no test asserts them.

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

#include "machine/Vazeze.h"
#include "tape/Tape.h"
#include "tests/support/TestData.h"
#include "tests/window/Expected.h"
#include "tests/window/UserSteps.h"
#include "tests/window/WindowFixture.h"

using namespace std::chrono_literals;
using namespace xTest;

namespace
{
// The tape: CUSTOM_TAPE in the environment (a path under the shared test data), else the
// longest custom-loaded tape there.
std::string TapeName()
{
	const char* name = std::getenv("CUSTOM_TAPE");
	return name ? name : "media/compat/47loader-bidi.tzx";
}
// The middle of the picture: below the scrolling line and above the chequered bar of
// dogmole's title, whose picture never stands still.
const std::vector<xUi::eRect> STILL{{32, 90, 288, 195}};

void WriteFile(const std::string& path, const std::string& data)
{
	std::ofstream(path, std::ios::binary) << data;
}

bool Check(const testing::AssertionResult& r, const char* what)
{
	EXPECT_TRUE(r) << what;
	return r;
}

class CustomLoad : public eWindowFixture
{
protected:
	// What the window shows once the tape has ended and the program has drawn its picture;
	// `frames` is how many frames the headless machine, with fast tape, took to get there.
	ePicture Loaded(const std::string& tape, int* frames)
	{
		xTools::eHeadless h;
		EXPECT_TRUE(h.Handler().OpenFile("tape.tzx", tape.data(), tape.size()));
		const eTape& t = *h.Machine().Device<eTape>(DEVICE_TAPE);
		// The tape may go back to its start once it has ended: what counts is the last block
		// reached.
		int reached = 0;
		const bool ended = h.RunUntil(
			[&] {
				reached = std::max(reached, t.CurrentBlock());
				return !t.Started() && reached >= t.BlockCount() - 1;
			},
			60000);
		EXPECT_TRUE(ended) << "the tape did not reach its end: block " << reached << " of " << t.BlockCount();
		h.RunFrames(250);
		*frames = h.Frame();
		return PictureOf(h);
	}
	// Seconds from opening the tape in the browser to the loaded picture in the window.
	double LoadSeconds(const std::string& path, const ePicture& loaded, bool fast)
	{
		WriteOptions(root->Dir(), {{"fast_tape", fast ? "on" : "off"}, {"last_file", path}});
		const char* program = std::getenv("ZORVEXA_PROGRAM");
		const bool opened = x.Run(program ? program : ZORVEXA_PROGRAM, root->Dir(),
								{"SDL_AUDIODRIVER=disk", "SDL_DISKAUDIOFILE=/dev/null"})
			&& Check(ShowsPicture(x, boot, 30s), "the boot menu") && x.Tap("Escape")
			&& Check(Highlights(x, MenuLines(), FOCUS_565, 0, 20s), "the menu")
			&& x.Tap("Control_L")
			&& Check(Highlights(x, BrowserLines(3), SELECTION_565, 0, 20s), "the browser on \"..\"")
			&& Check(Step(x, "Down", BrowserLines(3), SELECTION_565, 1), "the tape in the browser");
		if(!opened)
			return -1;
		const auto start = std::chrono::steady_clock::now();
		EXPECT_TRUE(x.Tap("Control_L"));
		const bool shown = ShowsPicture(x, loaded, 900s, STILL);
		const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
		EXPECT_TRUE(shown) << "the loaded title";
		EXPECT_TRUE(x.Press({"Return", "Escape"}));
		x.WaitExit(20s);
		return shown ? seconds : -1;
	}
	// Copies the tape into a folder of its own, works out the loaded picture and times the
	// load; the figure goes to `figure`.
	void Measure(bool fast, double* figure)
	{
		ZORVEXA_REQUIRE_TESTDATA(file, TapeName());
		std::string tape;
		ASSERT_TRUE(ReadFile(file, &tape));
		const std::string games = root->Dir() + "/games";
		ASSERT_EQ(mkdir(games.c_str(), 0755), 0);
		const std::string path = games + "/tape.tzx";
		WriteFile(path, tape);
		int frames = 0;
		const ePicture loaded = Loaded(tape, &frames);
		if(fast)
			std::printf("%s: the loaded picture after %d frames of the headless machine with fast tape\n",
				TapeName().c_str(), frames);
		*figure = LoadSeconds(path, loaded, fast);
		std::printf("fast tape %-3s %8.2f s\n", fast ? "on" : "off", *figure);
		std::fflush(stdout);
	}
};

// Each figure in a program and an X server of its own; the last test prints the ratio.
double on = -1, off = -1;
} // namespace

TEST_F(CustomLoad, FastTapeOn)
{
	Measure(true, &on);
}

TEST_F(CustomLoad, FastTapeOff)
{
	Measure(false, &off);
}

TEST(CustomLoadRatio, OffAgainstOn)
{
	ASSERT_GT(on, 0);
	ASSERT_GT(off, 0);
	std::printf("ratio (off / on) %.2f\n", off / on);
}

