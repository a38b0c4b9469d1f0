// The "state format" option: the slots and the resume state take its extension, and a
// state stored under such a name is a file of that format.

#include <gtest/gtest.h>

#include <string>

#include "machine/Vazeze.h"
#include "options/MachineOptions.h"
#include "options/OptionState.h"
#include "options/OptionStateFormat.h"
#include "snapshot/Snapshot.h"
#include "tests/options/OptionsGuard.h"
#include "tests/snapshot/SnapshotKit.h"
#include "tests/support/StatesBesideTheGame.h"

using namespace xPlatform;

TEST(StateFormat, SlotsAndResumeFollowTheOption)
{
	xTest::eStatesBesideTheGame beside; // the names as they were before the folder
	eOptionsGuard guard;
	EXPECT_STREQ(OpStateFormat(), "sna"); // the default
	OpLastFile("/games/jet.tap");
	struct
	{
		const char* format;
		int slot;
		const char* expected;
	} cases[] = {
		{"sna", 1, "/games/jet.sna"},
		{"sna", 4, "/games/jet-4.sna"},
		{"szx", 1, "/games/jet.szx"},
		{"szx", 9, "/games/jet-9.szx"},
	};
	for(const auto& c : cases)
	{
		Option("state format")->Value(c.format);
		EXPECT_STREQ(SlotFileName(c.slot), c.expected);
	}
	EXPECT_STREQ(StateFileName("-resume"), "/games/jet-resume.szx");
	Option("state format")->Value("z80"); // not a format states are written in: ignored
	EXPECT_STREQ(OpStateFormat(), "szx");
}

TEST(StateFormat, TheNameChoosesTheFileWritten)
{
	eVazeze machine;
	xTest::eTempDir dir;
	for(const char* name : {"a.szx", "b.SZX", "c.sna"})
	{
		const std::string file = dir.File(name);
		ASSERT_TRUE(xSnapshot::Store(&machine, file.c_str()));
		const std::vector<byte> data = xTest::ReadBytes(file);
		const std::string type = xSnapshot::TypeOfName(name);
		EXPECT_EQ(type == "szx", data.size() > 4 && !std::memcmp(data.data(), "ZXST", 4)) << name;
		EXPECT_TRUE(xSnapshot::Load(&machine, type.c_str(), data.data(), data.size())) << name;
	}
}
