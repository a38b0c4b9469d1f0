// Opening disk images through the handler with auto-play: a disk with a boot program starts
// TR-DOS at once, any other disk gets the disk-run macro.

#include <gtest/gtest.h>

#include "platform/VazezeHandler.h"
#include "tests/disk/DiskFiles.h"
#include "tests/support/RomRoot.h"
#include "tools/runner/Headless.h"
#include "tools/runner/ScreenText.h"

namespace
{
class DiskAutoStart : public testing::Test
{
protected:
	void SetUp() override
	{
		root = std::make_unique<xTest::eRomRoot>(xTest::eRomSet::Shared);
		if(!root->Missing().empty())
			GTEST_SKIP() << root->Missing();
		machine = std::make_unique<xTools::eHeadless>();
	}
	void TearDown() override
	{
		machine.reset();
		root.reset();
	}
	std::string Text() { return xTools::ScreenTextJoined(machine->Machine()); }
	std::unique_ptr<xTest::eRomRoot> root;
	std::unique_ptr<xTools::eHeadless> machine;
};
} // namespace

TEST_F(DiskAutoStart, DiskWithoutBootRunsTheMacroIntoTrDos)
{
	// A disk holding only a CODE file: no boot program, so the disk-run macro resets and
	// presses ENTER twice. The first starts the service menu's first line, TR-DOS; the
	// second is an empty command line in TR-DOS, which it answers with a new prompt.
	std::vector<xTest::eTrDosFile> files;
	files.push_back(xTest::CodeFile("data", 0x8000, xTest::eBytes(300, 0x55)));
	const auto trd = xTest::TrdImage(files);
	ASSERT_TRUE(machine->Handler().OpenFile("data.trd", trd.data(), trd.size()));
	ASSERT_NE(machine->Handler().Macro(), nullptr);
	machine->RunFrames(203);
	EXPECT_EQ(machine->Handler().Macro(), nullptr);
	EXPECT_TRUE(machine->RunUntil([&] { return Text().find("A>") != std::string::npos; }, 1000)) << Text();
	EXPECT_NE(Text().find("TR-DOS"), std::string::npos) << Text();
}

TEST_F(DiskAutoStart, DiskWithBootStartsTrDosAtOnce)
{
	std::vector<xTest::eTrDosFile> files;
	files.push_back(xTest::BasicFile("boot", xTest::PrintLine(10, "booted by itself"), 10));
	const auto trd = xTest::TrdImage(files);
	ASSERT_TRUE(machine->Handler().OpenFile("game.trd", trd.data(), trd.size()));
	EXPECT_EQ(machine->Handler().Macro(), nullptr);
	EXPECT_TRUE(machine->RunUntil([&] { return Text().find("booted by itself") != std::string::npos; }, 500)) << Text();
}
