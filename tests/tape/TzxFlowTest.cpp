// The TZX blocks that go beyond plain pulses: recordings (0x18), generalized data (0x19),
// the signal level (0x2B), and the flow of jumps, loops, calls and returns.

#include <gtest/gtest.h>

#include <string>

#include "tape/TapImage.h"
#include "tape/TzxImage.h"
#include "tests/tape/ImageBuilder.h"
#include "tests/tape/StreamView.h"

using namespace xTest;

namespace
{
constexpr dword CLOSING = 350000;

eExpansion Tzx(const eTzx& tzx)
{
	return Expand(xTape::ParseTzx, tzx.bytes);
}

// The pulses of one TAP block with its pause.
std::vector<dword> TapPulses(const eBytes& block)
{
	return Expand(xTape::ParseTap, TapEntry(block)).pulses;
}
} // namespace

TEST(TzxGeneral, ARomBlockAsGeneralizedDataPlaysAsTheStandardBlock)
{
	for(const eBytes& block : {RomBlock(0x00, Noise(17, 1)), RomBlock(0xFF, Noise(40, 2))})
	{
		const int pilot = block[0] < 4 ? 8064 : 3220; // the lengths of a standard block
		const eExpansion general = Tzx(eTzx().Extension(0x19, GeneralRomBlock(block, 1000, pilot)));
		ASSERT_TRUE(general.ok) << general.why;
		EXPECT_EQ(general.pulses, TapPulses(block));
		EXPECT_EQ(general.blocks, (std::vector<dword>{0}));
	}
}

TEST(TzxGeneral, SymbolFlagsSetHowTheFirstPulseStarts)
{
	struct eCase
	{
		const char* name;
		std::vector<eSymbol> alphabet;
		eBytes data; // one bit a symbol
		dword symbols;
		eRuns pulses;
	};
	// Each case follows a tone of one 1000 T-state pulse (low); the block pauses 0 ms.
	const eCase cases[] = {
		{"toggle: an edge at each pulse", {{0, {300, 400}}, {0, {500}}}, {0x40}, 2, {{1000, 1}, {300, 1}, {400, 1}, {500, 1}, {CLOSING, 1}}},
		{"keep: the first pulse joins the level", {{1, {300, 400}}}, {0x00}, 1, {{1300, 1}, {400, 1}, {CLOSING, 1}}},
		{"force low after low: no edge", {{2, {300}}}, {0x00}, 1, {{1300, 1}, {CLOSING, 1}}},
		{"force high after low: an edge", {{3, {300}}}, {0x00}, 1, {{1000, 1}, {300, 1}, {CLOSING, 1}}},
		{"a 0 length ends the symbol", {{0, {300, 0, 400}}}, {0x00}, 1, {{1000, 1}, {300, 1}, {CLOSING, 1}}},
		{"three symbols take two bits each", {{0, {100}}, {0, {200}}, {0, {300}}}, {0x24}, 3,
			{{1000, 1}, {100, 1}, {300, 1}, {200, 1}, {CLOSING, 1}}},
	};
	for(const eCase& c : cases)
	{
		const eExpansion e = Tzx(eTzx().Tone(1000, 1).Extension(0x19, GeneralBody(0, {}, {}, c.alphabet, c.data, c.symbols)));
		ASSERT_TRUE(e.ok) << c.name << ": " << e.why;
		EXPECT_EQ(Runs(e.pulses), c.pulses) << c.name;
	}
}

TEST(TzxGeneral, BlocksThatDoNotHoldTogetherAreRefused)
{
	eBytes cut = GeneralRomBlock(RomBlock(0xFF, {1, 2}), 0, 10);
	cut.pop_back();
	const std::vector<eSymbol> two = {{0, {100}}, {0, {200}}};
	struct eCase
	{
		const char* name;
		eBytes body;
	};
	const eCase cases[] = {
		{"data stream cut short", cut},
		{"a pilot symbol outside its alphabet", GeneralBody(0, two, {{2, 5}}, two, {}, 0)},
		{"a data symbol outside its alphabet", GeneralBody(0, {}, {}, {{0, {1}}, {0, {2}}, {0, {3}}}, {0xC0}, 1)},
		{"fields cut short", eBytes(10, 0)},
	};
	for(const eCase& c : cases)
		ExpectRefused(xTape::ParseTzx, c.name, eTzx().Extension(0x19, c.body).bytes, "0x19");
}

TEST(TzxCsw, RecordingsPlayTheirRunsWithAnEdgeAtTheEndOfEach)
{
	// A sample a T-state: the runs are the pulses. Each run holds the level and ends with
	// an edge, so the first one continues the high level that playing starts from (an empty
	// low pulse comes first), and the pause holds the level after the last edge.
	const std::vector<std::uint64_t> runs = {2168, 2168, 667, 735, 855, 855, 1710, 1710, 70000};
	for(bool deflate : {false, true})
	{
		const eExpansion e = Tzx(eTzx().Extension(0x18, CswBody(100, 3500000, runs, deflate)));
		ASSERT_TRUE(e.ok) << e.why;
		std::vector<dword> expected = {0};
		expected.insert(expected.end(), runs.begin(), runs.end());
		expected.push_back(350000);
		EXPECT_EQ(e.pulses, expected) << (deflate ? "Z-RLE" : "RLE");
	}
	// At 44100 Hz the runs lie on an exact time line: 10 samples end at 793 T-states, 1010
	// samples at 80158.
	const eExpansion slow = Tzx(eTzx().Tone(1000, 1).Extension(0x18, CswBody(0, 44100, {10, 1000}, false)));
	ASSERT_TRUE(slow.ok) << slow.why;
	EXPECT_EQ(slow.pulses, (std::vector<dword>{1793, 79365, CLOSING}));
}

TEST(TzxCsw, BadRecordingsAreRefused)
{
	eBytes bad_rate = CswBody(0, 0, {10}, false);
	eBytes bad_compression = CswBody(0, 44100, {10}, false);
	bad_compression[5] = 3;
	eBytes bad_inflate = CswBody(0, 44100, {10, 20, 30}, true);
	bad_inflate.back() ^= 0xFF;
	eBytes too_much = CswBody(0, 44100, std::vector<std::uint64_t>(1000, 7), true);
	too_much[6] = 1; // says 1 pulse, inflates to 1000 bytes
	too_much[7] = too_much[8] = too_much[9] = 0;
	struct eCase
	{
		const char* name;
		eBytes body;
		const char* reason;
	};
	const eCase cases[] = {
		{"rate 0", bad_rate, "rate"},
		{"compression 3", bad_compression, "compression"},
		{"broken Z-RLE", bad_inflate, "inflate"},
		{"Z-RLE beyond its pulse count", too_much, "inflate"},
		{"fields cut short", eBytes(9, 0), "fields"},
	};
	for(const eCase& c : cases)
		ExpectRefused(xTape::ParseTzx, c.name, eTzx().Extension(0x18, c.body).bytes, c.reason);
}

TEST(TzxLevel, TheSignalLevelBlockSetsTheLevelTheNextEdgeLeaves)
{
	ExpectRuns({
		// Playing starts high; set low, the tone's first edge goes high: an empty low pulse first.
		{"low at the start", eTzx().Level(false).Tone(1000, 2), {{0, 1}, {1000, 2}, {CLOSING, 1}}},
		{"high at the start changes nothing", eTzx().Level(true).Tone(1000, 2), {{1000, 2}, {CLOSING, 1}}},
		// After a low pulse, high: the next edge goes low again, so the low time goes on.
		{"high after a low pulse", eTzx().Tone(1000, 1).Level(true).Tone(500, 1), {{1500, 1}, {CLOSING, 1}}},
		{"low after a low pulse", eTzx().Tone(1000, 1).Level(false).Tone(500, 1), {{1000, 1}, {500, 1}, {CLOSING, 1}}},
	});
}

TEST(TzxFlow, JumpsLoopsCallsAndReturnsAreFollowed)
{
	struct eCase
	{
		const char* name;
		eTzx tzx; // block 0 is the file header
		std::vector<dword> pulses;
	};
	const eCase cases[] = {
		{"a jump over a block", eTzx().Tone(100, 1).Jump(2).Tone(200, 1).Tone(300, 1), {100, 300, CLOSING}},
		{"a jump back, then on", eTzx().Jump(3).Tone(100, 1).Jump(3).Tone(200, 1).Jump(-3).Tone(300, 1), {200, 100, 300, CLOSING}},
		{"a jump off the tape goes on", eTzx().Jump(50).Tone(100, 1), {100, CLOSING}},
		{"a loop of 3", eTzx().LoopStart(3).Tone(100, 1).Tone(200, 1).LoopEnd().Tone(300, 1), {100, 200, 100, 200, 100, 200, 300, CLOSING}},
		// Sequences at +3 and +5; then back behind the call, where a jump ends the tape.
		{"a call of two sequences", eTzx().Call({3, 5}).Tone(100, 1).Jump(5).Tone(200, 1).Return().Tone(300, 1).Return().Tone(400, 1),
			{200, 300, 100, 400, CLOSING}},
		{"a call whose sequence lies off the tape", eTzx().Call({40, 2}).Tone(100, 1).Tone(200, 1).Return(), {200, 100, 200, CLOSING}},
		{"a return without a call goes on", eTzx().Return().Tone(100, 1), {100, CLOSING}},
		{"a select block plays on", eTzx().Block(0x28, {{5, 2}}, {1, 2, 0, 1, 'a'}).Tone(100, 1), {100, CLOSING}},
	};
	for(const eCase& c : cases)
	{
		const eExpansion e = Tzx(c.tzx);
		ASSERT_TRUE(e.ok) << c.name << ": " << e.why;
		EXPECT_EQ(e.pulses, c.pulses) << c.name;
		EXPECT_FALSE(e.cut_short) << c.name;
	}
}
