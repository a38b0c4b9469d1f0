// The recent files: newest first, each once, at most eight, kept as one text in the file.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "options/RecentFiles.h"
#include "tests/options/OptionsGuard.h"

using xPlatform::OpForgetRecent;
using xPlatform::OpRecentFiles;
using xPlatform::OpRememberRecent;

TEST(RecentFiles, NewestFirstEachOnceAtMostEight)
{
	eOptionsGuard guard;
	Option("recent")->Value("");
	EXPECT_TRUE(OpRecentFiles().empty());
	OpRememberRecent("/g/a.tap");
	OpRememberRecent("/g/b.trd");
	OpRememberRecent("/g/a.tap"); // opened again: to the front, not twice
	EXPECT_EQ(OpRecentFiles(), (std::vector<std::string>{"/g/a.tap", "/g/b.trd"}));
	for(int i = 0; i < 10; ++i)
		OpRememberRecent(("/g/" + std::to_string(i) + ".z80").c_str());
	const std::vector<std::string> names = OpRecentFiles();
	ASSERT_EQ(names.size(), xPlatform::RECENT_FILES);
	EXPECT_EQ(names.front(), "/g/9.z80");
	EXPECT_EQ(names.back(), "/g/2.z80");
	EXPECT_EQ(ValueOf("recent").find("a.tap"), std::string::npos) << "the oldest fell off";
	OpForgetRecent("/g/5.z80");
	EXPECT_EQ(OpRecentFiles().size(), xPlatform::RECENT_FILES - 1);
}

TEST(RecentFiles, NamesThatCannotBeKeptAreLeftOutAndAStoredTextIsReadSafely)
{
	eOptionsGuard guard;
	Option("recent")->Value("/g/a.tap");
	OpRememberRecent("/g/x|y.tap");
	OpRememberRecent("");
	EXPECT_EQ(OpRecentFiles(), (std::vector<std::string>{"/g/a.tap"}));
	// An edited options file: empty parts skipped, more than eight cut.
	Option("recent")->Value("||/1|/2||/3|/4|/5|/6|/7|/8|/9|");
	const std::vector<std::string> names = OpRecentFiles();
	ASSERT_EQ(names.size(), xPlatform::RECENT_FILES);
	EXPECT_EQ(names.front(), "/1");
	EXPECT_EQ(names.back(), "/8");
}
