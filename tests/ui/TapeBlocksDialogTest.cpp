// The tape's block list in the menu, driven by keys through the handler as the buttons
// drive it: the list names munchkin's blocks, choosing one moves the stopped tape there,
// LOAD ""CODE then loads from that block, and "rewind" brings the tape back to its start.

#include <gtest/gtest.h>

#include "board/Memory.h"
#include "machine/Vazeze.h"
#include "options/OptionB.h"
#include "tests/support/RomRoot.h"
#include "tests/support/TestData.h"
#include "tests/support/MenuLines.h"
#include "tests/tape/TapeStart.h"
#include "ui/ListControl.h"
#include "ui/MainDialog.h"
#include "ui/Menu.h"
#include "ui/TapeBlocksDialog.h"

using namespace xTest;

namespace
{
class TapeBlocks : public testing::Test
{
protected:
	void SetUp() override
	{
		root = std::make_unique<eRomRoot>(eRomSet::Shared);
		if(!root->Missing().empty())
			GTEST_SKIP() << root->Missing();
		headless = std::make_unique<xTools::eHeadless>(true);
		tape = h().Machine().Device<eTape>(DEVICE_TAPE);
	}
	xTools::eHeadless& h() { return *headless; }
	// A button pressed and let go, a frame each.
	void Tap(char key, int times = 1)
	{
		for(int i = 0; i < times; ++i)
		{
			h().Handler().OnKey(key, xPlatform::KEY_FLAG_DOWN);
			h().RunFrames(1);
			h().Handler().OnKey(key, 0);
			h().RunFrames(1);
		}
	}
	// Opens the menu on its first line (it would open where it was left) and presses one of
	// its lines.
	void PressMenuLine(const char* name)
	{
		xUi::eMenu::ForgetLine();
		Tap('m');
		Tap('d', MenuLineOf(name));
		Tap('f');
	}
	xUi::eControl* Shown() { return h().Handler().MainDialog()->Shown(); }
	xUi::eList* BlockList()
	{
		xUi::eControl* c = Shown();
		return c && c->id == xUi::eMainDialog::ID_TAPE_BLOCKS ? static_cast<xUi::eTapeBlocksDialog*>(c)->List() : nullptr;
	}
	bool MemoryHolds(word at, const std::string& block)
	{
		for(size_t i = 1; i + 1 < block.size(); ++i)
		{
			if(h().Machine().Memory()->ReadByte(word(at + i - 1)) != byte(block[i]))
				return false;
		}
		return true;
	}

	eOptionValue no_auto_play{"auto play image", "off"};
	std::unique_ptr<eRomRoot> root;
	std::unique_ptr<xTools::eHeadless> headless;
	eTape* tape = nullptr;
};
} // namespace

TEST_F(TapeBlocks, PickABlockLoadFromItAndRewind)
{
	ZORVEXA_REQUIRE_TESTDATA(file, "media/munchkin.tap");
	std::string tap;
	ASSERT_TRUE(ReadFile(file, &tap));
	std::vector<std::string> blocks;
	for(size_t pos = 0; pos + 2 <= tap.size();)
	{
		const size_t length = byte(tap[pos]) | byte(tap[pos + 1]) << 8;
		blocks.push_back(tap.substr(pos + 2, length));
		pos += 2 + length;
	}
	ASSERT_EQ(blocks.size(), 6u);
	h().RunFrames(150); // 48K BASIC
	ASSERT_TRUE(h().Handler().OpenFile("munchkin.tap", tap.data(), tap.size()));

	// The list: "rewind" and the six blocks, the first one current and chosen.
	PressMenuLine("tape blocks");
	xUi::eList* list = BlockList();
	ASSERT_NE(list, nullptr) << "the block list is not shown";
	ASSERT_EQ(list->Count(), 7);
	EXPECT_STREQ(list->ItemText(0), "rewind");
	EXPECT_STREQ(list->ItemText(1), ">  1 Program: disk");
	EXPECT_STREQ(list->ItemText(4), "   4 data, 6912 bytes");
	EXPECT_EQ(list->Selected(), 1);
	// Down to block 5, the header of the game's code.
	Tap('d', 4);
	EXPECT_EQ(std::string(list->ItemText(list->Selected())).substr(0, 5), "   5 ");
	Tap('f');
	EXPECT_EQ(Shown(), nullptr) << "choosing a block closes the list";
	EXPECT_EQ(tape->CurrentBlock(), 4);
	EXPECT_FALSE(tape->Started());

	// LOAD ""CODE, then the menu's tape line starts the tape there.
	ASSERT_TRUE(h().Schedule(std::to_string(h().Frame() + 1) + ":J,SYM+P,SYM+P,CAPS+SYM,I,ENTER"));
	h().RunFrames(60);
	PressMenuLine("tape");
	EXPECT_TRUE(tape->Started());
	Tap('m');
	EXPECT_EQ(Shown(), nullptr);
	const word code_at = word(byte(blocks[4][14]) | byte(blocks[4][15]) << 8);
	EXPECT_TRUE(h().RunUntil([&] { return MemoryHolds(code_at, blocks[5]); }, 3000)) << "the code did not load";
	EXPECT_FALSE(MemoryHolds(0x4000, blocks[3])) << "the loading screen before it was not played";

	// "rewind": the tape stops at its first block, which the list then marks.
	ASSERT_TRUE(h().RunUntil([&] { return !tape->Started(); }, 3000));
	PressMenuLine("tape blocks");
	list = BlockList();
	ASSERT_NE(list, nullptr);
	Tap('u', 10);
	EXPECT_EQ(list->Selected(), 0);
	Tap('f');
	EXPECT_EQ(tape->CurrentBlock(), 0);
	PressMenuLine("tape blocks");
	ASSERT_NE(BlockList(), nullptr);
	EXPECT_STREQ(BlockList()->ItemText(1), ">  1 Program: disk");
}

TEST_F(TapeBlocks, WithoutATapeTheListSaysSo)
{
	PressMenuLine("tape blocks");
	xUi::eList* list = BlockList();
	ASSERT_NE(list, nullptr);
	ASSERT_EQ(list->Count(), 1);
	EXPECT_STREQ(list->ItemText(0), "no tape");
	Tap('f');
	EXPECT_EQ(Shown(), nullptr);
}
