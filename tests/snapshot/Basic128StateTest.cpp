// A state saved in 128 BASIC comes back in 128 BASIC: the snapshot keeps the 128K editor
// paged in (bit 4 of the stored port 7FFD byte clear), the screen is the same and the editor
// goes on taking lines after the load.

#include <gtest/gtest.h>

#include "board/Memory.h"
#include "board/Rom.h"
#include "machine/Vazeze.h"
#include "snapshot/Snapshot.h"
#include "tests/snapshot/SnapshotKit.h"
#include "tests/support/RomRoot.h"
#include "tools/runner/Headless.h"
#include "tools/runner/ScreenText.h"

namespace
{
std::string Text(xTools::eHeadless& h)
{
	return xTools::ScreenTextJoined(h.Machine());
}

bool Schedule(xTools::eHeadless& h, const char* keys)
{
	return h.Schedule(std::to_string(h.Frame() + 2) + ":" + keys);
}
} // namespace

TEST(Basic128State, StoredAndLoadedKeepsTheEditorWorking)
{
	ZORVEXA_ROM_ROOT(root, xTest::eRomSet::Shared);
	xTools::eHeadless h;
	h.RunFrames(50);
	// The service menu's "128 BASIC", then the 128K menu's second line, "128 BASIC".
	ASSERT_TRUE(Schedule(h, "6,ENTER"));
	h.RunFrames(150);
	ASSERT_TRUE(Schedule(h, "CAPS+6,ENTER"));
	h.RunFrames(100);
	ASSERT_TRUE(Schedule(h, "1,0,SPACE,P,R,I,N,T,SPACE,7,ENTER"));
	h.RunFrames(150);
	const std::string before = Text(h);
	ASSERT_NE(before.find("10 PRINT 7"), std::string::npos) << before;
	ASSERT_EQ(h.Machine().Memory()->Page(0), ROM_128) << "the 128K editor is in";

	xTest::eTempDir dir;
	const std::string file = dir.File("basic128.sna");
	ASSERT_TRUE(xSnapshot::Store(&h.Machine(), file.c_str()));
	const std::vector<byte> data = xTest::ReadBytes(file);
	ASSERT_EQ(data.size(), 131103u);
	EXPECT_EQ(data[49181] & 0x10, 0) << "bit 4 clear: the 128K editor";

	xTools::eHeadless loaded;
	loaded.RunFrames(10);
	ASSERT_TRUE(xSnapshot::Load(&loaded.Machine(), "sna", data.data(), data.size()));
	EXPECT_EQ(loaded.Machine().Memory()->Page(0), ROM_128);
	loaded.RunFrames(5);
	EXPECT_EQ(Text(loaded), before) << "the same screen";
	ASSERT_TRUE(Schedule(loaded, "2,0,SPACE,P,R,I,N,T,SPACE,8,ENTER"));
	loaded.RunFrames(150);
	const std::string after = Text(loaded);
	EXPECT_NE(after.find("10 PRINT 7"), std::string::npos) << after;
	EXPECT_NE(after.find("20 PRINT 8"), std::string::npos) << "the editor takes a new line:\n" << after;
	EXPECT_EQ(loaded.Machine().Memory()->Page(0), ROM_128);
}
