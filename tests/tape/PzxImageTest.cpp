// PZX images: pulse blocks with their repeat counts and long durations, data blocks, pauses
// at a level, stops, browse points as block names, and the files that are refused.

#include <gtest/gtest.h>

#include <string>

#include "tape/PzxImage.h"
#include "tape/TapImage.h"
#include "tape/Tape.h"
#include "tests/tape/ImageBuilder.h"
#include "tests/tape/StreamView.h"

using namespace xTest;

namespace
{
constexpr dword STOP = xTape::ePulseLengths::STOP_MARKER;

// A PZX file: the PZXT block of version `major`, then blocks given as (tag, data).
eBytes Pzx(const std::vector<std::pair<std::string, eBytes>>& blocks, byte major = 1)
{
	eBytes out;
	auto block = [&](const std::string& tag, const eBytes& data) {
		out.insert(out.end(), tag.begin(), tag.end());
		PutLE(out, data.size(), 4);
		Append(out, data);
	};
	block("PZXT", {major, 0, 'x', 0});
	for(const auto& b : blocks)
		block(b.first, b.second);
	return out;
}

eBytes Words(std::initializer_list<dword> words)
{
	eBytes out;
	for(dword w : words)
		PutLE(out, w, 2);
	return out;
}

eBytes Pause(dword tacts, bool high)
{
	eBytes out;
	PutLE(out, tacts | (high ? 0x80000000u : 0), 4);
	return out;
}

eExpansion Play(const eBytes& pzx)
{
	return Expand(xTape::ParsePzx, pzx);
}
} // namespace

TEST(PzxImage, PulsesEndWithAnEdgeFromALowStart)
{
	struct eCase
	{
		const char* name;
		eBytes puls;
		std::vector<dword> pulses;
	};
	const eCase cases[] = {
		{"plain pulses", Words({1000, 2000, 3000}), {1000, 2000, 3000}},
		{"a repeat count", Words({0x8003, 700, 900}), {700, 700, 700, 900}},
		// A 0 pulse at the start flips the level: the block starts high.
		{"a 0 pulse starts it high", Words({0, 1000, 2000}), {0, 1000, 2000}},
		{"a 0 pulse inside joins its neighbours", Words({1000, 0, 2000}), {3000}},
		// A duration with bit 15 set takes 15 more bits from its next word; 0x8000 in the
		// count position is such a duration, not a count.
		{"a long duration", Words({0x8000, 0x1234}), {0x1234}},
		{"a long duration after a count", Words({0x8001, 0x8001, 0x1234}), {0x11234}},
		{"a repeated long duration", Words({0x8002, 0x8001, 0x0000}), {0x10000, 0x10000}},
	};
	for(const eCase& c : cases)
	{
		const eExpansion e = Play(Pzx({{"PULS", c.puls}}));
		ASSERT_TRUE(e.ok) << c.name << ": " << e.why;
		EXPECT_EQ(e.pulses, c.pulses) << c.name;
	}
}

TEST(PzxImage, ARomBlockPlaysItsPilotSyncsBitsTailAndPause)
{
	const eBytes block = RomBlock(0xFF, {0x12, 0x34});
	const eExpansion e = Play(TapToPzx(TapEntry(block)));
	ASSERT_TRUE(e.ok) << e.why;
	// The TAP's pulses of the same block, with the ROM's 3223 pilot pulses (the TAP format
	// gives 3220) and the tail pulse before the pause.
	std::vector<dword> expected = Expand(xTape::ParseTap, TapEntry(block)).pulses;
	ASSERT_EQ(Runs(expected, 0, 3221), (eRuns{{2168, 3220}, {667, 1}}));
	expected.insert(expected.begin(), 3, 2168);
	expected.insert(expected.end() - 1, 945);
	EXPECT_EQ(e.pulses, expected);

	// A second block's pilot starts low, as the pause before it: the two join.
	eBytes two = TapEntry(block);
	Append(two, TapEntry(block));
	const eExpansion t = Play(TapToPzx(two));
	ASSERT_TRUE(t.ok) << t.why;
	ASSERT_EQ(t.pulses.size(), 2 * expected.size() - 1);
	EXPECT_EQ(t.pulses[expected.size() - 1], 3500000u + 2168);
	// The joined pulse belongs to the first block; the second starts behind it.
	EXPECT_EQ(t.blocks, (std::vector<dword>{0, dword(expected.size())}));
}

TEST(PzxImage, PausesKeepTheirLevelAndStopsStop)
{
	struct eCase
	{
		const char* name;
		std::vector<std::pair<std::string, eBytes>> blocks;
		std::vector<dword> pulses;
	};
	const eCase cases[] = {
		// The pulse leaves the level high: a high pause goes on from it; a low one (and a
		// pulse block, which starts low) takes the edge back, and the low time goes on.
		{"a high pause after a pulse", {{"PULS", Words({1000})}, {"PAUS", Pause(5000, true)}}, {1000, 5000}},
		{"a low pause after a pulse", {{"PULS", Words({1000})}, {"PAUS", Pause(5000, false)}}, {6000}},
		{"a stop", {{"PULS", Words({1000})}, {"STOP", Words({0})}, {"PULS", Words({2000})}}, {1000, STOP, 2000}},
		{"a stop for 48K machines only plays on", {{"PULS", Words({1000})}, {"STOP", Words({1})}, {"PULS", Words({2000})}}, {3000}},
		{"an unknown block is stepped over", {{"PULS", Words({1000})}, {"XTRA", {1, 2, 3}}, {"PULS", Words({2000})}}, {3000}},
	};
	for(const eCase& c : cases)
	{
		const eExpansion e = Play(Pzx(c.blocks));
		ASSERT_TRUE(e.ok) << c.name << ": " << e.why;
		EXPECT_EQ(e.pulses, c.pulses) << c.name;
	}
}

TEST(PzxImage, AStopFor48kMachinesStopsOnlyThere)
{
	const eBytes pzx = Pzx({{"PULS", Words({1000})}, {"STOP", Words({1})}, {"PULS", Words({2000})}});
	const eExpansion on_48k = Expand(xTape::ParsePzx, pzx, true);
	ASSERT_TRUE(on_48k.ok) << on_48k.why;
	EXPECT_EQ(on_48k.pulses, (std::vector<dword>{1000, STOP, 2000}));
	EXPECT_EQ(Expand(xTape::ParsePzx, pzx, false).pulses, (std::vector<dword>{3000}));
	// A flag of neither meaning plays on, as on a 128K.
	const eBytes other = Pzx({{"PULS", Words({1000})}, {"STOP", Words({2})}, {"PULS", Words({2000})}});
	EXPECT_EQ(Expand(xTape::ParsePzx, other, true).pulses, (std::vector<dword>{3000}));
}

TEST(PzxImage, BrowsePointsAndHeadersNameTheBlocks)
{
	eBytes header(17, ' ');
	header[0] = 3;
	const std::string name = "munchkin  ";
	std::copy(name.begin(), name.end(), header.begin() + 1);
	eBytes tap = TapEntry(RomBlock(0x00, header));
	Append(tap, TapEntry(RomBlock(0xFF, Noise(100, 1))));
	const eBytes pzx = TapToPzx(tap);
	eTape tape(nullptr);
	ASSERT_TRUE(tape.Open("pzx", pzx.data(), pzx.size()));
	ASSERT_EQ(tape.BlockCount(), 2);
	EXPECT_EQ(tape.BlockName(0), "munchkin"); // the browse point before the header
	EXPECT_EQ(tape.BlockName(1), "data, 100 bytes");
	const eBytes plain = Pzx({{"PULS", Words({1000})}, {"DATA", {16, 0, 0, 0, 0, 0, 1, 1, 0x10, 0, 0x20, 0, 0x00, 0x03, 0, 0x11, 'm'}}});
	ASSERT_TRUE(tape.Open("pzx", plain.data(), plain.size()));
	EXPECT_EQ(tape.BlockCount(), 1);
}

TEST(PzxImage, BrokenFilesAreRefused)
{
	eBytes cut = Pzx({{"PULS", Words({1000, 2000})}});
	cut.pop_back();
	struct eCase
	{
		const char* name;
		eBytes pzx;
		const char* reason;
	};
	const eCase cases[] = {
		{"no PZXT first", TapEntry({1, 2, 3}), "PZXT"},
		{"version 2", Pzx({}, 2), "version 2"},
		{"a block past the end", cut, "past the end"},
		{"a pulse entry cut in two", Pzx({{"PULS", Words({0x8003})}}), "PULS"},
		{"data bits beyond the block", Pzx({{"DATA", {64, 0, 0, 0, 0, 0, 1, 1, 1, 0, 2, 0, 0xFF}}}), "DATA"},
		{"a pause without its length", Pzx({{"PAUS", {1, 2}}}), "PAUS"},
	};
	for(const eCase& c : cases)
		ExpectRefused(xTape::ParsePzx, c.name, c.pzx, c.reason);
}
