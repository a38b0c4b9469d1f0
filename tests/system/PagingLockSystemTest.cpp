// Every way into 48K BASIC on the 128K machine leaves the paging locked, as on a real 128:
// the boot menu's 48 BASIC, the 128K editor's own 48 BASIC (its ROM writes port 7FFD with
// bit 5 itself) and the "48k" tape start. The 128K editor's other entries stay unlocked.

#include <gtest/gtest.h>

#include "board/Ram.h"
#include "board/Rom.h"
#include "machine/Vazeze.h"
#include "platform/VazezeHandler.h"
#include "tests/support/OptionValue.h"
#include "tests/support/RomRoot.h"
#include "tools/runner/Headless.h"
#include "tools/runner/ScreenText.h"

namespace
{
// The screen's text in the ROM's font or the boot menu's.
std::string Text(xTools::eHeadless& h)
{
	static const std::vector<byte> ui_font = xTools::FontFileGlyphs("res/font/spxtrm4f.fnt");
	return xTools::ScreenTextJoined(h.Machine(), {{ui_font.data()}});
}
bool Shows(xTools::eHeadless& h, const char* what)
{
	return Text(h).find(what) != std::string::npos;
}
bool Locked(xTools::eHeadless& h)
{
	return h.Machine().Device<eRam>(DEVICE_RAM)->Locked() && h.Machine().Device<eRom>(DEVICE_ROM)->Locked();
}
const char copyright48[] = "1982 Sinclair Research Ltd";
} // namespace

// Types `keys` once the screen shows `menu`; then runs until it shows `shows`.
testing::AssertionResult Choose(xTools::eHeadless& h, const char* menu, const char* keys, const char* shows)
{
	if(!h.RunUntil([&] { return Shows(h, menu); }, 300))
		return testing::AssertionFailure() << "no " << menu << ": " << Text(h);
	h.RunFrames(10);
	if(!h.Schedule(std::to_string(h.Frame() + 2) + ":" + keys))
		return testing::AssertionFailure() << "bad keys " << keys;
	h.RunFrames(60);
	if(!h.RunUntil([&] { return Shows(h, shows); }, 300))
		return testing::AssertionFailure() << "no " << shows << ": " << Text(h);
	return testing::AssertionSuccess();
}

TEST(PagingLockSystem, EachMenuEntryOf48kBasicLocksThePaging)
{
	ZORVEXA_ROM_ROOT(root, xTest::eRomSet::Shared);
	struct eCase
	{
		const char* name;
		const char* boot_keys;	 // in the boot menu
		const char* editor_keys; // then in the 128K editor's menu, or null
		bool locked;
	};
	const eCase cases[] = {
		{"boot menu, 48 BASIC", "CAPS+6,CAPS+6,ENTER", nullptr, true},
		{"boot menu, 128 BASIC", "CAPS+6,ENTER", nullptr, false},
		// The editor's menu: Tape Loader, 128 BASIC, Calculator, 48 BASIC.
		{"128K editor, 48 BASIC", "CAPS+6,ENTER", "CAPS+6,CAPS+6,CAPS+6,ENTER", true},
	};
	for(const eCase& c : cases)
	{
		xTools::eHeadless h;
		const bool to_48k = !c.editor_keys && c.locked;
		ASSERT_TRUE(Choose(h, "48 BASIC", c.boot_keys, to_48k ? copyright48 : "Tape Loader")) << c.name;
		if(c.editor_keys)
		{
			ASSERT_TRUE(Choose(h, "Tape Loader", c.editor_keys, copyright48)) << c.name;
		}
		EXPECT_EQ(Locked(h), c.locked) << c.name;
		if(c.locked)
		{
			EXPECT_EQ(h.Machine().Device<eRom>(DEVICE_ROM)->Page(), ROM_48) << c.name;
		}
		const int slot3 = h.Machine().Memory()->Page(3);
		h.Machine().Devices().Out(0x7FFD, 0x07, 0);
		EXPECT_EQ(h.Machine().Memory()->Page(3), c.locked ? slot3 : RAM_0 + 7) << c.name << ": a later write";
	}
}

TEST(PagingLockSystem, The48kTapeStartLocksThePaging)
{
	ZORVEXA_ROM_ROOT(root, xTest::eRomSet::Shared);
	// A header of a program with nothing after it: the start types LOAD "" and plays it.
	std::string block = std::string(2, 0) + "x         " + std::string(6, 0); // flag, type, name, numbers
	char sum = 0;
	for(char b : block)
		sum ^= b;
	const std::string tap = std::string{char(block.size() + 1), 0} + block + sum;
	for(int way = 0; way < 2; ++way)
	{
		xTest::eOptionValue start("tape start", way ? "48k" : "128k");
		xTools::eHeadless h;
		ASSERT_TRUE(h.Handler().OpenFile("plain.tap", tap.data(), tap.size()));
		h.RunFrames(130);
		EXPECT_EQ(Locked(h), way == 1) << (way ? "48k" : "128k");
	}
}
