// The image parsers over small handmade TAP, TZX and CSW images: the pulses each block
// becomes, the block records, and where a broken image stops the parse.

#include <gtest/gtest.h>

#include <string>

#include "tape/CswImage.h"
#include "tape/TapImage.h"
#include "tape/TzxImage.h"
#include "tests/tape/ImageBuilder.h"
#include "tests/tape/StreamView.h"

using namespace xTest;

namespace
{
// Pulse lengths in T-states. A bit is two equal pulses, so a zero takes 1710 T-states and a one
// 3420.
constexpr dword PILOT = 2168, SYNC1 = 667, SYNC2 = 735, ZERO = 855, ONE = 1710;
// At 3.5 MHz SECOND is 1000 ms and CLOSING 100 ms. STOP is a marker in the pulse list and not a
// duration, so the tests compare it as a value of its own.
constexpr dword SECOND = 3500000, CLOSING = 350000, STOP = xTape::ePulseLengths::STOP_MARKER;

using eParsed = eExpansion;

eParsed Tap(const eBytes& image)
{
	return Expand(xTape::ParseTap, image);
}
eParsed Tzx(const eBytes& image)
{
	return Expand(xTape::ParseTzx, image);
}
// Shares its name with the image builder in xTest, and the argument list picks between them: in
// Csw(Csw(44100, true, runs)) the inner call builds the image and the outer one parses it.
eParsed Csw(const eBytes& image)
{
	return Expand(xTape::ParseCsw, image);
}

// RomBlock adds the flag and the checksum to the 17 bytes. The flag 0x00 is what gives this block
// the long pilot of 8064 pulses; the flag 0xFF of DataBlock gives 3220.
eBytes HeaderBlock()
{
	eBytes h(17, ' ');
	h[0] = 3;
	return RomBlock(0x00, h); // 19 bytes
}
eBytes DataBlock()
{
	return RomBlock(0xFF, {0x12, 0x34}); // 4 bytes
}
} // namespace

TEST(TapImage, HeaderAndDataBlocksGetTheRomTimings)
{
	eBytes tap = TapEntry(HeaderBlock());
	Append(tap, TapEntry(DataBlock()));
	const eParsed p = Tap(tap);
	ASSERT_TRUE(p.ok) << p.why;
	// Pilot, two syncs, 16 pulses for each of the 19 bytes and one pause pulse: 8064 + 2 + 304 + 1
	// = 8371. This is also the index of the second block's first pulse, which its record must
	// hold.
	const size_t first = 8064 + 2 + 19 * 16 + 1;
	EXPECT_EQ(p.blocks, (std::vector<dword>{0, dword(first)}));
	ASSERT_EQ(p.pulses.size(), first + 3220 + 2 + 4 * 16 + 1);
	EXPECT_EQ(Runs(p.pulses, 0, 8066), (eRuns{{PILOT, 8064}, {SYNC1, 1}, {SYNC2, 1}}));
	EXPECT_EQ(Runs(p.pulses, first, first + 3222), (eRuns{{PILOT, 3220}, {SYNC1, 1}, {SYNC2, 1}}));
	// Flag FF, then 12h = 0001 0010: two pulses a bit, most significant bit first.
	EXPECT_EQ(Runs(p.pulses, first + 3222 + 16, first + 3222 + 32),
		(eRuns{{ZERO, 6}, {ONE, 2}, {ZERO, 4}, {ONE, 2}, {ZERO, 2}}));
	// The pause is the last pulse of its own block, so the header's lies just before the data
	// block's pilot.
	EXPECT_EQ(p.pulses[first - 1], SECOND);
	EXPECT_EQ(p.pulses[p.pulses.size() - 1], SECOND);
}

// A refused file must leave nothing behind: although a complete header block comes first in each
// case, the failing ones expect no blocks and no pulses.
TEST(TapImage, BrokenFilesAreRefusedWithAReason)
{
	const eBytes header = TapEntry(HeaderBlock());
	struct eCase
	{
		const char* name;
		eBytes tail; // after one complete header block
		bool ok;
		int blocks;
	};
	eBytes short_block = TapEntry(DataBlock());
	// Drops the checksum byte but leaves the length field at 4, so the entry claims one byte more
	// than the file holds.
	short_block.pop_back();
	// A zero length is accepted only as the last two bytes, where it adds no record. With more
	// bytes behind it the whole file is refused.
	const eCase cases[] = {
		{"complete", TapEntry(DataBlock()), true, 2},
		{"last block one byte short", short_block, false, 0},
		{"zero length as the last two bytes", {0, 0}, true, 1},
		{"zero length before the end", {0, 0, 4, 0}, false, 0},
		{"stray byte at the end", {0x42}, false, 0},
	};
	for(const eCase& c : cases)
	{
		eBytes tap = header;
		Append(tap, c.tail);
		const eParsed p = Tap(tap);
		EXPECT_EQ(p.ok, c.ok) << c.name;
		EXPECT_EQ(p.ok, p.why.empty()) << c.name << ": " << p.why;
		EXPECT_EQ(int(p.blocks.size()), c.blocks) << c.name;
		// Indexed by the number of blocks expected: none, the header alone (8371), or header and
		// data, whose 19 + 4 bytes make 11658 pulses in all.
		const size_t pulses[] = {0, 8064 + 2 + 19 * 16 + 1, 8064 + 3220 + 4 + 23 * 16 + 2};
		EXPECT_EQ(p.pulses.size(), pulses[c.blocks]) << c.name;
	}
}

TEST(TapImage, EmptyFileOpensWithoutPulses)
{
	const eParsed p = Tap({});
	EXPECT_TRUE(p.ok);
	EXPECT_EQ(p.pulses.size(), 0u);
	EXPECT_EQ(int(p.blocks.size()), 0);
}

// Tone, pulse and pure data blocks in a row share one record. A tone opens it after a data block
// or at the tape's start, but joins the record of a text that comes just before it.
TEST(TzxImage, RunBlocksJoinTheRecordBeforeThem)
{
	struct eCase
	{
		const char* name;
		eTzx tzx;
		std::vector<dword> blocks;
	};
	const eBytes data = {0xFF, 0x00};
	const size_t standard = 3220 + 2 + 2 * 16 + 1; // pilot, syncs, bits, pause
	// Ten tone pulses, two single pulses and 16 for the one data byte make 28. The pure data has a
	// pause of 0, which adds no pulse.
	const size_t tone_to_data = 10 + 2 + 16 * 1 + 0;
	// Takes the builder by value, so each case extends its own copy.
	auto body = [&](eTzx t) { return t.Tone(1000, 10).Pulses({300, 400}).PureData(500, 900, 8, 0, {0xAA}).Standard(data); };
	// The run starts at pulse 3255, and the data block after it at 3255 + 28 = 3283.
	const dword second = dword(standard), last = dword(standard + tone_to_data);
	const eCase cases[] = {
		{"data, tone, pulses, pure data, data", body(eTzx().Standard(data)), {0, second, last}},
		{"a text before the tone marks it instead", body(eTzx().Standard(data).Text("turbo")), {0, second, last}},
		{"a tone at the tape's start opens a record", body(eTzx()), {0, dword(tone_to_data)}},
	};
	for(const eCase& c : cases)
	{
		const eParsed p = Tzx(c.tzx.bytes);
		EXPECT_TRUE(p.ok) << c.name << ": " << p.why;
		EXPECT_EQ(p.blocks, c.blocks) << c.name;
	}
	const eParsed p = Tzx(body(eTzx().Standard(data)).bytes);
	// The byte 0xAA is 10101010, so pairs of 900 and 500 alternate, starting with a one.
	EXPECT_EQ(Runs(p.pulses, standard, standard + 12 + 16), (eRuns{{1000, 10}, {300, 1}, {400, 1}, {900, 2}, {500, 2}, {900, 2},
														  {500, 2}, {900, 2}, {500, 2}, {900, 2}, {500, 2}}));
}

TEST(TzxImage, TurboPureAndDirectBlocksUseTheirOwnFields)
{
	// In the direct recordings the sample where the level changes still counts to the pulse it
	// ends: 0x38 is 00111000, giving 3, 3 and 2 samples, or 300, 300 and 200 T-states. By the same
	// count the two samples 01 give 200 and then an empty pulse. Of the turbo byte 0xE0 only the
	// top three bits play, all ones, so six pulses of 900; its 2 ms pause is 7000. Data with no
	// bits used makes no pulses, and so gets no closing pulse either.
	ExpectRuns({
		{"turbo, 3 bits of the last byte", eTzx().Block(0x11, {{1000, 2}, {300, 2}, {400, 2}, {500, 2}, {900, 2}, {5, 2}, {3, 1}, {2, 2}, {1, 3}}, {0xE0}),
			{{1000, 5}, {300, 1}, {400, 1}, {900, 6}, {7000, 1}, {CLOSING, 1}}},
		{"turbo without pilot pulses keeps the syncs",
			eTzx().Block(0x11, {{1000, 2}, {300, 2}, {400, 2}, {500, 2}, {900, 2}, {0, 2}, {8, 1}, {0, 2}, {1, 3}}, {0x00}),
			{{300, 1}, {400, 1}, {500, 16}, {CLOSING, 1}}},
		{"pure data, 0 bits used", eTzx().PureData(500, 900, 0, 0, {0xFF}), {}},
		{"pure data, 12 bits used act as 8", eTzx().PureData(500, 900, 12, 0, {0x0F}), {{500, 8}, {900, 8}, {CLOSING, 1}}},
		{"direct recording", eTzx().Block(0x15, {{100, 2}, {0, 2}, {8, 1}, {1, 3}}, {0x38}),
			{{300, 2}, {200, 1}, {CLOSING, 1}}},
		{"direct recording with a pause", eTzx().Block(0x15, {{100, 2}, {5, 2}, {8, 1}, {1, 3}}, {0x00}),
			{{800, 1}, {17500, 1}, {CLOSING, 1}}},
		{"direct recording ending on a change", eTzx().Block(0x15, {{100, 2}, {0, 2}, {2, 1}, {1, 3}}, {0x40}),
			{{200, 1}, {0, 1}, {CLOSING, 1}}},
		{"pause", eTzx().Pause(20), {{70000, 1}, {CLOSING, 1}}},
		{"stop", eTzx().Pause(0), {{3500, 1}, {STOP, 1}}},
	});
}

TEST(TzxImage, LoopsRepeatPulsesButNotRecords)
{
	const eParsed p = Tzx(eTzx().Standard({0xFF}, 0).LoopStart(3).Tone(1000, 10).Text("x").LoopEnd().bytes);
	ASSERT_TRUE(p.ok) << p.why;
	const size_t standard = 3220 + 2 + 16;
	// The ten pulses play three times, but the text inside the loop is listed once, so the records
	// stay at three.
	EXPECT_EQ(Runs(p.pulses, standard), (eRuns{{1000, 30}, {CLOSING, 1}}));
	EXPECT_EQ(int(p.blocks.size()), 3);

	// A loop end without a start, and a second start replacing the first.
	const eParsed q = Tzx(eTzx().LoopEnd().LoopStart(5).Tone(700, 1).LoopStart(2).Tone(800, 1).LoopEnd().bytes);
	ASSERT_TRUE(q.ok) << q.why;
	// The stray loop end is ignored. The count of 5 is lost when the second start takes over, so
	// 700 plays once and 800 twice.
	EXPECT_EQ(Runs(q.pulses), (eRuns{{700, 1}, {800, 2}, {CLOSING, 1}}));
}

// The closing pulse follows a last pulse of 855 T-states, but not a pause of a second, a stop
// marker or a tape without pulses.
TEST(TzxImage, ClosingPulseOnlyAfterAShortLastPulse)
{
	EXPECT_EQ(Runs(Tzx(eTzx().Tone(855, 1).bytes).pulses), (eRuns{{855, 1}, {CLOSING, 1}}));
	EXPECT_EQ(Runs(Tzx(eTzx().Tone(855, 1).Pause(1000).bytes).pulses), (eRuns{{855, 1}, {SECOND, 1}}));
	EXPECT_EQ(Runs(Tzx(eTzx().Tone(855, 1).Pause(0).bytes).pulses), (eRuns{{855, 1}, {3500, 1}, {STOP, 1}}));
	const eParsed empty = Tzx(eTzx().Text("no pulses").bytes);
	EXPECT_TRUE(empty.ok);
	EXPECT_EQ(empty.pulses.size(), 0u);
	EXPECT_EQ(int(empty.blocks.size()), 1);
}

// Each block stands between the file header and a data block. A wrong length would make the parser
// miss the data block's start, which the full pilot at pulse 0 would show.
TEST(TzxImage, InformationBlocksAreSkippedByTheirLength)
{
	struct eCase
	{
		const char* name;
		eTzx info;
		int records;
	};
	// Built without the file header, since each is appended to an image that has one. The last
	// number tells whether the block opens a record of its own.
	const eCase cases[] = {
		{"group start", eTzx(false).Block(0x21, {{3, 1}}, {'a', 'b', 'c'}), 1},
		{"group end", eTzx(false).Block(0x22), 0},
		{"jump", eTzx(false).Block(0x23, {{2, 2}}), 1},
		{"call sequence", eTzx(false).Block(0x26, {{2, 2}, {1, 2}, {2, 2}}), 1},
		{"return", eTzx(false).Block(0x27), 1},
		{"select", eTzx(false).Block(0x28, {{3, 2}}, {1, 2, 3}), 1},
		{"stop if 48K", eTzx(false).Block(0x2A, {{0, 4}}), 1},
		{"message", eTzx(false).Block(0x31, {{5, 1}, {2, 1}}, {'h', 'i'}), 1},
		{"archive info", eTzx(false).Block(0x32, {{4, 2}}, {1, 0, 1, 'x'}), 1},
		{"hardware, 2 entries", eTzx(false).Block(0x33, {{2, 1}}, {0, 0, 0, 0, 1, 0}), 1},
		{"hardware, no entries", eTzx(false).Block(0x33, {{0, 1}}), 0},
		{"emulation info", eTzx(false).Block(0x34, {{0, 8}}), 1},
		{"custom info", eTzx(false).Block(0x35, {{0x41, 8}, {0x41, 8}, {2, 4}}, {7, 7}), 1},
		{"snapshot", eTzx(false).Block(0x40, {{0, 1}, {3, 3}}, {1, 2, 3}), 1},
		{"glue", eTzx(false).Block(0x5A, {}, {'X', 'T', 'a', 'p', 'e', '!', 0x1A, 1, 20}), 0},
	};
	for(const eCase& c : cases)
	{
		eTzx tzx;
		Append(tzx.bytes, c.info.bytes);
		tzx.Standard({0xFF}, 0);
		const eParsed p = Tzx(tzx.bytes);
		EXPECT_TRUE(p.ok) << c.name << ": " << p.why;
		EXPECT_EQ(int(p.blocks.size()), c.records + 1) << c.name;
		EXPECT_EQ(Runs(p.pulses, 0, 3220), (eRuns{{PILOT, 3220}})) << c.name;
	}
}

TEST(TzxImage, RecordsAreNamedByTheirOwnFields)
{
	struct eCase
	{
		const char* name;
		eTzx tzx; // one record, last in the file: a read past its fields is one past the file
		const char* record;
	};
	// The title is the text with ID 0, found here behind another text. The data name leaves out
	// the flag and the checksum, so 4 bytes count as 2.
	const eCase cases[] = {
		{"archive info with a title", eTzx().Block(0x32, {{7, 2}}, {2, 1, 1, 'a', 0, 1, 'x'}), "x"},
		{"archive info without a title", eTzx().Block(0x32, {{4, 2}}, {1, 1, 1, 'a'}), "information"},
		// Not even its count: nothing but the length may be read (the sanitizers watch).
		{"archive info of no fields", eTzx().Block(0x32, {{0, 2}}), "information"},
		{"group start", eTzx().Block(0x21, {{3, 1}}, {'a', 'b', 'c'}), "abc"},
		{"data", eTzx().Standard({0xFF, 1, 2, 0}), "data, 2 bytes"},
	};
	for(const eCase& c : cases)
	{
		xTape::eTapeImage image;
		ASSERT_TRUE(xTape::ParseTzx(image, c.tzx.bytes.data(), c.tzx.bytes.size(), nullptr)) << c.name;
		ASSERT_EQ(image.RecordCount(), 1) << c.name;
		EXPECT_EQ(image.RecordName(0), c.record) << c.name;
	}
}

// Each tail follows a good data block, so the parse has already made pulses when it meets the
// fault.
TEST(TzxImage, BrokenFilesAreRefusedWithAReason)
{
	struct eCase
	{
		const char* name;
		eBytes tail;
		const char* reason;
	};
	// The length field still says 3 with two data bytes left.
	eBytes cut = eTzx(false).Standard({1, 2, 3}).bytes;
	cut.pop_back();
	const eCase cases[] = {
		{"unknown block 0x16", eTzx(false).Block(0x16, {{0, 4}}).Standard({0xFF}).bytes, "unknown block 0x16"},
		{"an extension block cut short", {0x29, 0x10, 0, 0, 0, 1}, "past the end"},
		{"data cut short", cut, "past the end"},
		{"fields cut short", {0x11, 0x78, 0x08}, "past the end"},
		{"length field cut short", {0x32, 0x05}, "past the end"},
	};
	for(const eCase& c : cases)
	{
		eTzx tzx;
		tzx.Standard({0xFF}, 0);
		Append(tzx.bytes, c.tail);
		ExpectRefused(xTape::ParseTzx, c.name, tzx.bytes, c.reason);
	}
}

TEST(TzxImage, UnknownExtensionBlocksAreSteppedOver)
{
	// From 0x28 on every block carries its length; an unknown one is passed by it.
	eTzx tzx;
	// The two unknown blocks have bodies of 3 and 0 bytes. The tone must follow the data block's
	// 3238 pulses directly, so they add none.
	tzx.Standard({0xFF}, 0).Block(0x4B, {{3, 4}}, {1, 2, 3}).Block(0x2F, {{0, 4}}).Tone(1000, 2);
	xTape::eTapeImage image;
	ASSERT_TRUE(xTape::ParseTzx(image, tzx.bytes.data(), tzx.bytes.size(), nullptr));
	EXPECT_NE(image.skipped.find("2 blocks"), std::string::npos) << image.skipped;
	EXPECT_NE(image.skipped.find("0x4B"), std::string::npos) << image.skipped;
	const eParsed p = Tzx(tzx.bytes);
	EXPECT_EQ(Runs(p.pulses, 3220 + 2 + 16), (eRuns{{1000, 2}, {CLOSING, 1}}));
}

// Such a tape still opens, but its playing is cut off at a limit on time or on pulses, and
// cut_short reports it. The offset 0xFFFF is -1, a jump to the block before.
TEST(TzxImage, EndlessTapesEndCleanly)
{
	struct eCase
	{
		const char* name;
		eTzx tzx;
	};
	const eCase cases[] = {
		// 65535 times 65535 pulses of 65535 T-states: over 80 years of signal.
		{"a loop that plays for years", eTzx().LoopStart(65535).Tone(65535, 65535).LoopEnd()},
		// Jumps back and forth between two blocks that make no pulses.
		{"a jump between silent blocks", eTzx().Block(0x23, {{1, 2}}).Block(0x23, {{0xFFFF, 2}})},
		// Empty pulses behind a jump back: time never moves on.
		{"a jump back over empty pulses", eTzx().Pulses({0, 0, 0, 0}).Block(0x23, {{0xFFFF, 2}})},
	};
	for(const eCase& c : cases)
	{
		const eParsed p = Tzx(c.tzx.bytes);
		ASSERT_TRUE(p.ok) << c.name << ": " << p.why;
		EXPECT_TRUE(p.cut_short) << c.name;
		// Summed in 64 bits, as the total may not fit the 32 bits of a pulse.
		std::uint64_t tacts = 0;
		for(dword pulse : p.pulses)
			tacts += pulse;
		// The pulse that crosses the limit may still be played whole, and a tone's 16-bit length
		// is at most 65535.
		EXPECT_LE(tacts, xTape::ePulseSource::MAX_TACTS + 65535) << c.name;
		EXPECT_LE(p.pulses.size(), xTape::ePulseSource::MAX_PULSES) << c.name;
	}
}

TEST(CswImage, RunLengthsInSamplesOfTheRate)
{
	// A sample is 3500000 / 44100 T-states, cut to 79. The 10 gives 790; the 0 announces a 32-bit
	// count, E8 03 00 00 or 1000 samples, giving 79000.
	const eParsed p = Csw(Csw(44100, true, {10, 0, 0xE8, 0x03, 0, 0, 1}));
	ASSERT_TRUE(p.ok) << p.why;
	EXPECT_EQ(p.pulses, (std::vector<dword>{790, 79000, 79, CLOSING}));
	EXPECT_EQ(p.blocks, (std::vector<dword>{0}));

	// A recording that starts low drops the level at once.
	EXPECT_EQ(Csw(Csw(22050, false, {3})).pulses, (std::vector<dword>{1, 3 * 158, CLOSING}));
	// A long run whose count is cut off is dropped.
	EXPECT_EQ(Csw(Csw(44100, true, {10, 0, 1, 2})).pulses, (std::vector<dword>{790, CLOSING}));
	// A count too long for a pulse is held just short of the stop marker.
	EXPECT_EQ(Csw(Csw(44100, true, {0, 0xFF, 0xFF, 0xFF, 0xFF})).pulses, (std::vector<dword>{STOP - 1, CLOSING}));
}

TEST(CswImage, UnknownCompressionOrRateFails)
{
	struct eCase
	{
		const char* name;
		eBytes image;
	};
	// A rate of 0 would give a sample no length, and 31 bytes are one short of the header.
	const eCase cases[] = {
		{"compression 2", Csw(44100, true, {10}, 2)},
		{"rate 0", Csw(0, true, {10})},
		{"header cut short", eBytes(31, 0)},
	};
	for(const eCase& c : cases)
	{
		const eParsed p = Csw(c.image);
		EXPECT_FALSE(p.ok) << c.name;
		EXPECT_FALSE(p.why.empty()) << c.name;
		EXPECT_EQ(p.pulses.size(), 0u) << c.name;
		EXPECT_TRUE(p.blocks.empty()) << c.name;
	}
}
