// The new formats on the whole machine with the real ROMs: running machines through an SZX
// file, and a Hobeta BASIC program opened as a user opens it.

#include <gtest/gtest.h>

#include "disk/Fdd.h"
#include "disk/WD1793.h"
#include "machine/Vazeze.h"
#include "platform/VazezeHandler.h"
#include "tests/formats/HobetaFile.h"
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
