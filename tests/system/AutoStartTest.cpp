// Opening files through the handler as the file browser does: the file types, the ZIP walk
// over real archives, and the auto-start macros that type LOAD "" or start a disk.

#include <gtest/gtest.h>


#include <cstdio>
#include <unistd.h>

#include "board/Memory.h"
#include "machine/Vazeze.h"
#include "options/OptionB.h"
#include "platform/Handler.h"
#include "platform/Macro.h"
#include "platform/VazezeHandler.h"
#include "tests/support/OptionValue.h"
#include "tests/support/RomRoot.h"
#include "tests/support/TestData.h"
#include "tests/support/ZipBuilder.h"
#include "tools/runner/Headless.h"
#include "tools/runner/ScreenText.h"
#include "z80/Z80.h"

using namespace xPlatform;

namespace
{
// Rewraps a TAP image as TZX. A TAP block is a two-byte length and its data; the TZX standard
// speed block (ID 10h) wants a pause, then that same length and data, so each block is copied
// whole behind a new prefix.
std::string Tzx(const std::string& tap)
{
	std::string tzx = "ZXTape!\x1A\x01\x14";
	for(size_t i = 0; i + 2 <= tap.size();)
	{
		// The length is low byte first, and the casts keep bytes from 80h up from turning
		// negative: 02h 1Bh gives 2 + 27 * 256 = 6914, the loading screen with its flag and
		// checksum.
		const size_t n = byte(tap[i]) | byte(tap[i + 1]) << 8;
		tzx += '\x10';
		tzx += "\xE8\x03"; // 1000 ms pause after the block
		tzx += tap.substr(i, 2 + n);
		i += 2 + n;
	}
	return tzx;
}

void WriteFile(const std::string& name, const std::string& data)
{
	FILE* f = std::fopen(name.c_str(), "wb");
	std::fwrite(data.data(), 1, data.size(), f);
	std::fclose(f);
}

using xTest::eOptionValue;

class AutoStart : public testing::Test
{
protected:
	void SetUp() override
	{
		// The root comes before the machine because its constructor changes into the folder where
		// the program looks for its ROMs. A skip here also skips the test body, but TearDown still
		// runs, with `h` possibly null.
		root = std::make_unique<xTest::eRomRoot>(xTest::eRomSet::Shared);
		if(!root->Missing().empty())
			GTEST_SKIP() << root->Missing();
		const std::string tap = xTest::TestDataFile("media/munchkin.tap");
		if(tap.empty() || !xTest::ReadFile(tap, &munchkin))
			GTEST_SKIP() << "media/munchkin.tap not found under " << xTest::TestDataDir();
		h = std::make_unique<xTools::eHeadless>();
	}
	void TearDown() override
	{
		// The machine goes first, while its working directory still exists.
		h.reset();
		root.reset();
	}
	eVazezeHandler& Handler() { return h->Handler(); }
	std::string Text() { return xTools::ScreenTextJoined(h->Machine()); }
	// Whether the loading screen (the tape's 6912-byte block) is in screen memory.
	bool LoadingScreenShown()
	{
		// Each block has a two-byte length, and a header block is 19 bytes with flag and checksum.
		// 21 + 106 + 21 passes three blocks, and 2 + 1 the fourth's length and flag: offset 151.
		const size_t screen_block = (2 + 19) + (2 + 104) + (2 + 19) + 2 + 1; // data of the 4th block
		const byte* tape = reinterpret_cast<const byte*>(munchkin.data()) + screen_block;
		return std::equal(tape, tape + 6912, h->Machine().Memory()->PagePtr(RAM_5));
	}
	// The BASIC loader ends with PAUSE 0 once the code is in; ENTER goes on into the game.
	void ExpectTitleScreen()
	{
		h->RunFrames(150);
		// A failed ASSERT leaves only this helper; the calling test goes on.
		ASSERT_TRUE(h->Schedule(std::to_string(h->Frame()) + ":ENTER"));
		EXPECT_TRUE(h->RunUntil([&] { return Text().find("PRESS ANY KEY") != std::string::npos; }, 200)) << Text();
	}
	std::unique_ptr<xTest::eRomRoot> root;
	std::unique_ptr<xTools::eHeadless> h;
	std::string munchkin;
};
} // namespace

TEST_F(AutoStart, TapeMacroTypesLoadAndStartsTheTape)
{
	eOptionValue in_48k("tape start", "48k");
	ASSERT_TRUE(Handler().OpenFile("munchkin.tap", munchkin.data(), munchkin.size()));
	ASSERT_NE(Handler().Macro(), nullptr);
	h->RunFrames(101); // steps 0 to 100: the line is in, ENTER is down
	const eMemory& memory = *h->Machine().Memory();
	// 5C59h is the system variable E_LINE, the address of the line being edited, low byte first.
	const word e_line = word(memory.ReadByte(0x5C59) | memory.ReadByte(0x5C5A) << 8);
	std::string line;
	for(word a = e_line; a < e_line + 5; ++a)
		line += char(memory.ReadByte(a));
	// EFh is the LOAD token, 0Dh ends the line and 80h closes the edit area.
	EXPECT_EQ(line, "\xEF\"\"\x0D\x80") << "LOAD \"\" as BASIC keeps it, ended";
	// 2 means inserted but not running, 1 running. The macro starts the tape only after ENTER,
	// within the next two frames.
	EXPECT_EQ(Handler().DoAction(ACTION_TAPE_QUERY), 2);
	h->RunFrames(2);
	EXPECT_EQ(Handler().Macro(), nullptr);
	EXPECT_TRUE(Handler().FastTapeActive());
	EXPECT_TRUE(h->RunUntil([&] { return LoadingScreenShown(); }, 600)) << "frame " << h->Frame();
	ExpectTitleScreen();
}

TEST_F(AutoStart, TapeInsideZip)
{
	const std::string zip = xTest::MakeZip({{"MUNCHKIN.TAP", munchkin}});
	ASSERT_TRUE(Handler().OpenFile("munchkin.zip", zip.data(), zip.size()));
	EXPECT_TRUE(h->RunUntil([&] { return LoadingScreenShown(); }, 600)) << "frame " << h->Frame();
	ExpectTitleScreen();
}

TEST_F(AutoStart, ResetDuringTheMacroEndsIt)
{
	ASSERT_TRUE(Handler().OpenFile("munchkin.tap", munchkin.data(), munchkin.size()));
	h->RunFrames(101); // ENTER is down
	EXPECT_EQ(Handler().DoAction(ACTION_RESET), 0);
	EXPECT_EQ(Handler().Macro(), nullptr);
	// Long enough for a macro that survived the reset to have started the tape.
	h->RunFrames(60);
	EXPECT_EQ(Handler().DoAction(ACTION_TAPE_QUERY), 2) << "the tape was never started";
	EXPECT_EQ(Text().find("LOAD"), std::string::npos);
}

TEST_F(AutoStart, SecondImageRestartsTheMacro)
{
	eOptionValue in_48k("tape start", "48k");
	ASSERT_TRUE(Handler().OpenFile("munchkin.tap", munchkin.data(), munchkin.size()));
	// Past the end of the first macro, so its tape is already running when the second image
	// arrives.
	h->RunFrames(110);
	ASSERT_TRUE(Handler().OpenFile("again.tap", munchkin.data(), munchkin.size()));
	h->RunFrames(101);
	EXPECT_NE(Handler().Macro(), nullptr) << "the new macro started from step 0";
	EXPECT_EQ(Handler().DoAction(ACTION_TAPE_QUERY), 2);
	h->RunFrames(2);
	EXPECT_EQ(Handler().DoAction(ACTION_TAPE_QUERY), 1);
}

TEST_F(AutoStart, WithoutAutoPlayTheTapeIsOnlyInserted)
{
	eOptionValue off("auto play image", "off");
	// Running first takes the processor away from its reset address, so a reset by OpenFile would
	// show in pc; the equal T shows that no emulated time passed.
	h->RunFrames(10);
	const word pc = h->Machine().CPU()->pc;
	const std::uint64_t t = h->Machine().T();
	ASSERT_TRUE(Handler().OpenFile("munchkin.tap", munchkin.data(), munchkin.size()));
	EXPECT_EQ(Handler().Macro(), nullptr);
	EXPECT_EQ(h->Machine().CPU()->pc, pc);
	EXPECT_EQ(h->Machine().T(), t);
	EXPECT_EQ(Handler().DoAction(ACTION_TAPE_QUERY), 2);
}

TEST_F(AutoStart, TapeInsideZipInsideZipFromAFile)
{
	// The tape comes last, so the walk has to pass over a text and a picture, inside an archive
	// that itself sits in a folder of the outer one.
	const std::string inner = xTest::MakeZip({{"readme.txt", "a game"}, {"cover.png", "\x89PNG..."}, {"game.tzx", Tzx(munchkin)}});
	const std::string file = root->Dir() + "/Game.Zip";
	WriteFile(file, xTest::MakeZip({{"notes/inner.zip", inner}}));
	// With null data the handler reads the file itself; the mixed-case extension must still be
	// recognised.
	ASSERT_TRUE(Handler().OpenFile(file.c_str(), nullptr, 0));
	EXPECT_NE(Handler().Macro(), nullptr);
	h->RunFrames(123);
	EXPECT_EQ(Handler().DoAction(ACTION_TAPE_QUERY), 1);
	EXPECT_TRUE(h->RunUntil([&] { return LoadingScreenShown(); }, 600)) << "frame " << h->Frame();
	ExpectTitleScreen();
}

TEST_F(AutoStart, FailuresSayWhyAndChangeNothing)
{
	struct
	{
		const char* name;
		const char* why;
	} cases[] = {{"game.xyz", "no file type"}, {"/no/such/game.tap", "cannot be opened"}};
	for(const auto& c : cases)
	{
		testing::internal::CaptureStderr();
		EXPECT_FALSE(Handler().OpenFile(c.name, nullptr, 0));
		// Ends the capture, which has to happen before the next pass starts another. The message
		// must be a single line with both the name and the reason.
		const std::string err = testing::internal::GetCapturedStderr();
		EXPECT_NE(err.find(c.name), std::string::npos) << err;
		EXPECT_NE(err.find(c.why), std::string::npos) << err;
		EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << err;
		EXPECT_EQ(Handler().Macro(), nullptr);
	}
	EXPECT_FALSE(Handler().OpenFile("x.png", "data", 4));
	EXPECT_FALSE(Handler().CanOpenFile("x.png"));
	// No such file exists here: the answer comes from the name alone, in either case.
	EXPECT_TRUE(Handler().CanOpenFile("X.TRD"));
	EXPECT_FALSE(Handler().StoreFile((root->Dir() + "/x.tap").c_str()));
}

TEST_F(AutoStart, StoresScreenshotsAndSnapshotsByName)
{
	h->RunFrames(60);
	const std::string png = root->Dir() + "/shot.png", sna = root->Dir() + "/state.sna";
	EXPECT_TRUE(Handler().StoreFile(png.c_str()));
	EXPECT_TRUE(Handler().StoreFile(sna.c_str()));
	std::string data;
	ASSERT_TRUE(xTest::ReadFile(png, &data));
	EXPECT_EQ(data.substr(1, 3), "PNG");
	ASSERT_TRUE(xTest::ReadFile(sna, &data));
	// A 128K SNA: 27 header bytes, 49152 of memory, 4 more of state and five further banks of
	// 16384, which add up to 131103.
	EXPECT_EQ(data.size(), 131103u);
	EXPECT_TRUE(Handler().OpenFile(sna.c_str(), nullptr, 0));
}
