// The recorder in the machine: the EAR bit of port FE, playing from block records,
// stopping, stop markers, rewinding, reset, opening, and the tape's sound.

#include <gtest/gtest.h>

#include <climits>

#include <malloc.h>

#include <algorithm>
#include <functional>
#include <vector>

#include "base/Report.h"
#include "machine/Vazeze.h"
#include "sound/Beeper.h"
#include "tape/FastTapeEmul.h"
#include "tape/LoopSkipper.h"
#include "tape/Tape.h"
#include "tests/sound/Signal.h"
#include "tests/tape/ImageBuilder.h"
#include "z80/Z80.h"

using namespace xTest;

namespace
{
class TapePlayer : public testing::Test
{
protected:
	// Bit 6 of a read of port FE at `tact` of the current frame (0 or 0x40).
	byte Ear(int tact) { return machine.Devices().In(0xFEFE, tact) & 0x40; }
	void Open(const eTzx& tzx) { ASSERT_TRUE(tape->Open("tzx", tzx.bytes.data(), tzx.bytes.size())); }
	size_t Pos() const { return size_t(tape->PlayPos() - tape->Stream().Data()); }
	// Frames pass without the processor reading any port.
	void IdleFrames(int n)
	{
		machine.CPU()->iff1 = 0;
		machine.CPU()->halted = 1;
		for(int i = 0; i < n; ++i)
			machine.Update();
	}

	eVazeze machine;
	eTape* tape = machine.Device<eTape>(DEVICE_TAPE);
};

// Four blocks, each a text record followed by four pulses of its own length.
eTzx FourBlocks()
{
	eTzx tzx;
	for(dword length : {1000, 1100, 1200, 1300})
		tzx.Text("b").Tone(length, 4);
	return tzx;
}
} // namespace

TEST_F(TapePlayer, StoppedOrEmptyTapeReadsHigh)
{
	EXPECT_FALSE(tape->Inserted());
	EXPECT_EQ(Ear(100), 0x40);
	Open(FourBlocks());
	EXPECT_TRUE(tape->Inserted());
	EXPECT_FALSE(tape->Started());
	EXPECT_EQ(Ear(200), 0x40);
	// The keyboard answers the other bits; the tape touches bit 6 only.
	EXPECT_EQ(machine.Devices().In(0xFEFE, 300) & 0xBF, 0xBF);
}

TEST_F(TapePlayer, PulsesAlternateTheLevelFromLow)
{
	Open(eTzx().Pulses({1000, 2000, 3000}));
	tape->Start();
	EXPECT_TRUE(tape->Started());
	struct eRead
	{
		int tact;
		byte ear;
	};
	// Edges at 0 (the first read), 1000, 3000 and 6000.
	const eRead reads[] = {{0, 0x40}, {1, 0}, {1000, 0}, {1001, 0x40}, {3000, 0x40}, {3001, 0}, {6000, 0}, {6001, 0x40}};
	for(const eRead& r : reads)
		EXPECT_EQ(Ear(r.tact), r.ear) << "at " << r.tact;
}

// A read finds an edge due by the edge's tact in the frame, which must follow the frames:
// after a frame in which nothing read the tape, its edges are counted from the new frame.
TEST_F(TapePlayer, EdgesAreDueByTheirTactInTheFrameOfTheRead)
{
	constexpr int FRAME = eVazeze::FRAME_TACTS;
	Open(eTzx().Pulses({40000, 40000, 1000})); // edges at 0, 40000 and 80000
	tape->Start();
	ASSERT_EQ(Ear(1), 0);
	EXPECT_EQ(tape->NextEdgeTact(), 40000);
	IdleFrames(1);
	EXPECT_EQ(tape->NextEdgeTact(), 40000 - FRAME);
	EXPECT_EQ(Ear(80000 - FRAME), 0x40) << "the edge of the frame before, not the one at the read's tact";
	EXPECT_EQ(tape->NextEdgeTact(), 80000 - FRAME);
	EXPECT_EQ(Ear(80001 - FRAME), 0) << "a read after the edge's tact sees it";
	EXPECT_EQ(tape->NextEdgeTact(), 81000 - FRAME);
	tape->Stop();
	EXPECT_EQ(tape->NextEdgeTact(), INT_MAX);
}

TEST_F(TapePlayer, ALateReadTakesEveryEdgeDue)
{
	Open(eTzx().Pulses({1000, 2000, 3000, 4000}));
	tape->Start();
	EXPECT_EQ(Ear(5000), 0); // edges at 0, 1000, 3000: low, high, low
	EXPECT_EQ(tape->NextEdge(), 6000u);
	EXPECT_EQ(Pos(), 3u);
}

TEST_F(TapePlayer, StartReplaysTheBlockItStoppedIn)
{
	Open(FourBlocks());
	tape->Start();
	Ear(1);
	Ear(4000 + 4400 + 4800 + 1300 + 10); // inside the fourth block
	ASSERT_EQ(Pos(), 14u);
	tape->Stop();
	EXPECT_FALSE(tape->Started());
	EXPECT_EQ(tape->CurrentBlock(), 3);
	EXPECT_EQ(Ear(100000), 0x40);
	tape->Start();
	// Playing starts over at the first pulse of block 3, its tone of 1300 T-states.
	EXPECT_EQ(Pos(), 0u);
	EXPECT_EQ(tape->Stream().PulseAt(0), 1300u);
}

TEST_F(TapePlayer, TheEndStopsAndRewindsTheTape)
{
	Open(FourBlocks());
	tape->Start();
	machine.CPU()->step_hook = FastTapeEmul;
	Ear(1);
	Ear(4000 + 4400 + 4800 + 1300 + 10);
	tape->Stop();
	tape->Start();
	Ear(10000000);
	EXPECT_FALSE(tape->Started());
	EXPECT_EQ(tape->CurrentBlock(), 0);
	EXPECT_EQ(machine.CPU()->step_hook, nullptr);
	EXPECT_EQ(Ear(10000001), 0x40);
	EXPECT_EQ(tape->NextEdge(), eTape::NEVER);
}

TEST_F(TapePlayer, AStopMarkerStopsBeforeTheNextBlock)
{
	Open(eTzx().Text("a").Tone(1000, 2).Pause(0).Text("b").Tone(1200, 2));
	tape->Start();
	Ear(1);
	Ear(100000);
	EXPECT_FALSE(tape->Started());
	EXPECT_EQ(tape->CurrentBlock(), 2);
	tape->Start();
	EXPECT_EQ(Pos(), 0u);
	EXPECT_EQ(tape->Stream().PulseAt(0), 1200u);
	Ear(200000);
	EXPECT_EQ(tape->NextEdge(), 1200u + 1200 + 350000); // block 2's tone, then the closing pulse
}

TEST_F(TapePlayer, PureBlocksAtTheTapesStartArePlayedFromTheirFirstPulse)
{
	// Data blocks written as a tone, sync pulses and pure data from the very start of the
	// tape, with nothing before them; the second case has a block with a record of its own
	// (a stop for 48K machines, not taken on this one) behind them, as converted tapes have.
	const auto pure_block = [](eTzx& tzx, dword pilot, byte value) {
		tzx.Tone(pilot, 20).Pulses({667, 735}).PureData(855, 1710, 8, 1, {value, byte(~value)});
	};
	eTzx alone, before_a_stop;
	pure_block(alone, 2168, 0x0F);
	for(byte value : {0x00, 0xFF, 0x55})
		pure_block(before_a_stop, 2168 + value, value);
	before_a_stop.Block(0x2A, {{0, 4}});
	pure_block(before_a_stop, 2000, 0xAA);
	struct eCase
	{
		const char* name;
		const eTzx& tzx;
		int blocks;
	};
	const eCase cases[] = {
		{"one pure block", alone, 1},
		{"three pure blocks and a stop for 48K", before_a_stop, 3}, // the first three share a record
	};
	for(const eCase& c : cases)
	{
		Open(c.tzx);
		EXPECT_EQ(tape->BlockCount(), c.blocks) << c.name;
		tape->Start();
		// The whole tape is ready at once: every pulse of it, from the first tone on.
		std::vector<dword> ready;
		for(const byte* p = tape->PlayPos(); p < tape->PlayEnd(); ++p)
			ready.push_back(tape->Stream().Length(*p));
		EXPECT_EQ(ready, Expand(xTape::ParseTzx, c.tzx.bytes).pulses) << c.name;
		Ear(1);
		EXPECT_EQ(tape->NextEdge(), 2168u) << c.name;
		tape->Stop();
	}
}

TEST_F(TapePlayer, MachineResetStopsAndRewinds)
{
	Open(FourBlocks());
	tape->Start();
	Ear(1);
	Ear(9000);
	machine.CPU()->step_hook = FastTapeEmul;
	machine.Reset();
	EXPECT_FALSE(tape->Started());
	EXPECT_EQ(tape->CurrentBlock(), 0);
	EXPECT_EQ(machine.CPU()->step_hook, nullptr);
}

TEST_F(TapePlayer, TheMachineLoadsFastWhileTheTapePlaysWithFastLoadingOn)
{
	struct eCase
	{
		const char* name;
		bool fast;
		std::function<void()> stop;
	};
	const eCase cases[] = {
		{"stopped", true, [this] { tape->Stop(); }},
		{"at the end", true, [this] { Ear(10000000); }},
		{"by a reset", true, [this] { machine.Reset(); }},
		{"by a block chosen", true, [this] { tape->Select(2); }},
		{"slow, stopped", false, [this] { tape->Stop(); }},
	};
	for(const eCase& c : cases)
	{
		Open(FourBlocks());
		machine.FastTape(c.fast);
		tape->Start();
		Ear(1);
		EXPECT_EQ(machine.CPU()->step_hook, c.fast ? FastTapeEmul : SkipLoopsHook) << c.name;
		EXPECT_EQ(machine.FastLoading(), c.fast) << c.name;
		c.stop();
		EXPECT_FALSE(tape->Started()) << c.name;
		EXPECT_EQ(machine.CPU()->step_hook, nullptr) << c.name;
	}
}

TEST_F(TapePlayer, ATapeNoProgramReadsPlaysOnWithTimeAndStopsWhereARecorderWould)
{
	struct eCase
	{
		const char* name;
		eTzx tzx;
		bool mode48;
		int block; // the block current afterwards
	};
	const eCase cases[] = {
		{"the end", FourBlocks(), false, 0},
		{"a stop-the-tape pause", eTzx().Text("a").Tone(1000, 2).Pause(0).Text("b").Tone(1200, 2), false, 2},
		{"a 48K stop, 48K", eTzx().Text("a").Tone(1000, 1).Block(0x2A, {{0, 4}}).Text("b").Tone(1200, 1), true, 2},
		{"a 48K stop, 128K: on to the end", eTzx().Text("a").Tone(1000, 1).Block(0x2A, {{0, 4}}).Text("b").Tone(1200, 1), false, 0},
	};
	for(const eCase& c : cases)
	{
		machine.Mode48k(c.mode48);
		Open(c.tzx);
		machine.FastTape(true);
		tape->Start();
		IdleFrames(10); // past the closing pulse of a tape's last block
		EXPECT_FALSE(tape->Started()) << c.name;
		EXPECT_EQ(tape->CurrentBlock(), c.block) << c.name;
		// Fast loading, which keeps the sound off, ends with the tape.
		EXPECT_EQ(machine.CPU()->step_hook, nullptr) << c.name;
	}
}

TEST_F(TapePlayer, FastLoadingLastsWhileAProgramReadsTheTape)
{
	Open(eTzx().Tone(1000, 2000)); // half a minute of edges
	machine.FastTape(true);
	tape->Start();
	// A frame in which the processor reads the port now and then, or none at all.
	auto frame = [&](bool read) {
		for(int tact = 0; read && tact < eVazeze::FRAME_TACTS; tact += 500)
			Ear(tact);
		IdleFrames(1);
	};
	frame(true);
	EXPECT_TRUE(machine.FastLoading());
	frame(false); // the edges of the frame's end may still be due only after it
	frame(false);
	EXPECT_FALSE(machine.FastLoading()) << "nothing reads the tape: back to real speed";
	EXPECT_TRUE(tape->Started()) << "the tape plays on";
	frame(true);
	EXPECT_TRUE(machine.FastLoading()) << "read again";
	tape->Stop();
	EXPECT_FALSE(machine.FastLoading());
	machine.FastTape(false);
	tape->Start();
	frame(true);
	EXPECT_FALSE(machine.FastLoading()) << "fast loading off";
}

TEST_F(TapePlayer, TheProgressIsTheTimePlayedAndMovesWithinABlock)
{
	// A short block, then one of four seconds that holds a few bytes of the file.
	Open(eTzx().Text("a").Tone(1000, 700).Text("b").Tone(2000, 7000));
	const std::uint64_t total = 700 * 1000 + 7000 * 2000 + 350000; // and the closing pulse
	tape->Select(1);
	EXPECT_EQ(tape->Status().permille, int(700000 * 1000 / total)) << "stopped: where the block starts";
	tape->Rewind();
	EXPECT_EQ(tape->Status().permille, 0);
	tape->Start();
	int last = -1;
	for(int second = 0; tape->Started(); ++second)
	{
		Ear(0); // the loader reads the tape
		const eTapeStatus status = tape->Status();
		const std::uint64_t now = machine.T();
		EXPECT_GT(status.permille, last) << "second " << second;
		EXPECT_NEAR(status.permille, double(std::min(now, total)) * 1000 / double(total), 1.0) << "second " << second;
		last = status.permille;
		IdleFrames(49);
	}
	EXPECT_GT(last, 900);
}

TEST(TapeMotion, TheOwnerHearsOfEveryStartAndStop)
{
	eTape tape;
	std::vector<bool> heard;
	tape.OnMotion([&](bool playing) { heard.push_back(playing); });
	tape.Start(); // nothing inserted: it does not start
	EXPECT_TRUE(heard.empty());
	const eBytes tzx = FourBlocks().bytes;
	ASSERT_TRUE(tape.Open("tzx", tzx.data(), tzx.size()));
	tape.Start();
	EXPECT_EQ(tape.SignalAt(10000000), 0x40); // plays to its end
	tape.Start();
	tape.Stop();
	EXPECT_EQ(heard, (std::vector<bool>{false, true, false, true, false})); // the open stops first
}

TEST_F(TapePlayer, ARefusedImageLeavesThePlayingTapeAsItWas)
{
	eBytes good_tap = TapEntry(RomBlock(0x00, eBytes(17, ' ')));
	Append(good_tap, TapEntry(RomBlock(0xFF, {1, 2, 3})));
	eBytes cut_tap = good_tap;
	cut_tap.pop_back();
	eBytes cut_tzx = eTzx().Standard(RomBlock(0xFF, {1, 2, 3})).bytes;
	cut_tzx.resize(cut_tzx.size() - 2);
	struct eCase
	{
		const char* name;
		const char* type;
		eBytes image;
		const char* reason; // a word the reason holds
	};
	const eCase cases[] = {
		{"unknown type", "wav", good_tap, "wav"},
		{"TAP cut in its last block", "tap", cut_tap, "block"},
		{"TAP with a stray byte", "tap", {5, 0, 1, 2, 3, 4, 5, 9}, "stray"},
		{"TZX cut in a block", "tzx", cut_tzx, "end of the file"},
		{"TZX with an unknown block", "tzx", eTzx().Standard({0xFF, 1}).Block(0x16, {{0, 4}}).bytes, "unknown"},
		{"CSW of another compression", "csw", Csw(44100, true, {10}, 2), "compression"},
	};
	for(const eCase& c : cases)
	{
		Open(FourBlocks());
		tape->Start();
		Ear(1);
		Ear(9000);
		machine.CPU()->step_hook = FastTapeEmul;
		const size_t pos = Pos();
		const std::uint64_t edge = tape->NextEdge();
		eLoadError why;
		EXPECT_FALSE(tape->Open(c.type, c.image.data(), c.image.size(), &why)) << c.name;
		EXPECT_NE(why.text.find(c.reason), std::string::npos) << c.name << ": " << why.text;
		EXPECT_TRUE(tape->Started()) << c.name;
		EXPECT_EQ(Pos(), pos) << c.name;
		EXPECT_EQ(tape->NextEdge(), edge) << c.name;
		EXPECT_EQ(machine.CPU()->step_hook, FastTapeEmul) << c.name;
		EXPECT_EQ(tape->BlockCount(), 4) << c.name;
	}

	// Without a place for the reason it goes to standard error, in one line.
	testing::internal::CaptureStderr();
	EXPECT_FALSE(tape->Open("tap", cut_tap.data(), cut_tap.size()));
	const std::string why = testing::internal::GetCapturedStderr();
	EXPECT_NE(why.find("tap"), std::string::npos) << why;
	EXPECT_EQ(std::count(why.begin(), why.end(), '\n'), 1) << why;

	// A good image replaces the tape, stopped at block 0, and ends fast loading.
	ASSERT_TRUE(tape->Open("tap", good_tap.data(), good_tap.size()));
	EXPECT_FALSE(tape->Started());
	EXPECT_EQ(tape->CurrentBlock(), 0);
	EXPECT_EQ(machine.CPU()->step_hook, nullptr);
	EXPECT_EQ(tape->BlockCount(), 2);
}

TEST_F(TapePlayer, EdgesOfThisFrameSoundAtTheRead)
{
	Open(eTzx().Tone(1000, 400));
	tape->Start();
	IdleFrames(2); // edges of these frames are taken late and make no sound
	ASSERT_EQ(machine.T(), 2u * eVazeze::FRAME_TACTS);
	Ear(10);
	EXPECT_EQ(tape->NextEdge(), 144000u);
	EXPECT_EQ(tape->MixLeft(), 0);
	// The edge at 144000 sounds at the read, with the level that held before it.
	const int before = Ear(700) ? -eTape::SOUND_LEVEL : eTape::SOUND_LEVEL;
	EXPECT_EQ(tape->MixLeft(), before);
	EXPECT_EQ(tape->MixRight(), before);
	Ear(1700);
	EXPECT_EQ(tape->MixLeft(), -before);
	tape->Stop();
	EXPECT_EQ(tape->MixLeft(), 0);
}

namespace
{
// Bytes of the heap in use (small blocks and mapped large ones), or 0 where the allocator
// does not tell (under a sanitizer).
size_t HeapInUse()
{
	const struct mallinfo2 m = mallinfo2();
	return m.uordblks + m.hblkhd;
}
} // namespace

TEST(TapeSize, ANineMegabyteTapOpensAndPlaysInLittleMoreThanItsFile)
{
	// 700 data blocks of 13000 bytes: about 9.1 MB, some 150 million pulses.
	eBytes tap;
	for(dword b = 0; b < 700; ++b)
	{
		eBytes data(13000, byte(b));
		data[0] = 0x80; // a 1 bit first: the data starts with the long pulses
		Append(tap, TapEntry(RomBlock(0xFF, data)));
	}
	const size_t before = HeapInUse();
	eTape tape(nullptr);
	ASSERT_TRUE(tape.Open("tap", tap.data(), tap.size()));
	EXPECT_EQ(tape.BlockCount(), 700);
	const size_t opened = HeapInUse();
	// Playing the last block: its pilot, syncs and first bit, at their times.
	tape.Select(699);
	tape.Start();
	std::uint64_t at = 0;
	for(dword pulse : {2168u, 2168u})
	{
		tape.SignalAt(int(at + 1));
		at += pulse;
		EXPECT_EQ(tape.NextEdge(), at);
	}
	tape.SignalAt(int(3220 * 2168 + 1));
	EXPECT_EQ(tape.NextEdge(), 3220u * 2168 + 667);
	tape.SignalAt(int(3220 * 2168 + 667 + 735 + 1));
	EXPECT_EQ(tape.NextEdge(), 3220u * 2168 + 667 + 735 + 1710);
	EXPECT_EQ(tape.CurrentBlock(), 699);
	const size_t playing = HeapInUse();
	if(!before)
		GTEST_SKIP() << "the allocator does not report its use";
	EXPECT_LE(opened - before, 2 * tap.size()) << "opening";
	EXPECT_LE(playing - before, 2 * tap.size()) << "playing";
}

TEST(TapeSound, TheTapeIsCentredAndAsLoudAsTheBeeper)
{
	// A tone of 2000 T-state pulses from the tape, and the beeper toggled at the same times.
	const eBytes tone = eTzx().Tone(2000, 200).bytes;
	eTape tape(nullptr);
	ASSERT_TRUE(tape.Open("tzx", tone.data(), tone.size()));
	eBeeper beeper;
	tape.Start();
	tape.FrameStart();
	beeper.FrameStart();
	for(int tact = 1; tact < 300000; tact += 100)
	{
		tape.SignalAt(tact);
		beeper.PortWrite(0xFE, (tact / 2000) % 2 ? 0x10 : 0x00, tact);
	}
	tape.FrameEnd(300000);
	beeper.FrameEnd(300000);
	std::vector<int> from_tape, from_beeper;
	xTest::TakeLeft(tape, &from_tape);
	xTest::TakeLeft(beeper, &from_beeper);
	ASSERT_GT(from_tape.size(), 3000u);
	auto range = [](const std::vector<int>& x) {
		const auto [lo, hi] = std::minmax_element(x.begin() + 100, x.end() - 100);
		return std::pair<int, int>(*lo, *hi);
	};
	const auto [tape_lo, tape_hi] = range(from_tape);
	const auto [beeper_lo, beeper_hi] = range(from_beeper);
	EXPECT_NEAR(tape_hi + tape_lo, 0, (tape_hi - tape_lo) / 20) << "centred on 0";
	EXPECT_NEAR(tape_hi - tape_lo, beeper_hi - beeper_lo, (beeper_hi - beeper_lo) / 10) << "as loud";
	// Stopped, it falls silent.
	tape.Stop();
	tape.FrameStart();
	tape.FrameEnd(70000);
	std::vector<int> stopped;
	xTest::TakeLeft(tape, &stopped);
	EXPECT_EQ(stopped.back(), 0);
}

TEST(TapeStream, TheWholeNextBlockIsReadyForFastLoading)
{
	// Blocks of 17, 65535 and 17 bytes; fast loading decodes a block from the playing
	// position, so the pulses of the whole block must be ready when it starts.
	eBytes tap;
	for(size_t size : {17, 65533, 17, 17})
		Append(tap, TapEntry(RomBlock(0xFF, Noise(size, dword(size)))));
	eTape tape(nullptr);
	ASSERT_TRUE(tape.Open("tap", tap.data(), tap.size()));
	tape.Start();
	const size_t big = 3220 + 2 + 65535 * 16 + 1;
	for(int block = 0; block < 3; ++block)
	{
		// Into the block's pilot.
		for(int tact = 0; tape.CurrentBlock() == block - 1 || (block == 0 && tact == 0); tact += 100000)
			tape.SignalAt(tact);
		ASSERT_EQ(tape.CurrentBlock(), block);
		const size_t ready = size_t(tape.PlayEnd() - tape.PlayPos());
		const size_t rest_of_block = block == 1 ? big - 1 : 3220 + 2 + 19 * 16;
		EXPECT_GE(ready, rest_of_block) << "block " << block;
		EXPECT_LE(ready, eTape::LOOKAHEAD + big) << "block " << block;
	}
}

TEST(TapeBounds, ATapeThatWouldPlayWithoutEndStopsAndSaysSo)
{
	// Empty pulses behind a jump back: time would stand still while the recorder took them.
	const eBytes endless = eTzx().Tone(1000, 2).Pulses({0, 0, 0, 0}).Block(0x23, {{0xFFFF, 2}}).bytes;
	eTape tape(nullptr);
	ASSERT_TRUE(tape.Open("tzx", endless.data(), endless.size()));
	tape.Start();
	const unsigned serial = LastReport().serial;
	testing::internal::CaptureStderr();
	tape.SignalAt(5000);
	const std::string said = testing::internal::GetCapturedStderr();
	EXPECT_FALSE(tape.Started());
	EXPECT_EQ(tape.CurrentBlock(), 0);
	EXPECT_NE(LastReport().serial, serial);
	EXPECT_TRUE(LastReport().error);
	EXPECT_NE(said.find("without end"), std::string::npos) << said;
}
