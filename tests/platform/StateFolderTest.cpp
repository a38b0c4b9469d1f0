// The files of a game's states and pictures: in a folder of their own beside the game, or
// beside the game itself as the "state files" option says; the folder made when the first
// file is stored, and anything else of its name never replaced.

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "base/Report.h"
#include "base/Request.h"
#include "options/MachineOptions.h"
#include "options/OptionB.h"
#include "options/OptionState.h"
#include "options/OptionStateFolder.h"
#include "platform/Requests.h"
#include "platform/Screenshot.h"
#include "tests/platform/FakeHandler.h"

using namespace xPlatform;

namespace
{
// Keeps the names the state commands store and load, and writes a stored state.
class eStateHandler : public eFakeHandler
{
public:
	// The name is recorded before the file is written, and true is returned whatever the stream
	// did. An ofstream creates no folders, so the file appears only if the folder was there before
	// this call; the tests check for it on disk as well as in `stored`.
	bool StoreState(const char* name) override
	{
		stored.push_back(name);
		std::ofstream(name) << "state";
		return true;
	}
	// Only records the name: nothing is read, so a test learns which file was asked for and not
	// what it held.
	bool OpenState(const char* name) override
	{
		opened.push_back(name);
		return true;
	}
	std::vector<std::string> stored, opened;
};

// Each test works in a fresh temporary folder, but the option and the last opened file are kept
// outside the fixture and outlive it.
class StateFolder : public testing::Test
{
protected:
	void SetUp() override
	{
		// mkdtemp writes the final name over the X's, so this has to be a writable array and not a
		// pointer to a literal.
		char tmpl[] = "/tmp/zorvexa-statedir-XXXXXX";
		dir = mkdtemp(tmpl);
		handler.screen.assign(320 * 240, 2);
	}
	void TearDown() override
	{
		// Tests that never call Files() rely on this value being put back, whatever order the
		// tests run in.
		Files("in zorvexa/");
		OpLastFile("/");
		std::system(("rm -rf '" + dir + "'").c_str());
	}
	static void Files(const char* where) { xOptions::eOptionB::Find("state files")->Value(where); }
	static bool IsFolder(const std::string& name)
	{
		struct stat st;
		// lstat does not follow links, so a link to a folder counts as no folder here; stat would
		// report its target.
		return lstat(name.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
	}
	static bool Exists(const std::string& name)
	{
		struct stat st;
		// With lstat even a link whose target is gone counts as existing.
		return lstat(name.c_str(), &st) == 0;
	}
	eStateHandler handler;
	std::string dir;
};
} // namespace

TEST_F(StateFolder, NamesFollowTheOption)
{
	struct eCase
	{
		const char* where;
		const char* last;
		const char* slot1;
		const char* slot2;
		const char* resume;
		const char* picture;
	};
	// Slot 1 has no number in its name, slot 2 adds "-2". Only the last extension goes:
	// "jet.tap.zip" becomes "jet.tap", and the dot in "/games.d" is not taken for the start of
	// one.
	const eCase cases[] = {
		{"in zorvexa/", "/games/jet.tap", "/games/zorvexa/jet.sna", "/games/zorvexa/jet-2.sna",
			"/games/zorvexa/jet-resume.sna", "/games/zorvexa/jet"},
		{"in zorvexa/", "jet.tap", "zorvexa/jet.sna", "zorvexa/jet-2.sna", "zorvexa/jet-resume.sna", "zorvexa/jet"},
		{"in zorvexa/", "/games.d/jet.tap.zip", "/games.d/zorvexa/jet.tap.sna", "/games.d/zorvexa/jet.tap-2.sna",
			"/games.d/zorvexa/jet.tap-resume.sna", "/games.d/zorvexa/jet.tap"},
		{"beside the game", "/games/jet.tap", "/games/jet.sna", "/games/jet-2.sna", "/games/jet-resume.sna",
			"/games/jet"},
		{"beside the game", "jet.tap", "jet.sna", "jet-2.sna", "jet-resume.sna", "jet"},
	};
	for(const eCase& c : cases)
	{
		Files(c.where);
		OpLastFile(c.last);
		const std::string context = std::string(c.where) + " " + c.last;
		EXPECT_STREQ(SlotFileName(1), c.slot1) << context;
		EXPECT_STREQ(SlotFileName(2), c.slot2) << context;
		EXPECT_STREQ(StateFileName("-resume"), c.resume) << context;
		EXPECT_STREQ(ScreenshotBase(), c.picture) << context;
	}
	// No file opened: no state, and the pictures stay in the working directory.
	OpLastFile("");
	// The option is still "beside the game" from the last case, so the picture name below is
	// expected without a folder.
	EXPECT_EQ(SlotFileName(1), nullptr);
	EXPECT_STREQ(ScreenshotBase(), "zorvexa");
}

TEST_F(StateFolder, TooLongANameIsRefused)
{
	// Room for the name beside the game but not for the folder in between.
	const std::string game = "/" + std::string(1024 - sizeof("/.sna") - 4, 'j') + ".tap";
	OpLastFile(game.c_str());
	Files("beside the game");
	EXPECT_NE(SlotFileName(1), nullptr);
	Files("in zorvexa/");
	EXPECT_EQ(SlotFileName(1), nullptr);
	EXPECT_NE(std::string(NoStateFileName()).find("too long"), std::string::npos);
}

TEST_F(StateFolder, TheFolderIsMadeOnceAndKept)
{
	const std::string game = dir + "/jet.tap";
	std::ofstream(game) << "tape";
	OpLastFile(game.c_str());
	// Naming the game alone must not make the folder; the first store does.
	EXPECT_FALSE(Exists(dir + "/zorvexa"));
	// The second round finds the folder already there and has to accept it.
	for(int slot : {1, 2})
		CarryOut({eRequest::SAVE_STATE, "", slot}, handler);
	ASSERT_TRUE(IsFolder(dir + "/zorvexa"));
	EXPECT_TRUE(Exists(dir + "/zorvexa/jet.sna"));
	EXPECT_TRUE(Exists(dir + "/zorvexa/jet-2.sna"));
	EXPECT_EQ(handler.stored, (std::vector<std::string>{dir + "/zorvexa/jet.sna", dir + "/zorvexa/jet-2.sna"}));
	EXPECT_FALSE(LastReport().error) << LastReport().text;

	// Loading looks in the same folder.
	CarryOut({eRequest::LOAD_STATE, "", 2}, handler);
	EXPECT_EQ(handler.opened, std::vector<std::string>{dir + "/zorvexa/jet-2.sna"});

	// Pictures go beside the states and count up there.
	const char* stored = nullptr;
	eLoadError why;
	// ASSERT rather than EXPECT, because `stored` is still null if the call fails and the next
	// line builds a string from it.
	ASSERT_TRUE(StoreScreenshot(handler.screen.data(), &stored, &why)) << why.c_str();
	EXPECT_EQ(std::string(stored), dir + "/zorvexa/jet-001.png");
	ASSERT_TRUE(StoreScreenshot(handler.screen.data(), &stored, &why)) << why.c_str();
	EXPECT_EQ(std::string(stored), dir + "/zorvexa/jet-002.png");
	EXPECT_FALSE(Exists(dir + "/jet-001.png"));
	EXPECT_FALSE(Exists(dir + "/jet.sna"));
}

TEST_F(StateFolder, BesideTheGameMakesNoFolder)
{
	Files("beside the game");
	const std::string game = dir + "/jet.tap";
	OpLastFile(game.c_str());
	CarryOut({eRequest::SAVE_STATE, "", 3}, handler);
	const char* stored = nullptr;
	// The caller may pass null for the reason when it does not want one.
	ASSERT_TRUE(StoreScreenshot(handler.screen.data(), &stored, nullptr));
	EXPECT_EQ(std::string(stored), dir + "/jet-001.png");
	EXPECT_TRUE(Exists(dir + "/jet-3.sna"));
	EXPECT_FALSE(Exists(dir + "/zorvexa"));
}

TEST_F(StateFolder, SomethingElseInTheWayIsRefusedAndKept)
{
	// The game file itself is not created: only its name decides where the states go.
	const std::string game = dir + "/jet.tap";
	OpLastFile(game.c_str());
	const std::string other = dir + "/elsewhere";
	ASSERT_EQ(mkdir(other.c_str(), 0777), 0);
	const std::pair<const char*, bool> in_the_way[] = {{"a file", false}, {"a link to a folder", true}};
	for(const auto& [what, link] : in_the_way)
	{
		const std::string folder = dir + "/zorvexa";
		// Clears what the round before left. On a link, remove takes the link and not the folder
		// it points to.
		std::remove(folder.c_str());
		if(link)
			ASSERT_EQ(symlink(other.c_str(), folder.c_str()), 0);
		else
			std::ofstream(folder) << "mine";

		// The handler is shared by both rounds, so an old name must not be mistaken for a new
		// store.
		handler.stored.clear();
		CarryOut({eRequest::SAVE_STATE, "", 1}, handler);
		// The refusal has to come before the handler is called, since its StoreState would write
		// to any name it is given.
		EXPECT_TRUE(handler.stored.empty()) << what;
		EXPECT_TRUE(LastReport().error) << what;
		EXPECT_NE(std::string(LastReport().text).find("zorvexa is in the way"), std::string::npos)
			<< what << ": " << LastReport().text;

		eLoadError why;
		EXPECT_FALSE(StoreScreenshot(handler.screen.data(), nullptr, &why)) << what;
		EXPECT_NE(std::string(why.c_str()).find("in the way"), std::string::npos) << what << ": " << why.c_str();
		EXPECT_FALSE(IsFolder(folder)) << what;
	}
	// The file in the way is the user's, left as it was.
	std::remove((dir + "/zorvexa").c_str());
	// The last round left a link here, so a plain file is put back to have contents to compare.
	std::ofstream(dir + "/zorvexa") << "mine";
	CarryOut({eRequest::SAVE_STATE, "", 1}, handler);
	std::ifstream in(dir + "/zorvexa");
	std::string text;
	in >> text;
	EXPECT_EQ(text, "mine");
	// A state or picture written through the link would have landed in this folder.
	EXPECT_TRUE(std::filesystem::is_empty(other));
}
