// A real game through the whole system, driven as the user drives it: munchkin loaded from
// its tape and played; rewound through the menu to the state it was in ten seconds before;
// kept in three save slots and brought back from each; kept at exit with "resume" on and
// back at the next start, or refused there with the reason said.

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <map>
#include <memory>
#include <string>

#include "base/Report.h"
#include "machine/Vazeze.h"
#include "options/MachineOptions.h"
#include "platform/VazezeHandler.h"
#include "snapshot/RewindRing.h"
#include "tape/Tape.h"
#include "tests/options/OptionsGuard.h"
#include "tests/snapshot/SnapshotKit.h"
#include "tests/support/MenuLines.h"
#include "tests/support/RomRoot.h"
#include "tests/support/TestData.h"
#include "tools/runner/Headless.h"
#include "tools/runner/ScreenText.h"
#include "ui/StatusLine.h"
#include "z80/Z80.h"
#include "tests/support/StatesBesideTheGame.h"

using namespace xPlatform;

namespace
{
class Games : public testing::Test
{
protected:
	void SetUp() override
	{
		const std::string file = xTest::TestDataFile("media/munchkin.tap");
		if(file.empty())
			GTEST_SKIP() << "shared test data media/munchkin.tap not found under " << xTest::TestDataDir();
		root = std::make_unique<xTest::eRomRoot>(xTest::eRomSet::Shared);
		if(!root->Missing().empty())
			GTEST_SKIP() << root->Missing();
		std::string tap;
		ASSERT_TRUE(xTest::ReadFile(file, &tap));
		game = root->Dir() + "/munchkin.tap";
		ASSERT_TRUE(xTest::WriteTextFile(game, tap));
		guard = std::make_unique<eOptionsGuard>();
	}
	void TearDown() override
	{
		h.reset();
		guard.reset();
		root.reset();
	}
	void Start()
	{
		h.reset(); // the one that ran stops first, as the program does at exit
		h = std::make_unique<xTools::eHeadless>();
	}
	// From a fresh start: munchkin opened (auto-play loads it fast), ENTER at the loader's
	// PAUSE, any key at the title, 2 for Kempston at the control menu: the game.
	void Play()
	{
		ASSERT_TRUE(h->Handler().OpenFile(game.c_str(), nullptr, 0));
		h->RunFrames(600);
		Key('e', 150);
		ASSERT_NE(Text().find("PRESS ANY KEY"), std::string::npos) << "not at the title screen:\n" << Text();
		Key(' ', 100);
		Key('2', 100);
	}
	// A key as the buttons deliver it (through the interface first), then `frames` frames.
	void Key(char key, int frames = 1)
	{
		h->Handler().OnKey(key, OpJoyKeyFlags() | KEY_FLAG_DOWN);
		h->RunFrames(3);
		h->Handler().OnKey(key, OpJoyKeyFlags());
		h->RunFrames(frames);
	}
	std::string Text() { return xTools::ScreenTextJoined(h->Machine()); }
	std::string Status() { return h->Handler().StatusLine()->Shown(); }
	eVazeze& Machine() { return h->Machine(); }

	std::unique_ptr<xTest::eRomRoot> root;
	std::unique_ptr<eOptionsGuard> guard;
	std::unique_ptr<xTools::eHeadless> h;
	std::string game;
};
} // namespace

TEST_F(Games, RewindTenSecondsThroughTheMenuGivesTheStateOfThatMoment)
{
	Start();
	ASSERT_NO_FATAL_FAILURE(Play());
	xSnapshot::eRewindRing* ring = h->Handler().Rewind();
	// 20 s of the game with the joystick moving, each captured state taken as it is taken.
	std::map<unsigned, xTest::eMoment> taken;
	const char moves[] = "llrruuddlr";
	for(int f = 0; f < 20 * 49; ++f)
	{
		if(f % 98 == 0)
			h->Handler().OnKey(moves[f / 98], OpJoyKeyFlags() | KEY_FLAG_DOWN);
		else if(f % 98 == 40)
			h->Handler().OnKey(moves[f / 98], OpJoyKeyFlags());
		const unsigned before = ring->Serial(0);
		h->RunFrames(1);
		if(ring->Serial(0) != before)
			taken.emplace(ring->Serial(0), xTest::eMoment::Of(Machine()));
	}
	ASSERT_GE(ring->Count(), 20);

	Key('m');
	for(int k = 0; k < xTest::MenuLineOf("rewind"); ++k)
		Key('d');
	Key('f');
	EXPECT_EQ(h->Handler().RewoundSeconds(), 5);
	Key('f', 5);
	EXPECT_EQ(h->Handler().RewoundSeconds(), 10);
	EXPECT_EQ(Status(), "10 s back");
	const unsigned newest = ring->Serial(0);
	ASSERT_EQ(taken.count(newest - 10), 1u);
	EXPECT_TRUE(xTest::Equals(Machine(), taken.at(newest - 10))) << "ten seconds back";
	h->RunFrames(20);
	EXPECT_TRUE(xTest::Equals(Machine(), taken.at(newest - 10))) << "held there while the menu is open";

	Key('m'); // the menu closes: on from there
	EXPECT_EQ(h->Handler().RewoundSeconds(), -1);
	EXPECT_EQ(ring->Serial(0), newest - 10) << "the later states are gone";
	h->RunFrames(60);
	EXPECT_FALSE(xTest::Equals(Machine(), taken.at(newest - 10))) << "the game goes on";
	EXPECT_EQ(ring->Serial(0), newest + 1) << "and is captured again";
}

TEST_F(Games, ThreeSlotsEachBringTheirStateBack)
{
	xTest::eStatesBesideTheGame beside; // the names as they were before the folder
	Start();
	ASSERT_NO_FATAL_FAILURE(Play());
	std::map<int, xTest::eMoment> saved;
	for(int slot : {1, 2, 3})
	{
		h->Handler().OnKey('r', OpJoyKeyFlags() | KEY_FLAG_DOWN);
		h->RunFrames(30 * slot);
		h->Handler().OnKey('r', OpJoyKeyFlags());
		h->RunFrames(1);
		Option("state slot")->Value(std::to_string(slot).c_str());
		RunCommand("save state");
		EXPECT_STREQ(LastReport().text, ("state " + std::to_string(slot) + " saved").c_str());
		saved.emplace(slot, xTest::eMoment::Of(Machine()));
	}
	for(const char* name : {"/munchkin.sna", "/munchkin-2.sna", "/munchkin-3.sna"})
		EXPECT_FALSE(xTest::ReadBytes(root->Dir() + name).empty()) << name;
	EXPECT_EQ(std::string(OpLastFile()), game) << "the game stays the last file";
	h->RunFrames(50);
	for(int slot : {2, 1, 3})
	{
		Option("state slot")->Value(std::to_string(slot).c_str());
		RunCommand("load state");
		EXPECT_STREQ(LastReport().text, ("state " + std::to_string(slot) + " loaded").c_str());
		EXPECT_TRUE(xTest::Equals(Machine(), saved.at(slot), false)) << "slot " << slot;
	}
	const xTest::eMoment before = xTest::eMoment::Of(Machine());
	Option("state slot")->Value("4");
	RunCommand("load state");
	EXPECT_STREQ(LastReport().text, "slot 4 is empty");
	EXPECT_TRUE(xTest::Equals(Machine(), before)) << "an empty slot changes nothing";
}

TEST_F(Games, ResumeBringsTheGameBackAtTheNextStartOrSaysWhyNot)
{
	xTest::eStatesBesideTheGame beside; // the names as they were before the folder
	Option("resume")->Value("on");
	Start();
	ASSERT_NO_FATAL_FAILURE(Play());
	h->RunFrames(200);
	const xTest::eMoment at_exit = xTest::eMoment::Of(Machine());
	Start(); // exit, and the next start
	const std::string state = root->Dir() + "/munchkin-resume.sna";
	ASSERT_FALSE(xTest::ReadBytes(state).empty()) << "kept at exit beside the game";
	EXPECT_TRUE(xTest::Equals(Machine(), at_exit, false)) << "the game is back";
	const eTape* tape = Machine().Device<eTape>(DEVICE_TAPE);
	EXPECT_TRUE(tape->Inserted()) << "its tape is in";
	EXPECT_FALSE(tape->Started()) << "and stands: no auto-play";
	EXPECT_EQ(h->Handler().Macro(), nullptr);
	EXPECT_STREQ(LastReport().text, "resumed munchkin.tap");
	h->RunFrames(100);
	EXPECT_FALSE(xTest::Equals(Machine(), at_exit, false)) << "and goes on";

	// A damaged state: the machine starts as it always does, and the status line says why.
	h.reset();
	FILE* f = std::fopen(state.c_str(), "r+b");
	ASSERT_NE(f, nullptr);
	ASSERT_EQ(ftruncate(fileno(f), 1000), 0);
	std::fclose(f);
	testing::internal::CaptureStderr();
	Start();
	const std::string err = testing::internal::GetCapturedStderr();
	h->RunFrames(2);
	EXPECT_EQ(Status(), "cannot resume munchkin.tap: munchkin-resume.sna: an SNA file is 49179, 131103 or 147487 bytes "
						"long, this one 1000");
	EXPECT_NE(err.find(Status()), std::string::npos) << err;
	EXPECT_FALSE(Machine().Device<eTape>(DEVICE_TAPE)->Inserted()) << "nothing opened";
	EXPECT_EQ(Machine().Device<eRom>(DEVICE_ROM)->Page(), ROM_SERVICE) << "the boot menu";

	// None kept (the last run never reached its exit): a start as any other, without a word.
	h.reset();
	std::remove(state.c_str());
	Start();
	h->RunFrames(2);
	EXPECT_EQ(Status(), "") << "no state: nothing to say";
	EXPECT_EQ(Machine().Device<eRom>(DEVICE_ROM)->Page(), ROM_SERVICE) << "the boot menu";

	h.reset();
	std::remove(state.c_str());
	Option("resume")->Value("off");
	Start();
	h->RunFrames(2);
	EXPECT_EQ(Status(), "") << "resume off: nothing is tried";
	h.reset();
	EXPECT_TRUE(xTest::ReadBytes(state).empty()) << "nor kept";
}
