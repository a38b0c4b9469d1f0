// The new formats on the whole machine with the real ROMs: running machines through an SZX
// file, and Hobeta files opened as a user opens them (a BASIC program that runs, a file
// added to the inserted disk).

#include <gtest/gtest.h>

#include "disk/Fdd.h"
#include "disk/WD1793.h"
#include "machine/Vazeze.h"
#include "platform/VazezeHandler.h"
#include "tests/formats/HobetaFile.h"
#include "tests/options/OptionsGuard.h"
#include "tests/snapshot/RoundTrip.h"
#include "tests/snapshot/SnapshotKit.h"
#include "tests/support/RomRoot.h"
#include "tools/runner/Headless.h"
#include "tools/runner/ScreenText.h"

using namespace xTest;

// Running machines through an SZX file: the 128K editor and 48K BASIC, drawing the same
// pictures frame after frame afterwards.
TEST(SzxRoundTrip, RunningMachines)
{
	ZORVEXA_ROM_ROOT(root, eRomSet::Shared);
	for(bool mode48 : {false, true})
	{
		xTools::eHeadless h(mode48);
		if(!mode48)
			h.Machine().ResetInto128kEditor();
		h.RunFrames(150);
		ExpectSnaRoundTrip(h, 100, "szx");
	}
}

TEST(Hobeta, OpenedBasicProgramRunsFromTrDos)
{
	ZORVEXA_ROM_ROOT(root, eRomSet::Shared);
	xTools::eHeadless h;
	eTempDir dir;
	const std::string name = dir.File("hello.$B");
	const eBytes file = Hobeta(BasicFile("hello", PrintLine(10, "HELLO FROM HOBETA"), 10));
	ASSERT_TRUE(h.Handler().OpenFile(name.c_str(), file.data(), file.size()));
	EXPECT_TRUE(h.RunUntil([&] { return xTools::ScreenTextJoined(h.Machine()).find("HELLO FROM HOBETA") != std::string::npos; }, 1500))
		<< xTools::ScreenTextJoined(h.Machine());
	const xDisk::eImageFile& image = h.Machine().Device<eWD1793>(DEVICE_WD1793)->Drive(0)->File();
	EXPECT_FALSE(image.own) << "changes go into a TRD beside it";
}

TEST(Hobeta, TheOptionAddsItToTheInsertedDisk)
{
	ZORVEXA_ROM_ROOT(root, eRomSet::Shared);
	eOptionsGuard guard;
	xTools::eHeadless h;
	eTempDir dir;
	const eBytes trd = TrdImage({CodeFile("one", 32768, eBytes(700, 1))});
	const std::string disk = dir.File("disk.trd");
	ASSERT_TRUE(h.Handler().OpenFile(disk.c_str(), trd.data(), trd.size()));
	Option("hobeta")->Value("add to disk");
	const eBytes file = Hobeta(CodeFile("two", 40000, eBytes(300, 2)));
	ASSERT_TRUE(h.Handler().OpenFile(dir.File("two.$C").c_str(), file.data(), file.size()));
	eFdd* drive = h.Machine().Device<eWD1793>(DEVICE_WD1793)->Drive(0);
	byte catalogue[256];
	ASSERT_TRUE(drive->ReadSector(0, 0, 1, catalogue));
	EXPECT_EQ(0, std::memcmp(catalogue + 16, "two     C", 9));
	EXPECT_TRUE(drive->Changed());
	EXPECT_EQ(drive->File().path, disk) << "the disk stays the TRD's, to be written back there";
}

// Whatever drive the option selects, a Hobeta file goes into drive A, which TR-DOS boots:
// on a new disk, or added to the disk in drive A.
TEST(Hobeta, GoesIntoDriveA)
{
	ZORVEXA_ROM_ROOT(root, eRomSet::Shared);
	for(bool add : {false, true})
	{
		SCOPED_TRACE(add ? "added to the disk in A" : "on a new disk");
		eOptionsGuard guard;
		xTools::eHeadless h;
		eTempDir dir;
		eWD1793* fdc = h.Machine().Device<eWD1793>(DEVICE_WD1793);
		if(add)
		{
			const eBytes trd = TrdImage({CodeFile("one", 32768, eBytes(700, 1))});
			ASSERT_TRUE(h.Handler().OpenFile(dir.File("disk.trd").c_str(), trd.data(), trd.size()));
			Option("hobeta")->Value("add to disk");
		}
		Option("drive")->Value("B");
		const eBytes file = Hobeta(CodeFile("two", 40000, eBytes(300, 2)));
		ASSERT_TRUE(h.Handler().OpenFile(dir.File("two.$C").c_str(), file.data(), file.size()));
		EXPECT_FALSE(fdc->Drive(1)->Disk());
		byte catalogue[256];
		ASSERT_TRUE(fdc->Drive(0)->ReadSector(0, 0, 1, catalogue));
		EXPECT_EQ(0, std::memcmp(catalogue + (add ? 16 : 0), "two     C", 9));
	}
}
