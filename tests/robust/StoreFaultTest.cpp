// The three stores (SAVE STATE, the screenshot, the options file) in a folder where writing
// fails: a full file system and a read-only folder. Each store fails, tells the user on the
// status line and in one line on standard error, and leaves the folder byte for byte as it
// was: the previous file intact, no temporary file, no empty picture.

#include <unistd.h>

#include <functional>

#include "options/OptionB.h"
#include "options/OptionsFile.h"
#include "platform/Screenshot.h"
#include "tests/robust/RobustKit.h"
#include "tests/support/FaultyFolders.h"
#include "tests/support/StatesBesideTheGame.h"

using namespace xTest;

namespace
{
struct eStore
{
	const char* name;
	std::function<void()> run;
	const char* reported; // what the report names
};

const eStore stores[] = {
	{"save state", [] { RunCommand("save state"); }, "game.sna"},
	{"screenshot", [] { xPlatform::TakeScreenshot(); }, "game-NNN.png"},
	{"options", [] { xOptions::Store(); }, "zorvexa.xml"},
};

class StoreFault : public eSystemFixture
{
protected:
	void SetUp() override
	{
		eSystemFixture::SetUp();
		if(IsSkipped())
			return;
		folder = Path("store");
		ASSERT_EQ(mkdir(folder.c_str(), 0755), 0);
	}
	// What every store would replace or add to, written before the folder is made faulty.
	void PreviousFiles()
	{
		ASSERT_TRUE(WriteTextFile(folder + "/game.sna", std::string(1000, 'S')));
		ASSERT_TRUE(WriteTextFile(folder + "/game-001.png", "an older picture"));
		ASSERT_TRUE(WriteTextFile(folder + "/zorvexa.xml", "<Zorvexa><Options/></Zorvexa>"));
	}
	// The options file lives in the working directory: work in the faulty folder, and leave
	// it before it is unmounted.
	struct eInFolder
	{
		explicit eInFolder(const std::string& folder, const std::string& back) : back(back)
		{
			entered = chdir(folder.c_str()) == 0;
			xPlatform::OpLastFile("game.tap");
		}
		~eInFolder()
		{
			if(entered && chdir(back.c_str()) != 0)
				ADD_FAILURE() << "cannot go back to " << back;
		}
		std::string back;
		bool entered;
	};
	void ExpectEveryStoreFailsAndKeepsTheFolder()
	{
		const auto before = FolderContents(folder);
		for(const eStore& s : stores)
		{
			const unsigned serial = LastReport().serial;
			const std::string err = StderrOf(s.run);
			EXPECT_TRUE(ReportedOnce(err, serial, {s.reported})) << s.name;
			EXPECT_TRUE(FolderContents(folder) == before) << s.name << ": the folder changed";
		}
	}
	std::string folder;
};
} // namespace

TEST_F(StoreFault, FullFileSystem)
{
	xTest::eStatesBesideTheGame beside; // the names as they were before the folder
	eTinyFileSystem fs(folder, "256k");
	if(!fs.mounted)
		GTEST_SKIP() << "cannot mount a small tmpfs on " << folder << " (needs root and mount permission)";
	PreviousFiles();
	FillUp(folder + "/filler");
	eInFolder in(folder, root->Dir());
	ASSERT_TRUE(in.entered);
	ExpectEveryStoreFailsAndKeepsTheFolder();
}

TEST_F(StoreFault, ReadOnlyFolder)
{
	xTest::eStatesBesideTheGame beside; // the names as they were before the folder
	PreviousFiles();
	eReadOnly read_only(folder);
	if(read_only.how.empty())
		GTEST_SKIP() << "no way to make " << folder << " read-only here (no mount, no immutable attribute)";
	eInFolder in(folder, root->Dir());
	ASSERT_TRUE(in.entered);
	ExpectEveryStoreFailsAndKeepsTheFolder();
}

// The same stores where writing works: none complains, and each adds or replaces exactly
// its own file.
TEST_F(StoreFault, WorkingFolderGetsEachFile)
{
	xTest::eStatesBesideTheGame beside; // the names as they were before the folder
	PreviousFiles();
	eInFolder in(folder, root->Dir());
	ASSERT_TRUE(in.entered);
	for(const eStore& s : stores)
	{
		const unsigned serial = LastReport().serial;
		EXPECT_EQ(StderrOf(s.run), "") << s.name;
		EXPECT_FALSE(LastReport().serial != serial && LastReport().error) << s.name << ": " << LastReport().text;
	}
	const auto after = FolderContents(folder);
	EXPECT_EQ(after.size(), 4u);
	EXPECT_EQ(after.at("game.sna").size(), 131103u);
	EXPECT_EQ(after.at("game-001.png"), "an older picture");
	EXPECT_EQ(after.at("game-002.png").substr(1, 3), "PNG");
	// A saved state leaves the game the last file, so the slots keep its name.
	EXPECT_NE(after.at("zorvexa.xml").find("<last_file>game.tap</last_file>"), std::string::npos);
}

// Without a usable snapshot name the state commands store and open nothing, and say why.
TEST_F(StoreFault, StateCommandsWithoutANameSayWhy)
{
	std::string overlong = folder + "/";
	overlong.append(1100, 'y').append(".tap");
	const struct
	{
		std::string last;
		const char* why;
	} cases[] = {
		{"/", "no file has been opened yet"},
		{folder + "/jet", "no extension to replace"},
		{overlong, "too long for a snapshot"},
	};
	const auto before = FolderContents(folder);
	for(const auto& c : cases)
		for(const char* command : {"save state", "load state"})
		{
			xPlatform::OpLastFile(c.last.c_str());
			const unsigned serial = LastReport().serial;
			const std::string err = StderrOf([&] { RunCommand(command); });
			EXPECT_TRUE(ReportedOnce(err, serial, {c.why})) << command;
		}
	EXPECT_TRUE(FolderContents(folder) == before);
}
