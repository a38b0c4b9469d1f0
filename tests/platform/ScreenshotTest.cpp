// The user's screenshot: its names beside the last file, never replacing a picture, and the
// LSHIFT + SPACE combination.

#include <gtest/gtest.h>

#include "base/Report.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "options/MachineOptions.h"
#include "options/OptionB.h"
#include "platform/Keys.h"
#include "platform/Screenshot.h"
#include "tests/platform/FakeHandler.h"
#include "tests/support/TestData.h"

using namespace xPlatform;

namespace
{
class Screenshot : public testing::Test
{
protected:
	void SetUp() override
	{
		char tmpl[] = "/tmp/zorvexa-shot-XXXXXX";
		dir = mkdtemp(tmpl);
		handler.screen.assign(320 * 240, 2);
		ResetKeyState();
		// The pictures beside the game: the folder of their own is tested in StateFolderTest.
		xOptions::eOptionB::Find("state files")->Value("beside the game");
	}
	void TearDown() override
	{
		xOptions::eOptionB::Find("state files")->Value("in zorvexa/");
		OpLastFile("/");
		std::system(("rm -rf '" + dir + "'").c_str());
	}
	bool Exists(const std::string& name)
	{
		struct stat st;
		return stat(name.c_str(), &st) == 0;
	}
	eFakeHandler handler;
	std::string dir;
};
} // namespace

TEST_F(Screenshot, BaseNames)
{
	// Only the last extension goes: jet.tap.zip becomes jet.tap. A dot in a folder name or at the
	// start of the file name begins no extension, and a path without a file name falls back to
	// "zorvexa".
	const std::pair<const char*, const char*> cases[] = {{"/games/jet.tap", "/games/jet"},
		{"/games/jet.tap.zip", "/games/jet.tap"}, {"/games.d/jet", "/games.d/jet"}, {"/games/.tap", "/games/.tap"},
		{"/", "zorvexa"}, {"", "zorvexa"}};
	for(const auto& [last, base] : cases)
	{
		OpLastFile(last);
		EXPECT_STREQ(ScreenshotBase(), base) << last;
	}
}

TEST_F(Screenshot, CountsPastExistingPicturesAndNeverReplacesOne)
{
	OpLastFile((dir + "/jet.tap").c_str());
	// Opening and closing leaves an empty file that occupies number 001; its emptiness later
	// proves that nothing was written over it.
	std::fclose(std::fopen((dir + "/jet-001.png").c_str(), "w"));
	const char* stored = nullptr;
	ASSERT_TRUE(TakeScreenshot(&stored));
	EXPECT_EQ(std::string(stored), dir + "/jet-002.png");
	std::string data;
	ASSERT_TRUE(xTest::ReadFile(dir + "/jet-001.png", &data));
	EXPECT_TRUE(data.empty()) << "the existing picture was replaced";
	ASSERT_TRUE(TakeScreenshot(&stored));
	EXPECT_EQ(std::string(stored), dir + "/jet-003.png");
	EXPECT_STREQ(LastReport().text, "screenshot jet-003.png") << "the user sees which";
	EXPECT_FALSE(LastReport().error);
}

TEST_F(Screenshot, UnwritableFolderFailsAndSaysSo)
{
	OpLastFile("/no/such/folder/jet.tap");
	testing::internal::CaptureStderr();
	EXPECT_FALSE(TakeScreenshot());
	// No single number is to blame when the folder is missing, so the message shows the pattern
	// with NNN.
	EXPECT_NE(testing::internal::GetCapturedStderr().find("/no/such/folder/jet-NNN.png"), std::string::npos);
	EXPECT_TRUE(LastReport().error);
}

// The pair types nothing: the button held first is let go in the machine when the pair
// completes, and neither reaches it until both are up.
TEST_F(Screenshot, LShiftWithSpaceTakesOneAndTypesNothing)
{
	OpLastFile((dir + "/jet.tap").c_str());
	ProcessKey(SDL_KEY_LSHIFT, true);
	EXPECT_FALSE(Exists(dir + "/jet-001.png"));
	ProcessKey(SDL_KEY_SPACE, true);
	EXPECT_TRUE(Exists(dir + "/jet-001.png"));
	ProcessKey(SDL_KEY_SPACE, false);
	ProcessKey(SDL_KEY_SPACE, true); // LSHIFT still held: the pair completes again
	EXPECT_TRUE(Exists(dir + "/jet-002.png"));
	ProcessKey(SDL_KEY_LSHIFT, false);
	ProcessKey(SDL_KEY_SPACE, false);
	EXPECT_FALSE(Exists(dir + "/jet-003.png"));
	EXPECT_TRUE(handler.actions.empty()) << "no reset";
	ASSERT_EQ(handler.keys.size(), 7u);
	EXPECT_EQ(handler.keys[0].key, ' ');
	EXPECT_TRUE(handler.keys[0].flags & KEY_FLAG_DOWN);
	EXPECT_EQ(handler.keys[1].key, ' ') << "let go at once";
	EXPECT_FALSE(handler.keys[1].flags & KEY_FLAG_DOWN);
	for(size_t i = 2; i < handler.keys.size(); ++i)
		EXPECT_EQ(handler.keys[i].key, 0) << "event " << i;
	handler.keys.clear();
	ProcessKey(SDL_KEY_SPACE, true); // both were up: a button again
	ASSERT_EQ(handler.keys.size(), 1u);
	EXPECT_EQ(handler.keys[0].key, '1');
}

// The names are built within their 1024 bytes: a base that leaves no room for "-NNN.png"
// is refused, never cut (a cut name could land in another folder, under another name).
TEST_F(Screenshot, OverlongNamesAreRefusedNotCut)
{
	// 1 + 1013 + 1 = 1015 bytes; the eight of "-NNN.png" make 1023 and the terminating zero fills
	// the 1024th. One more letter, as in the second case, is already too long.
	const std::string fits = "/" + std::string(1013, 'f') + "x"; // 1015 bytes, with -NNN.png 1023
	const struct
	{
		std::string last;
		const char* base; // null: refused
	} cases[] = {
		{fits + ".tap", "fits"},
		{fits + "y.tap", nullptr},
		{"/" + std::string(1100, 'd') + "/jet.tap", nullptr},
		{"/games/" + std::string(1100, 'j') + ".tap", nullptr},
	};
	for(const auto& c : cases)
	{
		OpLastFile(c.last.c_str());
		eLoadError why;
		const char* base = ScreenshotBase(&why);
		// The text in the table only marks the case as accepted; the comparison is with the
		// variable fits.
		if(c.base)
			EXPECT_EQ(base ? std::string(base) : "(refused)", fits) << c.last.size();
		else
		{
			EXPECT_EQ(base, nullptr) << c.last.size();
			EXPECT_NE(why.text.find("too long"), std::string::npos) << why.text;
		}
	}
	OpLastFile((dir + "/" + std::string(1100, 'n') + ".tap").c_str());
	testing::internal::CaptureStderr();
	EXPECT_FALSE(TakeScreenshot());
	EXPECT_NE(testing::internal::GetCapturedStderr().find("too long"), std::string::npos);
	// Looks at the whole folder and not at one expected name, so a file under a shortened name
	// would be found too.
	EXPECT_TRUE(std::filesystem::is_empty(dir)) << "a picture was stored somewhere";
}

// The picture is written whole before it takes its name: a failure leaves no empty file.
TEST_F(Screenshot, NoPictureNoFile)
{
	OpLastFile((dir + "/jet.tap").c_str());
	handler.screen.clear(); // no picture to take
	testing::internal::CaptureStderr();
	EXPECT_FALSE(TakeScreenshot());
	// Ends the capture; the text itself is not checked here.
	testing::internal::GetCapturedStderr();
	EXPECT_TRUE(std::filesystem::is_empty(dir));
}
