// Fast loading: the loop skipper on each loop it knows, against the code running the loop
// itself, and the trap in the ROM's LD-BYTES, against the ROM reading the block itself,
// including the blocks it must leave to the ROM (another flag, VERIFY, BREAK), a bad
// checksum and the wait for a moment that keeps the tape's timing against the frame.

#include <gtest/gtest.h>

#include <vector>

#include "machine/Memory.h"
#include "machine/Vazeze.h"
#include "tape/FastTapeEmul.h"
#include "tape/Tape.h"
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
		{"DEC A; JR NZ without AND A", {0x3D, 0x20, 0xFD, 0x00}, 5, 0, 1000, 5, 0},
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
	// The tape moved past the block's bits, at its own time; 3283 pulses lay between its
	// position (3) and the pause: the last is left to play, so the pause comes with the
	// level it has on a real tape.
	EXPECT_EQ(Pos(), 3220u + 2 + 4 * 16 - 1);
	EXPECT_EQ(tape->NextEdge(), edge + 3 * 2168) << "the tape played up to now, as the ROM's next read makes it";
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
		GTEST_SKIP() << "the 48K BASIC ROM is not in res/rom";
	cpu->step_hook = nullptr;
	cpu->Step();
	cpu->Step();
	EXPECT_EQ(cpu->pc, 0x05E2);
	EXPECT_EQ(cpu->f & 0x01, 0);
}

TEST_F(FastTape, TrapWhenTheTapeRunsOut)
{
	// Flag FF, 12h and the first four bits of 34h, then the closing pulse and the end.
	const eBytes cut = eTzx().Block(0x11, {{2168, 2}, {667, 2}, {735, 2}, {855, 2}, {1710, 2}, {100, 2}, {4, 1}, {0, 2}, {3, 3}},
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
