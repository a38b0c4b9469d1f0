#pragma once
// Loads munchkin.tap (or a conversion of it) on the whole machine as a user would: 48K
// BASIC, LOAD "" typed on the keyboard, the tape started through the handler, then a key
// for the BASIC loader's PAUSE 0. The game is up when its title screen shows.

#include <gtest/gtest.h>

#include <string>

#include "board/Memory.h"
#include "machine/Vazeze.h"
#include "platform/Handler.h"
#include "platform/VazezeHandler.h"
#include "tape/FastTapeEmul.h"
#include "tape/Tape.h"
#include "tests/support/RomRoot.h"
#include "tests/support/TestData.h"
#include "tests/tape/ImageBuilder.h"
#include "tools/runner/Headless.h"
#include "tools/runner/ScreenText.h"
#include "z80/Z80.h"

namespace xTest
{
enum class eFormat
{
	TAP,
	TZX,
	CSW
};

inline const char* FormatName(eFormat f)
{
	return f == eFormat::TAP ? "tap" : f == eFormat::TZX ? "tzx" : "csw";
}

// The image of munchkin.tap in a format; the TAP's blocks in `blocks`.
inline eBytes MunchkinImage(const std::string& tap_file, eFormat format, std::vector<eBytes>* blocks)
{
	std::string data;
	if(!ReadFile(tap_file, &data))
		return {};
	const eBytes tap(data.begin(), data.end());
	for(size_t pos = 0; pos + 2 <= tap.size();)
	{
		const size_t length = tap[pos] | tap[pos + 1] << 8;
		blocks->emplace_back(tap.begin() + long(pos + 2), tap.begin() + long(pos + 2 + length));
		pos += 2 + length;
	}
	if(format == eFormat::TZX)
		return TapToTzx(tap);
	if(format == eFormat::CSW)
		return TapToCsw(tap, 44100);
	return tap;
}

// Frames at which each stage was reached (-1: not reached).
struct eLoadResult
{
	int tape_started = -1;
	int loading_screen = -1;
	int code_loaded = -1;
	int game_screen = -1;
};

class eLoadDriver
{
public:
	eLoadDriver() : h(true) {}

	xTools::eHeadless& Headless() { return h; }
	eTape* Tape() { return h.Machine().Device<eTape>(DEVICE_TAPE); }
	std::string Text() { return xTools::ScreenTextJoined(h.Machine()); }

	bool MemoryHolds(word at, const eBytes& block) // the block's data, without flag and checksum
	{
		for(size_t i = 1; i + 1 < block.size(); ++i)
		{
			if(h.Machine().Memory()->ReadByte(word(at + i - 1)) != block[i])
				return false;
		}
		return true;
	}

	// BASIC up, the image inserted, LOAD "" typed and the tape started.
	testing::AssertionResult StartLoading(const char* type, const eBytes& image, bool fast)
	{
		if(!h.RunUntil([&] { return Text().find("1982 Sinclair Research Ltd") != std::string::npos; }, 300))
			return testing::AssertionFailure() << "48K BASIC did not come up";
		if(!Tape()->Open(type, image.data(), image.size()))
			return testing::AssertionFailure() << "the image did not open";
		// J is LOAD in keyword mode, SYMBOL SHIFT + P is the quote.
		h.Schedule(std::to_string(h.Frame() + 5) + ":J,SYM+P,SYM+P,ENTER");
		h.RunFrames(40);
		StartTape(fast);
		if(!Tape()->Started())
			return testing::AssertionFailure() << "the tape did not start";
		return testing::AssertionSuccess();
	}

	// The handler's tape action, with the step hook as the "fast tape" option would set it.
	void StartTape(bool fast)
	{
		h.Handler().DoAction(xPlatform::ACTION_TAPE_TOGGLE);
		if(!Tape()->Started()) // the handler does not start the tape itself yet
			Tape()->Start();
		h.Machine().CPU()->step_hook = fast ? FastTapeEmul : nullptr;
	}

	// Runs the load to the game's title screen; `limit` frames for each stage.
	eLoadResult Load(const std::vector<eBytes>& blocks, int limit)
	{
		eLoadResult r;
		r.tape_started = h.Frame();
		const eBytes& screen = blocks[3];
		const eBytes& code = blocks[5];
		const word code_at = word(blocks[4][14] | blocks[4][15] << 8);
		if(h.RunUntil([&] { return MemoryHolds(0x4000, screen); }, limit))
			r.loading_screen = h.Frame();
		// The code is the last block: it has loaded when the tape has played to its end.
		if(h.RunUntil([&] { return !Tape()->Started(); }, limit) && MemoryHolds(code_at, code))
			r.code_loaded = h.Frame();
		if(r.code_loaded < 0)
			return r;
		h.Schedule(std::to_string(h.Frame() + 1) + ":ENTER");
		if(h.RunUntil([&] { return IsGameScreen(); }, 500))
			r.game_screen = h.Frame();

		return r;
	}

	bool IsGameScreen()
	{
		const std::string text = Text();
		return text.find("KC MUNCHKIN") != std::string::npos && text.find("PRESS ANY KEY!") != std::string::npos;
	}

private:
	xTools::eHeadless h;
};
} // namespace xTest

// The shared set-up of a load test: the tape file, the ROMs, the machine.
#define MUNCHKIN_LOAD(driver, image, blocks, format)                                                 \
	ZORVEXA_REQUIRE_TESTDATA(munchkin_file, "media/munchkin.tap");                                     \
	std::vector<xTest::eBytes> blocks;                                                                 \
	const xTest::eBytes image = xTest::MunchkinImage(munchkin_file, format, &blocks);                 \
	ASSERT_EQ(blocks.size(), 6u);                                                                      \
	ZORVEXA_ROM_ROOT(root, xTest::eRomSet::Shared);                                                    \
	xTest::eLoadDriver driver
