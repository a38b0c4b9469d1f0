// Eject: the tape and the disk of the chosen drive come out from the menu's lines; a disk's
// changes reach its file first.

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <memory>
#include <string>

#include "disk/WD1793.h"
#include "machine/Vazeze.h"
#include "options/MachineOptions.h"
#include "platform/VazezeHandler.h"
#include "tests/options/OptionsGuard.h"
#include "tests/platform/ShellFixture.h"
#include "tests/support/RomRoot.h"
#include "tests/support/TestData.h"
#include "tape/Tape.h"
#include "tools/runner/Headless.h"
#include "ui/StatusLine.h"

namespace
{
class Eject : public eShellFixture
{
protected:
	void SetUp() override { Start(2, KEEP_OPTIONS); }
	// The line's request carried out at the next loop step; what the status line then says.
	std::string Run(const char* line)
	{
		Option(line)->Change(true);
		h->RunFrames(1);
		return h->Handler().StatusLine()->Shown();
	}
	eFdd* DriveA() { return h->Machine().Device<eWD1793>(DEVICE_WD1793)->Drive(0); }
};
} // namespace

TEST_F(Eject, TheTapeComesOutOnceAndThenThereIsNone)
{
	ZORVEXA_REQUIRE_TESTDATA(tape, "media/tiny-game.tap");
	xPlatform::OpAutoPlayImage(false);
	ASSERT_TRUE(h->Handler().OpenFile(tape.c_str(), nullptr, 0));
	ASSERT_TRUE(h->Handler().TapeStatus().inserted);
	EXPECT_EQ(Run("eject tape"), "tape ejected");
	EXPECT_FALSE(h->Handler().TapeStatus().inserted);
	EXPECT_STREQ(Option("tape")->Value(), "none");
	EXPECT_EQ(Run("eject tape"), "no tape to eject");
}

TEST_F(Eject, ADiskIsWrittenBackThenTakenOut)
{
	const std::string file = root->Dir() + "/blank.trd";
	ASSERT_TRUE(xTest::WriteTextFile(file, std::string(655360, '\0')));
	xPlatform::OpAutoPlayImage(false);
	ASSERT_TRUE(h->Handler().OpenFile(file.c_str(), nullptr, 0));
	ASSERT_NE(DriveA()->Disk(), nullptr);
	byte sector[256];
	for(int i = 0; i < 256; ++i)
		sector[i] = byte(i);
	ASSERT_TRUE(DriveA()->WriteSector(1, 0, 1, sector));
	DriveA()->MarkChanged(h->Machine().T());
	EXPECT_EQ(Run("eject disk"), "disk A ejected");
	EXPECT_EQ(DriveA()->Disk(), nullptr);
	std::string bytes;
	ASSERT_TRUE(xTest::ReadFile(file, &bytes));
	ASSERT_EQ(bytes.size(), 655360u);
	EXPECT_EQ(byte(bytes[2 * 16 * 256 + 7]), 7) << "cylinder 1, side 0, sector 1 holds the write";
	EXPECT_EQ(Run("eject disk"), "no disk in drive A to eject");
}

// Changes that cannot be saved (the disk's folder went away under it) keep the disk in its
// drive, against an eject and against another disk opened into the drive, with the reason.
TEST_F(Eject, ADiskWhoseChangesCannotBeSavedStaysIn)
{
	const std::string folder = root->Dir() + "/gone", file = folder + "/blank.trd";
	ASSERT_EQ(mkdir(folder.c_str(), 0755), 0);
	ASSERT_TRUE(xTest::WriteTextFile(file, std::string(655360, '\0')));
	xPlatform::OpAutoPlayImage(false);
	ASSERT_TRUE(h->Handler().OpenFile(file.c_str(), nullptr, 0));
	byte sector[256] = {1, 2, 3};
	ASSERT_TRUE(DriveA()->WriteSector(1, 0, 1, sector));
	DriveA()->MarkChanged(h->Machine().T());
	const eUdi* changed = DriveA()->Disk();
	ASSERT_EQ(std::remove(file.c_str()), 0);
	ASSERT_EQ(rmdir(folder.c_str()), 0);

	testing::internal::CaptureStderr();
	const std::string said = Run("eject disk");
	EXPECT_EQ(said.rfind("disk A stays in: disk A not saved: cannot write", 0), 0u) << said;
	EXPECT_EQ(DriveA()->Disk(), changed);

	const std::string other = root->Dir() + "/other.trd";
	ASSERT_TRUE(xTest::WriteTextFile(other, std::string(655360, '\0')));
	EXPECT_FALSE(h->Handler().OpenFile(other.c_str(), nullptr, 0));
	h->RunFrames(1);
	EXPECT_NE(h->Handler().StatusLine()->Shown().find("the disk in drive A stays in"), std::string::npos)
		<< h->Handler().StatusLine()->Shown();
	EXPECT_EQ(DriveA()->Disk(), changed) << "the changed disk is not replaced";
	EXPECT_TRUE(DriveA()->Changed());
	testing::internal::GetCapturedStderr();
}
