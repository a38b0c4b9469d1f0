// The re-encoder of the tape tests: every tape of the test data and the mixed-style
// fixture, in each encoding, plays the pulses of the original in the same order and
// lengths, and the data blocks really are written in the encoding asked for.

#include <gtest/gtest.h>

#include <map>
#include <string>

#include "tests/support/TestData.h"
#include "tests/tape/MixedStyleTape.h"
#include "tests/tape/Reencode.h"
#include "tests/tape/StreamView.h"

using namespace xTest;

namespace
{
// Counts the blocks of each id, so a test can tell which encoding was written. An image that does
// not parse gives an empty map.
std::map<byte, int> BlockIds(const eBytes& tzx)
{
	xTape::eTapeImage tape;
	eLoadError why;
	std::map<byte, int> ids;
	if(xTape::ParseTzx(tape, tzx.data(), tzx.size(), &why))
	{
		for(size_t i = 0; i < tape.BlockCount(); ++i)
			++ids[tape.Block(i).id];
	}
	return ids;
}
} // namespace

TEST(Reencode, EveryEncodingPlaysTheOriginalPulses)
{
	const char* files[] = {"media/munchkin.tap", "media/tiny-game.tap", "media/compat/47loader-bidi.tzx",
		"media/compat/47loader-countdown.tzx", "media/compat/47loader-linear.tzx", "media/compat/47loader-reverse.tzx",
		"media/compat/47loader-rle.tzx", "media/compat/47loader-simple.tzx", "media/compat/47loader-squares.tzx",
		"media/compat/dogmole.tzx", "media/compat/rainbow-128.tzx"};
	// The fixture is built in memory, so there is a tape to check even when none of the files
	// below can be read.
	std::vector<std::pair<std::string, eBytes>> tapes = {{"tzx", MixedStyleTape()}};
	std::vector<std::string> names = {"mixed-style"};
	for(const char* f : files)
	{
		std::string data;
		const std::string path = TestDataFile(f);
		if(path.empty() || !ReadFile(path, &data))
			continue;
		const std::string name = f;
		// The last three characters of the path serve as the type: "media/munchkin.tap" gives
		// "tap", which picks the parser below.
		tapes.push_back({name.substr(name.size() - 3), eBytes(data.begin(), data.end())});
		names.push_back(name);
	}
	for(size_t t = 0; t < tapes.size(); ++t)
	{
		const auto& [type, image] = tapes[t];
		const eExpansion original = Expand(type == "tap" ? xTape::ParseTap : xTape::ParseTzx, image);
		ASSERT_TRUE(original.ok) << names[t] << ": " << original.why;
		for(eEncoding e : {eEncoding::TURBO, eEncoding::PURE, eEncoding::MIXED})
		{
			const std::string what = names[t] + " as " + EncodingName(e);
			const eBytes converted = Reencode(type, image, e);
			const eExpansion played = Expand(xTape::ParseTzx, converted);
			ASSERT_TRUE(played.ok) << what << ": " << played.why;
			EXPECT_EQ(played.pulses.size(), original.pulses.size()) << what;
			EXPECT_EQ(Fingerprint(played.pulses), Fingerprint(original.pulses)) << what;
			std::map<byte, int> ids = BlockIds(converted);
			// A TAP is first converted as Reencode does it, so both counts are of TZX block ids.
			const std::map<byte, int> before = BlockIds(type == "tap" ? TapToTzx(image) : image);
			// The map is const, so operator[] cannot be used; an id that does not occur counts as
			// 0.
			const auto count = [&](byte id) { return before.count(id) ? before.at(id) : 0; };
			const int data_blocks = count(0x10) + count(0x11);
			if(e == eEncoding::PURE)
			{
				// Each standard or turbo block becomes one pure data block, beside those already
				// there: the fixture has 5 standard, 1 turbo and 1 pure, so 7.
				EXPECT_EQ(ids[0x14], data_blocks + count(0x14)) << what;
			}
			else if(e == eEncoding::TURBO)
			{
				EXPECT_EQ(ids[0x10], 0) << what;
			}
			else
			{
				// Each data block gets a group start of its own, and the original ones are copied:
				// 6 + 3 = 9 for the fixture.
				EXPECT_EQ(ids[0x21], data_blocks + count(0x21)) << what;
			}
		}
	}
	EXPECT_GE(tapes.size(), 1u);
}
