// SAVE to tape on the whole machine: 48K BASIC saves a CODE block, the blocks go into the
// TAP file that the last opened file names, the status line says so, and LOAD takes the
// block back at once from the tape recorder.

#include <gtest/gtest.h>

#include "base/Report.h"
#include "board/Memory.h"
#include "machine/Vazeze.h"
#include "options/MachineOptions.h"
#include "platform/Handler.h"
#include "platform/TapeSaves.h"
#include "platform/VazezeHandler.h"
#include "tests/options/OptionsGuard.h"
#include "tests/snapshot/SnapshotKit.h"
#include "tests/support/RomRoot.h"
#include "tools/runner/Headless.h"
#include "tools/runner/ScreenText.h"

using namespace xTest;

namespace
{
bool Shows(xTools::eHeadless& h, const std::string& what, int limit)
{
	return h.RunUntil([&] { return xTools::ScreenTextJoined(h.Machine()).find(what) != std::string::npos; }, limit);
}

void Type(xTools::eHeadless& h, const std::string& keys)
{
	ASSERT_TRUE(h.Schedule(std::to_string(h.Frame() + 2) + ":" + keys));
}

TEST(TapeSaveFile, FollowsTheLastFile)
{
	eOptionsGuard guard;
	const struct
	{
		const char* last;
		const char* file;
	} cases[] = {
		{"/games/adv.tap", "/games/adv.tap"},
		{"/games/ADV.TAP", "/games/ADV.TAP"},
		{"/games/adv.z80", "/games/adv-saves.tap"},
		{"/games/adv", "/games/adv-saves.tap"},
		{"", "zorvexa-saves.tap"},
	};
	for(const auto& c : cases)
	{
		xPlatform::OpLastFile(c.last);
		EXPECT_EQ(xPlatform::TapeSaveFile(), c.file) << c.last;
	}
}

TEST(TapeSave, SaveThenLoadACodeBlock)
{
	ZORVEXA_ROM_ROOT(root, eRomSet::Shared);
	eOptionsGuard guard;
	xTools::eHeadless h(true);
	eTempDir dir;
	const std::string game = dir.File("adv.z80");
	xPlatform::OpLastFile(game.c_str());
	ASSERT_TRUE(Shows(h, "1982 Sinclair Research Ltd", 300));
	eMemory* memory = h.Machine().Memory();
	for(int i = 0; i < 100; ++i)
		memory->WriteByte(word(32768 + i), byte(i * 5 + 1));

	// SAVE "x" CODE 32768,100, then any key for "Start tape".
	Type(h, "S,SYM+P,X,SYM+P,CAPS+SYM,I,3,2,7,6,8,SYM+N,1,0,0,ENTER");
	ASSERT_TRUE(Shows(h, "Start tape", 200));
	Type(h, "A");
	ASSERT_TRUE(Shows(h, "0 OK", 300)) << xTools::ScreenTextJoined(h.Machine());
	EXPECT_STREQ(LastReport().text, "saved to tape: adv-saves.tap");

	const std::vector<byte> tap = ReadBytes(dir.File("adv-saves.tap"));
	std::vector<byte> header = {19, 0, 0, 3, 'x', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', 100, 0, 0x00, 0x80, 0, 0x80};
	byte sum = 0;
	for(size_t i = 2; i < header.size(); ++i)
		sum ^= header[i];
	header.push_back(sum);
	std::vector<byte> data = {102, 0, 0xFF};
	sum = 0xFF;
	for(int i = 0; i < 100; ++i)
		data.push_back(byte(i * 5 + 1)), sum ^= byte(i * 5 + 1);
	data.push_back(sum);
	std::vector<byte> expected = header;
	expected.insert(expected.end(), data.begin(), data.end());
	EXPECT_EQ(tap, expected);

	// LOAD "" CODE takes it back from the tape the save left in the recorder.
	for(int i = 0; i < 100; ++i)
		memory->WriteByte(word(32768 + i), 0);
	Type(h, "J,SYM+P,SYM+P,CAPS+SYM,I,ENTER");
	h.RunFrames(20);
	h.Handler().DoAction(xPlatform::ACTION_TAPE_TOGGLE);
	ASSERT_TRUE(Shows(h, "Bytes: x", 600)) << xTools::ScreenTextJoined(h.Machine());
	ASSERT_TRUE(Shows(h, "0 OK", 600)) << xTools::ScreenTextJoined(h.Machine());
	for(int i = 0; i < 100; ++i)
		ASSERT_EQ(memory->ReadByte(word(32768 + i)), byte(i * 5 + 1)) << i;
}
} // namespace
