// The menu's "new disk": a blank TRD beside the last file, in a name no file has, opened
// into the drive; TR-DOS saves onto it and the file holds what was saved.

#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <string>

#include "disk/TrDosDisk.h"
#include "disk/WD1793.h"
#include "machine/Vazeze.h"
#include "options/MachineOptions.h"
#include "platform/BlankDisk.h"
#include "platform/VazezeHandler.h"
#include "tests/options/OptionsGuard.h"
#include "tests/platform/ShellFixture.h"
#include "tests/support/RomRoot.h"
#include "tests/support/TestData.h"
#include "tools/runner/Headless.h"
#include "tools/runner/ScreenText.h"

namespace
{
// Drives the menu's "new disk" line on a headless machine and judges it by the files that appear
// and by what drive 0 holds. SetUp names a last file in the fixture's root, which decides the
// folder new images go to. NewDisk files the request and runs the frame that serves it; after that
// OpLastFile names the new image. The save test needs this order: disk in, TR-DOS prompt, typed
// commands, eject, then the file is read.
class BlankDisk : public eShellFixture
{
protected:
	void SetUp() override
	{
		Start(2, KEEP_OPTIONS);
		// A skip inside Start returns from Start alone, so SetUp has to leave by itself before it
		// uses root.
		if(IsSkipped())
			return;
		xPlatform::OpLastFile((root->Dir() + "/game.tap").c_str());
	}
	void NewDisk()
	{
		Option("new disk")->Change(true);
		h->RunFrames(1);
	}
	std::string Text() { return xTools::ScreenTextJoined(h->Machine()); }
	bool RunUntilText(const std::string& what, int limit)
	{
		return h->RunUntil([&] { return Text().find(what) != std::string::npos; }, limit);
	}
	void Type(const std::string& keys, int frames)
	{
		// Keys start two frames ahead: at frame 500 the script reads "502:...". The frames run
		// next must cover the whole script.
		ASSERT_TRUE(h->Schedule(std::to_string(h->Frame() + 2) + ":" + keys));
		h->RunFrames(frames);
	}
};
} // namespace

TEST_F(BlankDisk, TheImageIsAnEmptyFormattedTrdosDisk)
{
	const std::string trd = xPlatform::BlankTrd();
	ASSERT_EQ(trd.size(), xPlatform::BLANK_TRD_SIZE);
	// The system sector is the ninth of track 0, after eight catalogue sectors: byte 2048.
	const unsigned char* sys = reinterpret_cast<const unsigned char*>(trd.data()) + 8 * 256;
	EXPECT_EQ(trd[0], '\0') << "an empty catalogue";
	EXPECT_EQ(sys[xDisk::SYS_FIRST_FREE_TRACK], 1);
	EXPECT_EQ(sys[xDisk::SYS_FIRST_FREE_SECTOR], 0);
	EXPECT_EQ(sys[xDisk::SYS_DISK_TYPE], xDisk::DISK_TYPE_80_DS);
	// Low byte first: F0h, 09h make 2544, the 159 free tracks of 16 sectors.
	EXPECT_EQ(sys[xDisk::SYS_FREE_SECTORS] | sys[xDisk::SYS_FREE_SECTORS + 1] << 8, xDisk::TRDOS_FREE_ON_BLANK);
	EXPECT_EQ(sys[xDisk::SYS_TRDOS_ID], xDisk::TRDOS_ID);
}

TEST_F(BlankDisk, EachNewDiskHasANameOfItsOwnBesideTheLastFile)
{
	const std::string first = root->Dir() + "/blank.trd", second = root->Dir() + "/blank-2.trd";
	ASSERT_TRUE(xTest::WriteTextFile(first, "mine")); // a file of the user's
	NewDisk();
	std::string bytes;
	ASSERT_TRUE(xTest::ReadFile(first, &bytes));
	EXPECT_EQ(bytes, "mine") << "never replaced";
	ASSERT_TRUE(xTest::ReadFile(second, &bytes));
	EXPECT_EQ(bytes, xPlatform::BlankTrd());
	EXPECT_EQ(std::string(xPlatform::OpLastFile()), second) << "opened: the disk's file";
	EXPECT_NE(h->Machine().Device<eWD1793>(DEVICE_WD1793)->Drive(0)->Disk(), nullptr);
	NewDisk();
	EXPECT_TRUE(xTest::ReadFile(root->Dir() + "/blank-3.trd", &bytes));

	eLoadError why;
	// The working directory is the root, where blank, blank-2 and blank-3 exist by now, so 4 is
	// the first free number.
	EXPECT_EQ(xPlatform::MakeBlankDisk("/", &why), "blank-4.trd") << "no file opened yet: the working directory";
	std::remove("blank-4.trd");
	EXPECT_EQ(xPlatform::MakeBlankDisk((root->Dir() + "/no such folder/x.tap").c_str(), &why), "");
	EXPECT_NE(std::string(why.c_str()).find("no such folder"), std::string::npos) << why.c_str();
}

TEST_F(BlankDisk, TrdosSavesOntoItAndTheFileHoldsTheSave)
{
	NewDisk();
	const std::string file = xPlatform::OpLastFile();
	h->Machine().ResetIntoTrDos();
	ASSERT_TRUE(RunUntilText("A>", 500)) << Text();
	Type("S,SYM+P,C,O,P,Y,SYM+P,ENTER", 400); // SAVE "copy"
	Type("CAPS+SYM,SYM+9,ENTER", 10);		 // CAT
	ASSERT_TRUE(RunUntilText("Free", 300)) << Text();
	EXPECT_NE(Text().find("copy    <B>"), std::string::npos) << Text();
	Option("eject disk")->Change(true); // written back first
	h->RunFrames(1);
	std::string bytes;
	ASSERT_TRUE(xTest::ReadFile(file, &bytes));
	// The catalogue starts at byte 0 and pads names with spaces, so the fifth character shows that
	// the name ends there.
	EXPECT_EQ(bytes.compare(0, 5, "copy "), 0) << "the catalogue's first entry";
}
