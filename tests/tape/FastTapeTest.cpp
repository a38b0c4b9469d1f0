// Fast loading: the loop skipper on each loop it knows, against the code running the loop
// itself, and the trap in the ROM's LD-BYTES, against the ROM reading the block itself,
// including the blocks it must leave to the ROM (another flag, VERIFY, BREAK), a bad
// checksum and the wait for a moment that keeps the tape's timing against the frame.

#include <gtest/gtest.h>

#include <ostream>
#include <vector>

#include "machine/KeyboardMatrix.h"

#include "board/Memory.h"
#include "machine/Vazeze.h"
#include "tape/FastTapeEmul.h"
#include "tape/Tape.h"
#include "tests/support/RomRoot.h"
#include "tests/tape/ImageBuilder.h"
#include "z80/Z80.h"

using namespace xTest;

namespace
{
constexpr word CODE = 0x8000;

class FastTape : public testing::Test
{
protected:
	FastTape() { machine.Memory()->SetPage(0, ROM_48); }

	void Code(const std::vector<byte>& bytes, word at = CODE)
	{
		for(size_t i = 0; i < bytes.size(); ++i)
			machine.Memory()->WriteByte(word(at + i), bytes[i]);
		cpu->pc = at;
	}
	void Play(const eBytes& image, const char* type)
	{
		ASSERT_TRUE(tape->Open(type, image.data(), image.size()));
		tape->Start();
		cpu->step_hook = FastTapeEmul;
	}
	// A tape whose level is high from 1001 with its next edge at 4000.
	void HighUntil4000()
	{
		Play(eTzx().Pulses({1000, 3000, 5000}).bytes, "tzx");
		tape->SignalAt(1);
		tape->SignalAt(1001);
		ASSERT_EQ(tape->NextEdge(), 4000u);
		cpu->t = 2000;
	}
	size_t Pos() const { return size_t(tape->PlayPos() - tape->Stream().Data()); }
	// LD-BYTES at its trap point, asked to LOAD (carry of F') a block with `flag` (A').
	void AtTrap(byte flag, bool load = true)
	{
		cpu->pc = 0x056B;
		cpu->alt_af = word(flag << 8 | (load ? 0x01 : 0x00));
		cpu->af = 0x0040; // A 0, zero flag set by CP A
		cpu->ix = CODE;
		cpu->de = 2;
		cpu->hl = 0x1234;
		cpu->bc = 0x5555;
		cpu->t = 5000;
	}
	byte Peek(word at) const { return machine.Memory()->ReadByte(at); }
	// A frame of one T-state: every skip of the trap is a whole number of frames, so it takes
	// the block at once (the frame's timing has a test of its own).
	void AnyPhase() { cpu->frame_length = 1; }
	bool RomPresent() const { return Peek(0x05DF) == 0x7C && Peek(0x05E0) == 0xFE && Peek(0x05E1) == 0x01; }

	// Before the machine, which reads its ROMs from the working folder this sets up.
	eRomRoot root{eRomSet::Shared};
	eVazeze machine;
	xZ80::eZ80* cpu = machine.CPU();
	eTape* tape = machine.Device<eTape>(DEVICE_TAPE);
};

eBytes Tap(std::initializer_list<eBytes> blocks)
{
	eBytes tap;
	for(const eBytes& b : blocks)
		Append(tap, TapEntry(b));
	return tap;
}
} // namespace

TEST_F(FastTape, DelayLoopsFinishAtOnce)
{
	struct eCase
	{
		const char* name;
		std::vector<byte> code;
		byte a, b;
		int t;	// afterwards, from 1000
		byte a_after, b_after;
	};
	const eCase cases[] = {
		{"DJNZ to itself", {0x10, 0xFE}, 0, 10, 1117, 0, 1},
		{"DJNZ from 0 counts 256", {0x10, 0xFE}, 0, 0, 1000 + 255 * 13, 0, 1},
		{"DEC A; JR NZ; AND A", {0x3D, 0x20, 0xFD, 0xA7}, 5, 0, 1000 + 4 * 16, 1, 0},
		{"DEC A; JP NZ to itself", {0x3D, 0xC2, 0x00, 0x80}, 3, 0, 1000 + 2 * 14, 1, 0},
		{"DEC A; JP NZ elsewhere", {0x3D, 0xC2, 0x00, 0x90}, 3, 0, 1000, 3, 0},
		{"DEC A; JR NZ, then anything", {0x3D, 0x20, 0xFD, 0x00}, 5, 0, 1000 + 4 * 16, 1, 0},
		{"no loop", {0x00, 0x00}, 5, 10, 1000, 5, 10},
	};
	for(const eCase& c : cases)
	{
		Code(c.code);
		cpu->a = c.a;
		cpu->b = c.b;
		cpu->t = 1000;
		FastTapeEmul(cpu);
		EXPECT_EQ(cpu->t, c.t) << c.name;
		EXPECT_EQ(cpu->a, c.a_after) << c.name;
		EXPECT_EQ(cpu->b, c.b_after) << c.name;
		EXPECT_EQ(cpu->pc, CODE) << c.name;
	}
}

TEST_F(FastTape, EdgeLoopsStopWhereTheyWouldSeeTheEdge)
{
	struct eCase
	{
		const char* name;
		std::vector<byte> code;
		int cycle;
		int step;	 // +1 counting up, -1 down
		int read_at; // T-states from an iteration's start to its IN's read
		int fetches; // opcode fetches of an iteration
	};
	const eCase cases[] = {
		{"ROM LD-SAMPLE", {0x04, 0xC8, 0x3E, 0x7F, 0xDB, 0xFE, 0x1F, 0xD0, 0xA9, 0xE6, 0x20, 0x28, 0xF3}, 59, 1, 27, 9},
		{"RRA; NOP", {0x04, 0xC8, 0x3E, 0x00, 0xDB, 0xFE, 0x1F, 0x00, 0xA9, 0xE6, 0x20, 0x28, 0xF3}, 58, 1, 27, 9},
		{"RR A", {0x04, 0xC8, 0x3E, 0x7F, 0xDB, 0xFE, 0xCB, 0x1F, 0xA9, 0xE6, 0x20, 0x28, 0xF3}, 58, 1, 27, 9},
		{"bit 6, RET C", {0x04, 0xC8, 0x3E, 0x7F, 0xDB, 0xFE, 0xA9, 0xE6, 0x40, 0xD8, 0x00, 0x28, 0xF3}, 59, 1, 27, 9},
		{"short", {0x04, 0xC8, 0x3E, 0x7F, 0xDB, 0xFE, 0x1F, 0xA9, 0xE6, 0x20, 0x28, 0xF4}, 54, 1, 27, 8},
		{"JR NZ over", {0x04, 0x20, 0x03, 0xC3, 0x00, 0x00, 0xDB, 0xFE, 0x1F, 0xC8, 0xA9, 0xE6, 0x20, 0x28, 0xF1}, 59, 1, 27, 8},
		{"counting down", {0x3E, 0x7F, 0xDB, 0xFE, 0xA9, 0xE6, 0x40, 0x20, 0x04, 0x05, 0x20, 0xF4}, 52, -1, 18, 7},
	};
	for(const eCase& c : cases)
	{
		HighUntil4000();
		Code(c.code);
		cpu->c = 0x62; // the last edge left the level high (bits 5 and 6)
		cpu->b = c.step > 0 ? 0 : 200;
		cpu->r_low = 0;
		FastTapeEmul(cpu);
		// Iterations start at 2000, 2000 + cycle, ...; the first whose IN reads after 4000
		// sees the edge, and is left to the code.
		const int skipped = (2000 - c.read_at) / c.cycle + 1;
		EXPECT_EQ(cpu->t, 2000 + skipped * c.cycle) << c.name;
		EXPECT_EQ(cpu->b, byte(c.step > 0 ? skipped : 200 - skipped)) << c.name;
		EXPECT_EQ(cpu->r_low, byte(skipped * c.fetches)) << c.name;
		EXPECT_EQ(cpu->a, 0) << c.name << ": the AND of the last iteration";
		EXPECT_EQ(cpu->memptr, CODE) << c.name << ": its jump back";
		EXPECT_EQ(tape->NextEdge(), 9000u) << c.name << ": the edge at 4000 is consumed";
	}
}

TEST_F(FastTape, EdgeLoopEdgeCases)
{
	const std::vector<byte> up = {0x04, 0xC8, 0x3E, 0x7F, 0xDB, 0xFE, 0x1F, 0xD0, 0xA9, 0xE6, 0x20, 0x28, 0xF3};
	const std::vector<byte> down = {0x3E, 0x7F, 0xDB, 0xFE, 0xA9, 0xE6, 0x40, 0x20, 0x04, 0x05, 0x20, 0xF4};
	struct eCase
	{
		const char* name;
		const std::vector<byte>& code;
		byte c, b;
		int t_after;
		byte b_after;
	};
	const eCase cases[] = {
		{"the level already differs from C", up, 0x02, 0, 2000, 0},
		{"B at FF", up, 0x22, 0xFF, 2000, 0xFF},
		{"B at 1 counting down", down, 0x40, 1, 2000, 1},
		{"down from 0 counts 256", down, 0x40, 0, 2000 + 39 * 52, byte(256 - 39)},
	};
	for(const eCase& c : cases)
	{
		HighUntil4000();
		Code(c.code);
		cpu->c = c.c;
		cpu->b = c.b;
		FastTapeEmul(cpu);
		EXPECT_EQ(cpu->t, c.t_after) << c.name;
		EXPECT_EQ(cpu->b, c.b_after) << c.name;
	}
	// No edge in time: the loop runs up to B = FF and the code times out by itself.
	Play(eTzx().Pulses({1000, 100000}).bytes, "tzx");
	tape->SignalAt(1);
	tape->SignalAt(1001); // high until 101000
	Code(up);
	cpu->c = 0x22;
	cpu->b = 0;
	cpu->t = 1010;
	FastTapeEmul(cpu);
	EXPECT_EQ(cpu->b, 0xFF);
	EXPECT_EQ(cpu->t, 1010 + 255 * 59);
}

// The edge loops skip many iterations at once up to the tape's next edge: the iteration
// whose IN reads at the edge's own T-state still sees the old level, the one after sees
// the edge. With the edge at, one before and one after an IN, and with the frame's end
// (where no further iteration fits) before the edge, each loop must stop at the iteration
// the code would.
TEST_F(FastTape, EdgeLoopsStopAtTheIterationThatSeesTheEdge)
{
	struct eLoop
	{
		const char* name;
		std::vector<byte> code;
		int cycle, read_at, fetches, step;
		byte a; // as the loop finds it: the sign loop's first port differs from the next
	};
	const eLoop loops[] = {
		{"ROM LD-SAMPLE", {0x04, 0xC8, 0x3E, 0x7F, 0xDB, 0xFE, 0x1F, 0xD0, 0xA9, 0xE6, 0x20, 0x28, 0xF3}, 59, 27, 9, 1, 0},
		{"port from A", {0x04, 0x20, 0x03, 0xC3, 0x00, 0x00, 0xDB, 0xFE, 0x1F, 0xC8, 0xA9, 0xE6, 0x20, 0x28, 0xF1}, 59, 27, 8, 1, 0x7F},
		{"counting down", {0x3E, 0x7F, 0xDB, 0xFE, 0xA9, 0xE6, 0x40, 0x20, 0x04, 0x05, 0x20, 0xF4}, 52, 18, 7, -1, 0},
		{"ADD A,A; JP M", {0x04, 0xC8, 0xDB, 0xFE, 0x87, 0xFA, 0x00, 0x80}, 34, 20, 5, 1, 0x00},
	};
	constexpr int EDGE = 4000; // HighUntil4000
	constexpr int K = 20;	   // the iteration whose IN comes near the edge
	struct eCase
	{
		const char* name;
		int shift;		  // of the loop's start, from where iteration K reads at the edge
		int frame_end;	  // T-states past the start of iteration `fit` where the frame ends
		int fit;		  // 0: the frame goes on past the edge
		int iterations;   // the ones skipped
	};
	const eCase cases[] = {
		{"the IN at the edge", 0, 0, 0, K + 1},
		{"the IN a T-state before it", -1, 0, 0, K + 1},
		{"the IN a T-state after it", 1, 0, 0, K},
		{"an iteration would end at the frame's end", 0, 0, K - 3, K - 4},
		{"one would end a T-state before it", 0, 1, K - 3, K - 3},
	};
	for(const eLoop& l : loops)
	{
		for(const eCase& c : cases)
		{
			HighUntil4000();
			Code(l.code);
			const int start = EDGE - l.read_at - K * l.cycle + c.shift;
			cpu->t = start;
			if(c.fit)
				cpu->frame_length = start + c.fit * l.cycle + c.frame_end;
			cpu->a = l.a;
			cpu->c = 0x62; // the level high, as the last edge left it
			cpu->b = l.step > 0 ? 0 : 200;
			cpu->r_low = 0;
			FastTapeEmul(cpu);
			EXPECT_EQ(cpu->t, start + c.iterations * l.cycle) << l.name << ", " << c.name;
			EXPECT_EQ(cpu->b, byte(l.step > 0 ? c.iterations : 200 - c.iterations)) << l.name << ", " << c.name;
			EXPECT_EQ(cpu->r_low, byte(c.iterations * l.fetches)) << l.name << ", " << c.name;
			EXPECT_EQ(tape->NextEdge(), c.fit ? 4000u : 9000u) << l.name << ", " << c.name << ": the edge is taken by a read after it";
			cpu->frame_length = eVazeze::FRAME_TACTS;
		}
	}
}

TEST_F(FastTape, TrapLoadsAStandardBlock)
{
	Play(Tap({RomBlock(0xFF, {0x12, 0x34})}), "tap");
	const std::uint64_t edge = tape->NextEdge();
	AtTrap(0xFF);
	AnyPhase();
	cpu->c = 0x02; // LD-BYTES found the level low
	cpu->sp = 0x7000;
	FastTapeEmul(cpu);
	EXPECT_EQ(Peek(CODE), 0x12);
	EXPECT_EQ(Peek(CODE + 1), 0x34);
	EXPECT_EQ(cpu->ix, CODE + 2);
	EXPECT_EQ(cpu->de, 0);
	EXPECT_EQ(cpu->l, 0xD9); // the checksum
	EXPECT_EQ(cpu->h, 0);	 // FF ^ 12 ^ 34 ^ D9: a good block
	// The level is low now (three edges by T-state 5000) and low after the block: C kept,
	// XOR 3, bit 7 cleared; A' holds it with the flags of LD-FLAG.
	EXPECT_EQ(cpu->bc, 0xB001);
	EXPECT_EQ(cpu->alt_af, 0x0145);
	EXPECT_EQ(cpu->f, 0x41); // carry set, the zero flag kept
	EXPECT_EQ(cpu->a, 0);
	EXPECT_EQ(cpu->pc, 0x05DF);
	EXPECT_EQ(cpu->t, 5000);
	// The return addresses of LD-EDGE-2 and LD-EDGE-1 below the stack pointer.
	EXPECT_EQ(Peek(0x6FFF), 0x05);
	EXPECT_EQ(Peek(0x6FFE), 0xCD);
	EXPECT_EQ(Peek(0x6FFD), 0x05);
	EXPECT_EQ(Peek(0x6FFC), 0xE6);
	// The tape moved past the block's bits, at its own time: the pause plays from now, low
	// as on a real tape just after the block's last edge, and ends where it would have after
	// the pilot pulse that was playing.
	EXPECT_EQ(Pos(), 3220u + 2 + 4 * 16 + 1);
	EXPECT_EQ(tape->NextEdge(), edge + 3 * 2168 + 3500000) << "the tape played up to now, as the ROM's next read makes it";
	EXPECT_EQ(tape->SignalAt(cpu->t), 0) << "the ROM's next read finds the pause's level";
	EXPECT_TRUE(tape->Started());
}

TEST_F(FastTape, TrapLeavesOtherBlocksToTheRom)
{
	struct eCase
	{
		const char* name;
		byte wanted;
		bool load;
		int rom_page;
	};
	const eCase cases[] = {
		{"a header where the loader wants data", 0xFF, true, ROM_48},
		{"VERIFY", 0x00, false, ROM_48},
		{"another ROM at 056B", 0x00, true, ROM_128},
		{"BREAK (no zero flag at LD-BREAK)", 0x00, true, ROM_48},
	};
	for(const eCase& c : cases)
	{
		Play(Tap({RomBlock(0x00, eBytes(17, 0x20)), RomBlock(0xFF, {1, 2})}), "tap");
		machine.Memory()->SetPage(0, c.rom_page);
		AtTrap(c.wanted, c.load);
		AnyPhase();
		if(c.name[0] == 'B')
			cpu->af = 0x0000;
		machine.Memory()->WriteByte(CODE, 0xAA);
		FastTapeEmul(cpu);
		EXPECT_EQ(cpu->pc, 0x056B) << c.name;
		EXPECT_EQ(cpu->ix, CODE) << c.name;
		EXPECT_EQ(cpu->de, 2) << c.name;
		EXPECT_EQ(cpu->hl, 0x1234) << c.name;
		EXPECT_EQ(cpu->bc, 0x5555) << c.name;
		EXPECT_EQ(cpu->af, c.name[0] == 'B' ? 0x0000 : 0x0040) << c.name;
		EXPECT_EQ(Peek(CODE), 0xAA) << c.name;
		EXPECT_EQ(Pos(), 0u) << c.name;
		EXPECT_TRUE(tape->Started()) << c.name;
	}
}

TEST_F(FastTape, TrapPassesABadChecksumToTheRomsCheck)
{
	eBytes block = RomBlock(0xFF, {0x12, 0x34});
	block.back() ^= 0x10;
	Play(Tap({block}), "tap");
	AtTrap(0xFF);
	AnyPhase();
	FastTapeEmul(cpu);
	ASSERT_EQ(cpu->pc, 0x05DF);
	EXPECT_EQ(cpu->h, 0x10);
	EXPECT_EQ(cpu->l, 0xC9);
	EXPECT_EQ(Peek(CODE), 0x12);
	// The ROM's own test there (LD A,H; CP 1; RET) then clears the carry: a loading error.
	if(!RomPresent())
		GTEST_SKIP() << "the 48K BASIC ROM is missing: " << root.Missing();
	cpu->step_hook = nullptr;
	cpu->Step();
	cpu->Step();
	EXPECT_EQ(cpu->pc, 0x05E2);
	EXPECT_EQ(cpu->f & 0x01, 0);
}

TEST_F(FastTape, TrapWhenTheTapeRunsOut)
{
	// Flag FF, 12h and the first four bits of 34h, then the closing pulse and the end.
	const eBytes cut = eTzx().Block(0x11, {{2168, 2}, {667, 2}, {735, 2}, {855, 2}, {1710, 2}, {3220, 2}, {4, 1}, {0, 2}, {3, 3}},
								 {0xFF, 0x12, 0x34}).bytes;
	Play(cut, "tzx");
	AtTrap(0xFF);
	AnyPhase();
	FastTapeEmul(cpu);
	EXPECT_EQ(cpu->pc, 0x05E2);
	EXPECT_EQ(Peek(CODE), 0x12);
	EXPECT_EQ(cpu->ix, CODE + 1);
	EXPECT_EQ(cpu->de, 1);
	EXPECT_FALSE(tape->Started());
	EXPECT_EQ(cpu->step_hook, nullptr);

	// Only a pilot tone: the tape stops before any sync and the processor is untouched.
	Play(eTzx().Tone(2168, 500).bytes, "tzx");
	AtTrap(0xFF);
	FastTapeEmul(cpu);
	EXPECT_EQ(cpu->pc, 0x056B);
	EXPECT_EQ(cpu->de, 2);
	EXPECT_FALSE(tape->Started());
}

namespace
{
// What the processor and the tape hold when a loop or a load is over.
struct eEnd
{
	word pc, sp, af, bc, de, hl, ix, iy, alt_af, memptr;
	byte r;
	int t;
	std::uint64_t next_edge;
	size_t pos;
	std::vector<byte> ram;
	bool operator==(const eEnd&) const = default;
};

std::ostream& operator<<(std::ostream& os, const eEnd& e)
{
	return os << std::hex << "pc " << e.pc << " sp " << e.sp << " af " << e.af << " bc " << e.bc << " de " << e.de
			  << " hl " << e.hl << " ix " << e.ix << " af' " << e.alt_af << " memptr " << e.memptr << " r " << int(e.r)
			  << std::dec << " t " << e.t << " next edge " << e.next_edge << " pulse " << e.pos;
}

// One machine running code at 8000 against a tape, with or without fast loading, until pc
// leaves [from, to).
class eRig
{
public:
	explicit eRig(const eBytes& tzx) { machine.Memory()->SetPage(0, ROM_48); tape->Open("tzx", tzx.data(), tzx.size()); }

	eEnd Run(bool fast, word from, word to, bool ram = false)
	{
		for(int n = 0; n < 20000000 && cpu->pc >= from && cpu->pc < to; ++n)
		{
			if(fast)
				FastTapeEmul(cpu);
			cpu->Step();
		}
		eEnd e{cpu->pc, cpu->sp, cpu->af, cpu->bc, cpu->de, cpu->hl, cpu->ix, cpu->iy, cpu->alt_af, cpu->memptr,
			cpu->R(), cpu->t, tape->NextEdge(), size_t(tape->PlayPos() - tape->Stream().Data()), {}};
		if(ram)
		{
			for(int a = 0x4000; a < 0x10000; ++a)
				e.ram.push_back(machine.Memory()->ReadByte(word(a)));
		}
		return e;
	}

	eRomRoot root{eRomSet::Shared}; // before the machine, which reads its ROMs from there
	eVazeze machine;
	xZ80::eZ80* cpu = machine.CPU();
	eTape* tape = machine.Device<eTape>(DEVICE_TAPE);
};
} // namespace

// Each loop the skipper knows, with edges at every phase of its iterations, counters near
// their ends, the levels both ways and SPACE held: the skipper must leave the processor
// and the tape exactly as the code running every iteration leaves them, R and MEMPTR
// included; only time differs between the two, and here it must not.
TEST(FastTapeExact, SkippedLoopsEndAsTheCodeRunningThemDoes)
{
	constexpr word CODE = 0x8000, RETURN = 0x9000;
	struct eLoopCase
	{
		const char* name;
		std::vector<byte> code;
	};
	const eLoopCase loops[] = {
		{"DJNZ to itself", {0x10, 0xFE}},
		{"DEC A; JR NZ; AND A", {0x3D, 0x20, 0xFD, 0xA7}},
		{"DEC A; JP NZ to itself", {0x3D, 0xC2, 0x00, 0x80}},
		{"ROM LD-SAMPLE", {0x04, 0xC8, 0x3E, 0x7F, 0xDB, 0xFE, 0x1F, 0xD0, 0xA9, 0xE6, 0x20, 0x28, 0xF3}},
		{"RRA; NOP", {0x04, 0xC8, 0x3E, 0x7F, 0xDB, 0xFE, 0x1F, 0x00, 0xA9, 0xE6, 0x20, 0x28, 0xF3}},
		{"RR A", {0x04, 0xC8, 0x3E, 0x7F, 0xDB, 0xFE, 0xCB, 0x1F, 0xA9, 0xE6, 0x20, 0x28, 0xF3}},
		{"bit 6, RET C", {0x04, 0xC8, 0x3E, 0x7F, 0xDB, 0xFE, 0xA9, 0xE6, 0x40, 0xD8, 0x00, 0x28, 0xF3}},
		{"short", {0x04, 0xC8, 0x3E, 0x7F, 0xDB, 0xFE, 0x1F, 0xA9, 0xE6, 0x20, 0x28, 0xF4}},
		{"JR NZ over, port from A", {0x04, 0x20, 0x03, 0xC3, 0x00, 0x90, 0xDB, 0xFE, 0x1F, 0xC8, 0xA9, 0xE6, 0x20, 0x28, 0xF1}},
		{"JR NZ over, odd port", {0x04, 0x20, 0x03, 0xC3, 0x00, 0x90, 0xDB, 0x1F, 0x1F, 0xC8, 0xA9, 0xE6, 0x20, 0x28, 0xF1}},
		{"counting down", {0x3E, 0x7F, 0xDB, 0xFE, 0xA9, 0xE6, 0x40, 0x20, 0x04, 0x05, 0x20, 0xF4}},
		{"ADD A,A; JP M to itself", {0x04, 0xC8, 0xDB, 0xFE, 0x87, 0xFA, 0x00, 0x80}},
		{"ADD A,A; JP P to itself", {0x04, 0xC8, 0xDB, 0xFE, 0x87, 0xF2, 0x00, 0x80}},
		{"DEC A; JR NZ; LD A,n", {0x3D, 0x20, 0xFD, 0x3E}},
	};
	struct eStart
	{
		byte a, b, c;
		int edge; // T-state of the tape's first edge after the loop starts at 1000
		bool space;
	};
	const eStart starts[] = {
		{0x05, 0x00, 0x22, 1500, false}, {0x00, 0x00, 0x02, 3000, false}, {0x80, 0xF0, 0x22, 1500, false},
		{0x10, 0x05, 0x62, 900, false},	 {0x02, 0x01, 0x22, 20000, false}, {0x00, 0xC8, 0x40, 4321, false},
		{0x05, 0x00, 0x22, 1500, true},	 {0x01, 0x02, 0x22, 1027, false}, {0x05, 0x00, 0x22, 1026, false},
	};
	int compared = 0;
	for(const eLoopCase& loop : loops)
	{
		for(const eStart& s : starts)
		{
			for(int shift = 0; shift < 60; shift += 11) // the edge at every phase of an iteration
			{
				// High from the first read (at 1000 the level is high until the edge), then a
				// long low pulse.
				const eBytes tzx = eTzx().Pulses({1, dword(s.edge + shift - 1), 200000}).bytes;
				eEnd ends[2];
				for(int fast = 0; fast < 2; ++fast)
				{
					eRig rig(tzx);
					rig.tape->Start();
					rig.tape->SignalAt(1);
					for(size_t i = 0; i < loop.code.size(); ++i)
						rig.machine.Memory()->WriteByte(word(CODE + i), loop.code[i]);
					rig.machine.Memory()->WriteByte(word(CODE + loop.code.size()), 0x76);
					rig.cpu->sp = 0x7000;
					rig.machine.Memory()->WriteByte(0x7000, byte(RETURN));
					rig.machine.Memory()->WriteByte(0x7001, byte(RETURN >> 8));
					rig.cpu->pc = CODE;
					rig.cpu->a = s.a, rig.cpu->b = s.b, rig.cpu->c = s.c, rig.cpu->f = 0x01;
					rig.cpu->t = 1000;
					if(s.space)
						rig.machine.Device<eKeyboard>(DEVICE_KEYBOARD)->OnKey(' ', true, false, false, false);
					ends[fast] = rig.Run(fast, CODE, word(CODE + loop.code.size()));
				}
				ASSERT_EQ(ends[1], ends[0]) << loop.name << ", A " << int(s.a) << " B " << int(s.b) << " C " << int(s.c)
											<< ", edge at " << s.edge + shift << (s.space ? ", SPACE" : "");
				++compared;
			}
		}
	}
	EXPECT_EQ(compared, int(sizeof(loops) / sizeof(loops[0]) * sizeof(starts) / sizeof(starts[0])) * 6);
}

// Near the frame end a skip stops short of it, so the interrupt still comes between the
// same two instructions as with the code running every iteration.
TEST_F(FastTape, NoSkipCrossesTheFrameEnd)
{
	Code({0x10, 0xFE}); // DJNZ to itself
	cpu->b = 200;
	cpu->t = cpu->frame_length - 100;
	FastTapeEmul(cpu);
	EXPECT_LT(cpu->t, cpu->frame_length);
	EXPECT_GE(cpu->t + 13, cpu->frame_length) << "no further iteration fits";
	EXPECT_EQ(cpu->b, byte(200 - (100 - 1) / 13));
	// An edge loop without an edge in sight stops there too.
	HighUntil4000();
	Code({0x04, 0xC8, 0x3E, 0x7F, 0xDB, 0xFE, 0x1F, 0xD0, 0xA9, 0xE6, 0x20, 0x28, 0xF3});
	cpu->c = 0x62;
	cpu->b = 0;
	cpu->frame_length = 2300;
	FastTapeEmul(cpu);
	EXPECT_EQ(cpu->t, 2000 + 5 * 59); // 2000 + 6 * 59 would reach the frame end
}

// The ROM's LD-BYTES reading a block at tape speed, and the trap taking it: the same
// memory (the stack below SP included) and the same registers at the RET, but R and time;
// with the tape at every parity and level, for a header, data and a long block.
TEST(FastTapeExact, TrapEndsAsTheRomReadingTheBlockDoes)
{
	constexpr word CALLER = 0x8000, RETURN = 0x800D;
	struct eBlock
	{
		const char* name;
		eBytes block;
		int lead; // pulses before the pilot, for the tape's parity and level
	};
	eBytes big(3000);
	for(size_t i = 0; i < big.size(); ++i)
		big[i] = byte(i * 7 + 3);
	const eBlock blocks[] = {
		{"header", RomBlock(0x00, eBytes(17, 0x41)), 0},
		{"data", RomBlock(0xFF, {0x12, 0x34, 0x56}), 1},
		{"data after two pulses", RomBlock(0xFF, {0x80, 0x01}), 2},
		{"long block", RomBlock(0xFF, big), 3},
	};
	for(const eBlock& b : blocks)
	{
		eTzx tzx;
		if(b.lead)
			tzx.Pulses(std::vector<dword>(size_t(b.lead), 3000));
		tzx.Standard(b.block);
		eEnd ends[2];
		int took[2] = {};
		for(int fast = 0; fast < 2; ++fast)
		{
			eRig rig(tzx.bytes);
			if(rig.machine.Memory()->ReadByte(0x05DF) != 0x7C)
				GTEST_SKIP() << "the 48K BASIC ROM is missing: " << rig.root.Missing();
			const word length = word(b.block.size() - 2);
			// LD IX,C000; LD DE,length; LD A,flag; SCF; CALL 0556; then RETURN.
			const byte code[] = {0xDD, 0x21, 0x00, 0xC0, 0x11, byte(length), byte(length >> 8), 0x3E, b.block[0], 0x37, 0xCD, 0x56, 0x05};
			for(size_t i = 0; i < sizeof(code); ++i)
				rig.machine.Memory()->WriteByte(word(CALLER + i), code[i]);
			rig.cpu->pc = CALLER;
			rig.cpu->sp = 0x7000;
			rig.tape->Start();
			ends[fast] = rig.Run(fast, 0, RETURN, true);
			took[fast] = ends[fast].t;
			ends[fast].r = 0;
			ends[fast].t = 0;
			ends[fast].next_edge = 0; // the trap takes no time, so the tape is elsewhere
			ends[fast].pos = 0;
			ASSERT_EQ(ends[fast].pc, RETURN) << b.name;
			ASSERT_TRUE(ends[fast].af & 0x01) << b.name << (fast ? ", fast" : "") << ": loaded";
		}
		EXPECT_EQ(ends[1], ends[0]) << b.name;
		EXPECT_LT(took[1], took[0] - 1000000) << b.name << ": the trap took the block and its pilot";
	}
}

// The trap takes a block only where passing its pulses moves the tape by a whole number
// of frames, to within the two pilot pulses that LD-LEADER reads between its visits;
// elsewhere the ROM reads on.
TEST_F(FastTape, TrapWaitsForAMomentThatKeepsTheFramePhase)
{
	Play(Tap({RomBlock(0xFF, eBytes(300, 0x5A))}), "tap");
	AtTrap(0xFF);
	cpu->de = 300;
	machine.Memory()->WriteByte(CODE, 0xAA);
	cpu->pc = 0x0580; // LD-LEADER
	const xTape::ePulseStream& stream = tape->Stream();
	int visits = 0;
	for(; visits < 100 && cpu->pc == 0x0580; ++visits)
	{
		tape->SignalAt(cpu->t); // the tape plays up to now: what the trap passes starts here
		const size_t before = Pos();
		FastTapeEmul(cpu);
		if(cpu->pc != 0x0580)
		{
			std::uint64_t shift = 0; // the pulse after the block plays on: it is not passed
			for(size_t i = before; i + 1 < Pos(); ++i)
				shift += stream.PulseAt(i);
			const std::uint64_t frame = std::uint64_t(cpu->frame_length);
			const std::uint64_t off = (shift + 2168) % frame;
			EXPECT_LT(off, 2u * 2168) << "shift " << shift;
			break;
		}
		EXPECT_EQ(Peek(CODE), 0xAA) << "nothing is loaded before that moment";
		EXPECT_EQ(cpu->de, 300) << "nothing is loaded before that moment";
		cpu->t += 2 * 2168; // the ROM reads two pilot pulses
		cpu->pc = 0x0580;
	}
	EXPECT_EQ(cpu->pc, 0x05DF);
	EXPECT_LE(visits, eVazeze::FRAME_TACTS / (2 * 2168) + 2);
	EXPECT_EQ(Peek(CODE), 0x5A);
}

TEST_F(FastTape, TrapFindsABlockBehindAGroupEndAndAPause)
{
	const eBytes first = RomBlock(0xFF, {0x12, 0x34});
	const eBytes second = RomBlock(0xFF, {0x56, 0x78});
	eTzx tzx;
	tzx.Block(0x21, {{1, 1}}, {'g'}).Standard(first, 0).Block(0x22).Pause(1000);
	tzx.Block(0x21, {{1, 1}}, {'h'}).Standard(second, 0).Block(0x22);
	Play(tzx.bytes, "tzx");
	for(word expected : {0x1234, 0x5678})
	{
		AtTrap(0xFF);
		AnyPhase();
		cpu->sp = 0x7000;
		FastTapeEmul(cpu);
		EXPECT_EQ(cpu->pc, 0x05DF) << std::hex << expected;
		EXPECT_EQ(Peek(CODE) << 8 | Peek(CODE + 1), expected);
		EXPECT_TRUE(tape->Started());
	}
}

// A block the ROM reads as one that the image writes as a tone, sync pulses and pure data,
// in a group behind a group end and a pause: all of it is ready when the trap takes it,
// however long it is.
TEST_F(FastTape, TrapTakesAWholePureDataBlockInAGroupBehindAPause)
{
	const eBytes first = RomBlock(0xFF, {0x12, 0x34});
	const eBytes data = Noise(3000, 7);
	eTzx tzx;
	tzx.Block(0x21, {{1, 1}}, {'g'}).Standard(first, 0).Block(0x22).Pause(500);
	tzx.Block(0x21, {{1, 1}}, {'h'}).Tone(2168, 3223).Pulses({667, 735}).PureData(855, 1710, 8, 0, RomBlock(0xFF, data));
	tzx.Block(0x22);
	Play(tzx.bytes, "tzx");
	AtTrap(0xFF);
	AnyPhase();
	cpu->sp = 0x7000;
	FastTapeEmul(cpu);
	ASSERT_EQ(cpu->pc, 0x05DF);
	AtTrap(0xFF);
	AnyPhase();
	cpu->de = word(data.size());
	cpu->sp = 0x7000;
	FastTapeEmul(cpu);
	EXPECT_EQ(cpu->pc, 0x05DF);
	EXPECT_EQ(cpu->h, 0) << "the checksum matches";
	int wrong = 0;
	for(size_t n = 0; n < data.size(); ++n)
		wrong += Peek(word(CODE + n)) != data[n];
	EXPECT_EQ(wrong, 0) << "bytes loaded other than the tape's";
}
