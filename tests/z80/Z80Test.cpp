// The processor's own rules: flag tables, the frame loop with its interrupt window, EI delay
// and HALT, prefix chains, the TR-DOS switch, the T-state of every port access and memory
// write as the devices see it, and the instructions whose timing or flags are easy to get
// wrong.

#include <gtest/gtest.h>

#include <initializer_list>
#include <vector>

#include "tests/support/PortProbe.h"
#include "tests/support/ProcessorRig.h"
#include "z80/Flags.h"
#include "z80/Z80.h"

using namespace xZ80;
using xTest::ePortProbe;

namespace
{
constexpr int FRAME = 71680;

// The processor on the bare rig with a port probe that takes every read and the writes to
// port FF (the ULA has port FE).
class Z80 : public testing::Test
{
protected:
	// Runs one instruction at `pc` from T-state `start`; returns its T-states.
	int Run(word address, std::initializer_list<byte> code, int start = 1000)
	{
		Poke(address, code);
		cpu->pc = address;
		cpu->t = start;
		devices.FrameUpdate();
		cpu->Step();
		return cpu->t - start;
	}
	void Poke(word address, const std::vector<byte>& bytes) { rig.Poke(address, bytes); }
	void Poke(word address, std::initializer_list<byte> bytes) { rig.Poke(address, bytes); }

	ePortProbe* probe = new ePortProbe(0x00FF, 0x00FF);
	xTest::eProcessorRig rig{probe, FRAME};
	eMemory& memory = rig.memory;
	eDevices& devices = rig.devices;
	eRom* rom = rig.rom;
	// The beam follows the processor to the T-state only where it draws the border itself.
	eUla* ula = [](eUla* u) { u->FullRedraw(true); return u; }(rig.ula);
	eZ80* cpu = rig.cpu;
};
} // namespace

TEST(FlagTables, DocumentedEntries)
{
	EXPECT_EQ(adcf[0x7F * 256 + 0x01], 0x94);
	EXPECT_EQ(adcf[65536 + 0xFF * 256 + 0x00], 0x51);
	EXPECT_EQ(sbcf[0x80 * 256 + 0x01], 0x3E);
	for(int v : {0x00, 0x42, 0xFF})
		EXPECT_EQ(sbcf[v * 256 + v], 0x42) << v;
	EXPECT_EQ(cpf[0x30 * 256 + 0x00], 0x02);
	EXPECT_EQ(cpf8b[0x10 * 256 + 0x01], 0x3A);
	EXPECT_EQ(log_f[0x00], 0x44);
	EXPECT_EQ(log_f[0x80], 0x80);
	EXPECT_EQ(log_f[0x03], 0x04);
	EXPECT_EQ(log_f[0x01], 0x00);
	EXPECT_EQ(daatab[0x9A], 0x0055);
	EXPECT_EQ(incf[0x7F], 0x94);
	EXPECT_EQ(decf[0x80], 0x3E);
	EXPECT_EQ(rol[0x81], 0x03);
	EXPECT_EQ(ror[0x81], 0xC0);
	EXPECT_EQ(rlcaf[0x80], 0x01);
	EXPECT_EQ(rrcaf[0x01], 0x01);
	EXPECT_EQ(rl1[0x80], CF); // result 0x01: odd parity, C from bit 7
	EXPECT_EQ(sraf[0x81], SF | PV | CF); // result 0xC0
}

// Every 8-bit ADC/SBC entry against the arithmetic it stands for.
TEST(FlagTables, AddAndSubtractAgreeWithArithmetic)
{
	for(int c = 0; c < 2; ++c)
		for(int x = 0; x < 256; ++x)
			for(int y = 0; y < 256; ++y)
			{
				const int s = x + y + c, d = x - y - c;
				const byte add = adcf[c * 65536 + x * 256 + y], sub = sbcf[c * 65536 + x * 256 + y];
				ASSERT_EQ(add & 0xA8, s & 0xA8);
				ASSERT_EQ(bool(add & ZF), (s & 0xFF) == 0);
				ASSERT_EQ(bool(add & CF), s > 255);
				ASSERT_EQ(bool(add & PV), int8_t(x) + int8_t(y) + c != int8_t(s));
				ASSERT_EQ(sub & 0xA8, d & 0xA8);
				ASSERT_EQ(bool(sub & CF), d < 0);
				ASSERT_EQ(bool(sub & NF), true);
				ASSERT_EQ(bool(sub & PV), int8_t(x) - int8_t(y) - c != int8_t(d));
				ASSERT_EQ(bool(sub & HF), (x & 15) - (y & 15) - c < 0);
			}
}

TEST_F(Z80, FrameEndLeavesOvershoot)
{
	Poke(0x8000, {0xC3, 0x00, 0x80}); // JP 8000: 10 T-states a turn
	cpu->pc = 0x8000;
	cpu->t = 0;
	cpu->Update(32);
	EXPECT_EQ(cpu->t, 10 * ((FRAME + 9) / 10) - FRAME); // 71680 = 7168 turns exactly
	cpu->t = 5;
	cpu->Update(32);
	EXPECT_EQ(cpu->t, 5 + 10 * ((FRAME - 5 + 9) / 10) - FRAME);
}

TEST_F(Z80, EiAtFrameEndDelaysInterruptByOneInstruction)
{
	// Fill with NOPs, EI placed so that it is the last instruction of the frame.
	cpu->im = 1;
	cpu->sp = 0xC000;
	Poke(0x8000, {0xFB, 0x00, 0x00});
	cpu->pc = 0x8000;
	cpu->t = FRAME - 2; // EI starts before the frame end and ends 2 T-states past it
	cpu->ei_at = -1;
	cpu->Update(32);
	EXPECT_EQ(cpu->t, 2);
	EXPECT_EQ(cpu->ei_at, 2);
	EXPECT_EQ(cpu->iff1, 1);
	// Next frame: the NOP after EI runs first, then the interrupt pushes 8002.
	cpu->frame_length = 2 + 4 + 13 + 1; // stop right after the interrupt
	cpu->Update(32);
	EXPECT_EQ(cpu->pc, 0x0038 + 1); // the NOP at 0038 ran afterwards
	EXPECT_EQ(memory.ReadByte(0xBFFE), 0x02);
	EXPECT_EQ(memory.ReadByte(0xBFFF), 0x80);
}

TEST_F(Z80, DiHaltStopsForGood)
{
	Poke(0x8000, {0xF3, 0x76});
	cpu->pc = 0x8000;
	cpu->t = 100;
	cpu->Update(32);
	EXPECT_EQ(cpu->halted, 1);
	const int t = cpu->t;
	EXPECT_GE(t, 0);
	EXPECT_LE(t, 3);
	for(int frame = 0; frame < 3; ++frame)
	{
		cpu->Update(32);
		EXPECT_EQ(cpu->t, t);
		EXPECT_EQ(cpu->pc, 0x8002);
	}
}

TEST_F(Z80, HaltSkipsToFrameEndAndInterruptEndsIt)
{
	cpu->im = 1;
	cpu->iff1 = cpu->iff2 = 1;
	cpu->sp = 0xC000;
	Poke(0x8000, {0x76});
	cpu->pc = 0x8000;
	cpu->t = 100;
	cpu->ei_at = -1;
	cpu->SetR(0);
	EXPECT_EQ(Run(0x8000, {0x76}, 100), 4 + 4 * ((FRAME - 1 - 104) / 4 + 1));
	EXPECT_GE(cpu->t, FRAME);
	EXPECT_LE(cpu->t, FRAME + 3);
	EXPECT_EQ(cpu->R(), (1 + (FRAME - 1 - 104) / 4 + 1) & 0x7F); // one refresh step per skipped M1
	EXPECT_EQ(cpu->halted, 1);
	cpu->t -= FRAME;
	cpu->frame_length = 14; // the interrupt only
	cpu->Update(32);
	EXPECT_EQ(cpu->halted, 0);
	EXPECT_EQ(cpu->pc, 0x0039);
	EXPECT_EQ(cpu->sp, 0xBFFE);
	EXPECT_EQ(memory.ReadByte(0xBFFE) | memory.ReadByte(0xBFFF) << 8, 0x8001);
	EXPECT_EQ(cpu->iff1, 0);
	EXPECT_EQ(cpu->memptr, 0x0038);
}

// The fetch count runs on past R's seven bits and through LD R,A, and the accepted
// interrupt notes it: 300 NOPs, LD A,55h, LD R,A, EI and HALT, whose skipped M1 cycles
// count too, up to the next frame's interrupt.
TEST_F(Z80, FetchesCountedToTheAcceptedInterrupt)
{
	Poke(0x8000, std::vector<byte>(300, 0x00));
	Poke(0x8000 + 300, {0x3E, 0x55, 0xED, 0x4F, 0xFB, 0x76});
	cpu->im = 1;
	cpu->iff1 = cpu->iff2 = 0;
	cpu->sp = 0xC000;
	cpu->pc = 0x8000;
	cpu->t = 40;
	const dword start = cpu->Fetches();
	const dword ints = cpu->accepted_ints;
	cpu->Update(32);
	EXPECT_EQ(cpu->accepted_ints, ints);
	const int halt_at = 40 + 300 * 4 + 7 + 9 + 4;
	const dword fetches = 300 + 1 + 2 + 1 + 1 + dword((FRAME - 1 - (halt_at + 4)) / 4 + 1);
	EXPECT_EQ(cpu->Fetches() - start, fetches);
	EXPECT_EQ(cpu->R(), (0x55 + fetches - 303) & 0x7F); // counting on from LD R,A's end
	cpu->Update(32);
	EXPECT_EQ(cpu->accepted_ints, ints + 1);
	EXPECT_EQ(cpu->int_fetches - start, fetches);
}

// Frames ended by fetch counts: the interrupt comes at each count, inside HALT's cycles and
// across the machine's frame, and not in the machine's own window; once the counts end, the
// machine's interrupts come back. The program: 300 NOPs, then EI, HALT, JR back to the EI;
// the IM 2 handler is EI, RET (5 fetches from an interrupt to the next HALT's end).
TEST_F(Z80, FramesEndAtFetchCounts)
{
	Poke(0x8000, std::vector<byte>(300, 0x00));
	Poke(0x8000 + 300, {0xFB, 0x76, 0x18, 0xFC});
	Poke(0xA000, {0xFB, 0xC9});
	Poke(0x90FF, {0x00, 0xA0});
	cpu->im = 2;
	cpu->i = 0x90;
	cpu->iff1 = cpu->iff2 = 0;
	cpu->sp = 0xC000;
	cpu->pc = 0x8000;
	cpu->t = 40;
	struct eCounts
	{
		eZ80* cpu;
		std::vector<dword> lengths;
		size_t next = 0;
		std::vector<dword> fetches; // from the start, at each call
		std::vector<int> tacts;
		dword start;
		static void Reached(void* self)
		{
			eCounts& c = *static_cast<eCounts*>(self);
			c.fetches.push_back(c.cpu->Fetches() - c.start);
			c.tacts.push_back(c.cpu->t);
			if(++c.next == c.lengths.size())
				c.cpu->on_fetch_limit = nullptr;
			else
				c.cpu->fetch_limit += c.lengths[c.next];
		}
	} counts{cpu, {320, 5, 30000}, 0, {}, {}, cpu->Fetches()};
	cpu->fetch_owner = &counts;
	cpu->fetch_limit = counts.start + 320;
	cpu->on_fetch_limit = eCounts::Reached;
	const dword ints = cpu->accepted_ints;

	cpu->Update(32);
	ASSERT_EQ(counts.fetches.size(), 2u);
	EXPECT_EQ(counts.fetches[0], 320u);
	EXPECT_EQ(counts.tacts[0], 40 + 300 * 4 + 4 + 4 + 18 * 4); // 18 of HALT's cycles
	EXPECT_EQ(counts.fetches[1], 325u);
	EXPECT_EQ(counts.tacts[1], counts.tacts[0] + 19 + 4 + 10 + 12 + 4 + 4);
	EXPECT_EQ(cpu->accepted_ints, ints + 2);
	EXPECT_TRUE(cpu->halted);

	cpu->Update(32); // halted with interrupts on through the window: no interrupt there
	ASSERT_EQ(counts.fetches.size(), 3u);
	EXPECT_EQ(counts.fetches[2], 30325u);
	EXPECT_GT(counts.tacts[2], 32);
	EXPECT_EQ(cpu->accepted_ints, ints + 3);

	cpu->Update(32); // the counts are over: the machine's interrupt again
	EXPECT_EQ(cpu->accepted_ints, ints + 4);
	EXPECT_EQ(counts.fetches.size(), 3u);
}

// A count that falls inside an instruction (IN A,(C): two fetches) is seen once the
// instruction is done, one fetch past it.
TEST_F(Z80, FetchCountInsideAnInstructionIsSeenAfterIt)
{
	std::vector<byte> code;
	for(int n = 0; n < 10; ++n)
		code.insert(code.end(), {0xED, 0x78});
	Poke(0x8000, code);
	cpu->iff1 = cpu->iff2 = 0;
	cpu->pc = 0x8000;
	cpu->t = 40;
	struct eSeen
	{
		eZ80* cpu;
		dword start;
		dword at = 0;
		static void Reached(void* self)
		{
			eSeen& s = *static_cast<eSeen*>(self);
			s.at = s.cpu->Fetches() - s.start;
			s.cpu->on_fetch_limit = nullptr;
		}
	} seen{cpu, cpu->Fetches()};
	cpu->fetch_owner = &seen;
	cpu->fetch_limit = seen.start + 3;
	cpu->on_fetch_limit = eSeen::Reached;
	cpu->Update(32);
	EXPECT_EQ(seen.at, 4u);
	EXPECT_EQ(cpu->on_fetch_limit, nullptr);
}

TEST_F(Z80, Im2VectorAcrossTwoSlots)
{
	cpu->im = 2;
	cpu->i = 0x3F;
	cpu->iff1 = cpu->iff2 = 1;
	cpu->sp = 0xC000;
	Poke(0x3FFF, {0x34, 0x12});
	Poke(0x1234, {0x00});
	cpu->pc = 0x8000;
	cpu->t = 0;
	cpu->ei_at = -1;
	cpu->frame_length = 19;
	cpu->Update(32);
	EXPECT_EQ(cpu->pc, 0x1234);
	EXPECT_EQ(cpu->t, 0);
	EXPECT_EQ(memory.ReadByte(0xBFFE) | memory.ReadByte(0xBFFF) << 8, 0x8000);
}

// An instruction that starts inside the window and ends after it leaves the frame without
// an interrupt; one that ends inside it is followed by the interrupt.
TEST_F(Z80, InterruptWindowLastTState)
{
	struct eCase
	{
		int start;
		bool taken;
	};
	for(const eCase& c : {eCase{31, false}, eCase{17, true}})
	{
		cpu->im = 1;
		cpu->iff1 = cpu->iff2 = 1;
		cpu->ei_at = c.start; // the instruction at `start` follows an EI
		cpu->sp = 0xC000;
		Poke(0x8000, {0xE5, 0x18, 0xFE}); // PUSH HL (11), JR $
		cpu->pc = 0x8000;
		cpu->t = c.start;
		cpu->frame_length = 60;
		cpu->Update(32);
		EXPECT_EQ(cpu->iff1 == 0, c.taken) << c.start;
	}
}

TEST_F(Z80, PrefixChainLastPrefixDecides)
{
	cpu->SetR(0);
	EXPECT_EQ(Run(0x8000, {0xDD, 0xDD, 0xFD, 0x21, 0x34, 0x12}), 22);
	EXPECT_EQ(cpu->iy, 0x1234);
	EXPECT_EQ(cpu->ix, 0);
	EXPECT_EQ(cpu->R(), 4);
	EXPECT_EQ(Run(0x8000, {0xFD, 0xDD, 0x21, 0x78, 0x56}), 18);
	EXPECT_EQ(cpu->ix, 0x5678);
	// DD ED 44: NEG in 12 T-states, three refresh steps.
	cpu->SetR(0);
	cpu->a = 0x80;
	EXPECT_EQ(Run(0x8000, {0xDD, 0xED, 0x44}), 12);
	EXPECT_EQ(cpu->a, 0x80);
	EXPECT_EQ(cpu->f, SF | PV | NF | CF);
	EXPECT_EQ(cpu->R(), 3);
	// DD before an instruction without an index form: +4 T-states, one more R step.
	cpu->SetR(0);
	EXPECT_EQ(Run(0x8000, {0xDD, 0x00}), 8);
	EXPECT_EQ(cpu->R(), 2);
}

// Memory full of prefixes cannot hold a frame: the chain is cut 64 T-states past its end.
TEST_F(Z80, EndlessPrefixChainEndsTheFrame)
{
	for(int a = 0; a < 0x10000; ++a)
		memory.WriteByte(word(a), 0xDD);
	cpu->pc = 0x8000;
	cpu->t = 0;
	for(int frame = 1; frame <= 3; ++frame)
	{
		cpu->Update(32);
		// The chain stops after the prefix ending 60 T-states past the frame end; the next
		// frame goes on from there and ends the same way.
		EXPECT_EQ(cpu->t, 60);
		EXPECT_EQ(cpu->pc, word(0x8000 + (frame * FRAME + 60) / 4));
	}
}

TEST_F(Z80, TrDosSwitch)
{
	rom->Reset(); // 48K mode: the 48K BASIC ROM in slot 0
	ASSERT_EQ(rom->Page(), ROM_48);
	cpu->pc = 0x3D2F;
	cpu->Step();
	EXPECT_EQ(rom->Page(), ROM_TRDOS);
	EXPECT_EQ(memory.Page(0), ROM_TRDOS);
	cpu->pc = 0x3FFF; // still in ROM: TR-DOS stays
	cpu->Step();
	EXPECT_EQ(rom->Page(), ROM_TRDOS);
	memory.MapWritableForTest(1, RAM_5);
	Poke(0x4000, {0x00});
	cpu->pc = 0x4000;
	cpu->Step();
	EXPECT_EQ(rom->Page(), ROM_48);
	EXPECT_EQ(memory.Page(0), ROM_48);
	// The 128K editor ROM never enters TR-DOS.
	rom->Mode48k(false);
	devices.Init();
	devices.Out(0x7FFD, 0x00, 0); // from 48K BASIC: the 128K editor
	ASSERT_EQ(rom->Page(), ROM_128);
	cpu->pc = 0x3D00;
	cpu->Step();
	EXPECT_EQ(rom->Page(), ROM_128);
}

TEST_F(Z80, LdAIAndLdARNearFrameEnd)
{
	cpu->iff1 = cpu->iff2 = 1;
	cpu->i = 0x80;
	struct eCase
	{
		byte op;
		int start; // first T-state; the opcode fetches end at start + 8
		int ei_at;
		bool pv;
	};
	for(const eCase& c : {eCase{0x57, FRAME - 13, -1, false}, eCase{0x57, FRAME - 19, -1, true},
			eCase{0x57, FRAME - 18, -1, false}, eCase{0x5F, FRAME - 13, -1, false},
			eCase{0x5F, FRAME - 13, FRAME - 13, true}, eCase{0x57, FRAME - 13, FRAME - 13, false}})
	{
		cpu->ei_at = c.ei_at;
		cpu->f = CF;
		Run(0x8000, {0xED, c.op}, c.start);
		EXPECT_EQ(bool(cpu->f & PV), c.pv) << int(c.op) << " at " << c.start;
		EXPECT_TRUE(cpu->f & CF);
	}
	cpu->iff2 = 0;
	cpu->ei_at = -1;
	Run(0x8000, {0xED, 0x57});
	EXPECT_FALSE(cpu->f & PV);
	EXPECT_EQ(cpu->f, SF | CF);
}

TEST_F(Z80, IndexedBitCopiesToRegister)
{
	cpu->ix = 0x9000;
	cpu->bc = 0x1111;
	Poke(0x9005, {0x81});
	EXPECT_EQ(Run(0x8000, {0xDD, 0xCB, 0x05, 0x00}), 23); // RLC (IX+5),B
	EXPECT_EQ(memory.ReadByte(0x9005), 0x03);
	EXPECT_EQ(cpu->b, 0x03);
	EXPECT_EQ(cpu->memptr, 0x9005);
	const word regs[] = {cpu->bc, cpu->de, cpu->hl, cpu->af};
	EXPECT_EQ(Run(0x8000, {0xDD, 0xCB, 0x05, 0x06}), 23); // RLC (IX+5): no register
	EXPECT_EQ(memory.ReadByte(0x9005), 0x06);
	EXPECT_EQ(cpu->bc, regs[0]);
	EXPECT_EQ(cpu->de, regs[1]);
	EXPECT_EQ(cpu->hl, regs[2]);
	EXPECT_EQ(cpu->a, regs[3] >> 8);
	// FD CB d 7E: BIT 7,(IY+d) in 20 T-states, bits 5 and 3 from the address's high byte.
	cpu->iy = 0x2800 + 0x10; // + d = 0x2808 after d = -8
	Poke(0x2808, {0x80});
	EXPECT_EQ(Run(0x8000, {0xFD, 0xCB, 0xF8, 0x7E}), 20);
	EXPECT_EQ(cpu->f & (SF | ZF | F5 | F3 | HF), SF | F5 | F3 | HF);
	// Address wrap of IX + d.
	cpu->ix = 0xFFFF;
	Poke(0x0000, {0x01});
	Run(0x8000, {0xDD, 0xCB, 0x01, 0xC6}); // SET 0,(IX+1)
	EXPECT_EQ(cpu->memptr, 0x0000);
	Run(0x8000, {0xDD, 0xCB, 0x80, 0xFE}); // SET 7,(IX-128)
	EXPECT_EQ(cpu->memptr, 0xFF7F);
	EXPECT_EQ(memory.ReadByte(0xFF7F), 0x80);
}

TEST_F(Z80, LdirWithBcZeroCopies65536Bytes)
{
	cpu->hl = 0x8000;
	cpu->de = 0x8000;
	cpu->bc = 0;
	Poke(0x7000, {0xED, 0xB0});
	cpu->pc = 0x7000;
	int steps = 0;
	for(; cpu->pc == 0x7000 && steps < 70000; ++steps)
	{
		cpu->t = 1000;
		devices.FrameUpdate();
		cpu->Step();
		ASSERT_EQ(cpu->t - 1000, cpu->pc == 0x7000 ? 21 : 16) << steps;
	}
	EXPECT_EQ(steps, 65536);
	EXPECT_EQ(cpu->bc, 0);
	EXPECT_EQ(cpu->hl, 0x8000);
	EXPECT_FALSE(cpu->f & PV);
}

TEST_F(Z80, BlockSearchAndOutput)
{
	// CPIR finding A at the first byte stops at once with Z and P/V = (BC != 0).
	cpu->a = 0x42;
	cpu->hl = 0x9000;
	cpu->bc = 5;
	Poke(0x9000, {0x42});
	EXPECT_EQ(Run(0x8000, {0xED, 0xB1}), 16);
	EXPECT_EQ(cpu->pc, 0x8002);
	EXPECT_TRUE(cpu->f & ZF);
	EXPECT_TRUE(cpu->f & PV);
	EXPECT_EQ(cpu->bc, 4);
	// OTIR with B = 1: one byte in 16 T-states, P/V = 0.
	cpu->bc = 0x01FF;
	probe->Start();
	EXPECT_EQ(Run(0x8000, {0xED, 0xB3}), 16);
	EXPECT_FALSE(cpu->f & PV);
	ASSERT_EQ(probe->accesses.size(), 1u);
	EXPECT_EQ(probe->accesses[0].port, 0x00FF); // the port with the decremented B
}

// Port accesses reach the device table with the T-state of the access.
TEST_F(Z80, PortAccessTStates)
{
	struct eCase
	{
		std::vector<byte> code;
		int tact; // offset of the access from the instruction's first T-state
		int length;
	};
	const eCase cases[] = {
		{{0xDB, 0xFF}, 11, 11},       // IN A,(FF)
		{{0xD3, 0xFF}, 11, 11},       // OUT (FF),A
		{{0xED, 0x78}, 12, 12},       // IN A,(C)
		{{0xED, 0x70}, 12, 12},       // IN F,(C)
		{{0xED, 0x79}, 12, 12},       // OUT (C),A
		{{0xED, 0x71}, 12, 12},       // OUT (C),0
		{{0xED, 0xA2}, 16, 16},       // INI
		{{0xED, 0xA3}, 16, 16},       // OUTI
		{{0xED, 0xB2}, 16, 21},       // INIR, repeating
		{{0xDD, 0xED, 0x78}, 16, 16}, // IN A,(C) after a dropped DD
	};
	for(const eCase& c : cases)
	{
		cpu->bc = 0x05FF;
		cpu->a = 0x12;
		cpu->hl = 0x9000;
		probe->Start();
		Poke(0x8000, c.code);
		cpu->pc = 0x8000;
		cpu->t = 2000;
		cpu->Step();
		EXPECT_EQ(cpu->t - 2000, c.length) << int(c.code[0]) << " " << int(c.code[1]);
		ASSERT_EQ(probe->accesses.size(), 1u) << int(c.code[1]);
		EXPECT_EQ(probe->accesses[0].tact, 2000 + c.tact) << int(c.code[0]) << " " << int(c.code[1]);
	}
	// IN F,(C) from a port nobody else answers: S, 5, 3, P/V set, Z clear, C kept.
	probe->answer = 0xFF;
	cpu->f = CF;
	Run(0x8000, {0xED, 0x70});
	EXPECT_EQ(cpu->f, SF | F5 | F3 | PV | CF);
}

// Each memory write first brings the ULA up to the write's T-state. Starting in the top
// border, where the beam stops exactly at the T-state it is given, the beam after the
// instruction shows the T-state of its last write.
TEST_F(Z80, MemoryWritesCatchUpTheUla)
{
	struct eCase
	{
		std::vector<byte> code;
		int tact;
	};
	const eCase cases[] = {
		{{0x77}, 7},                      // LD (HL),A
		{{0x36, 0x55}, 10},               // LD (HL),n
		{{0x34}, 11},                     // INC (HL)
		{{0x02}, 7},                      // LD (BC),A
		{{0x32, 0x00, 0x50}, 13},         // LD (nn),A
		{{0x22, 0x00, 0x50}, 16},         // LD (nn),HL: H last, at +16
		{{0xC5}, 11},                     // PUSH BC
		{{0xCD, 0x00, 0x50}, 4},          // CALL nn
		{{0xFF}, 4},                      // RST 38
		{{0xE3}, 4},                      // EX (SP),HL
		{{0xCB, 0xC6}, 8},                // SET 0,(HL)
		{{0xED, 0x43, 0x00, 0x50}, 8},    // LD (nn),BC
		{{0xED, 0x63, 0x00, 0x50}, 20},   // LD (nn),HL (ED form): H at +20
		{{0xED, 0x67}, 8},                // RRD
		{{0xED, 0xA0}, 16},               // LDI
		{{0xED, 0xA2}, 16},               // INI
		{{0xDD, 0x77, 0x01}, 8},          // LD (IX+1),A
		{{0xDD, 0x36, 0x01, 0x55}, 8},    // LD (IX+1),n
		{{0xDD, 0x34, 0x01}, 8},          // INC (IX+1)
		{{0xDD, 0xE5}, 8},                // PUSH IX
		{{0xDD, 0x22, 0x00, 0x50}, 8},    // LD (nn),IX
		{{0xDD, 0xE3}, 8},                // EX (SP),IX
		{{0xDD, 0xCB, 0x01, 0xC6}, 12},   // SET 0,(IX+1)
		{{0xDD, 0xC5}, 15},               // PUSH BC after DD: +4
	};
	const int start = eUla::LineTact(0) + 3; // top border line: the beam is exact here
	memory.MapWritableForTest(1, RAM_5); // the screen the beam reads at 4000-5AFF
	for(const eCase& c : cases)
	{
		// Every write lands in the screen page (pixels at 5000, the stack in the attributes).
		cpu->hl = cpu->bc = cpu->de = cpu->ix = 0x5000;
		cpu->sp = 0x5A00;
		Poke(0x8000, c.code);
		cpu->pc = 0x8000;
		cpu->t = start;
		devices.FrameUpdate();
		ASSERT_EQ(ula->BeamTact(), 0);
		cpu->Step();
		EXPECT_EQ(ula->BeamTact(), start + c.tact) << int(c.code[0]) << " " << int(c.code[1 % c.code.size()]);
	}
	// A write to ROM is dropped: it changes nothing, so the beam stays where it was.
	cpu->hl = 0x1000;
	rom->Reset();
	cpu->pc = 0x8000;
	Poke(0x8000, {0x34});
	cpu->t = start;
	devices.FrameUpdate();
	const byte before = memory.ReadByte(0x1000);
	cpu->Step();
	EXPECT_EQ(memory.ReadByte(0x1000), before);
	EXPECT_EQ(ula->BeamTact(), 0);
	EXPECT_EQ(cpu->t - start, 11);
	// A write outside the screen page cannot change the picture: the beam waits for the
	// next write that can, and then draws the memory as it was before that one.
	cpu->hl = 0x9000;
	Poke(0x8000, {0x77, 0x32, 0x00, 0x50});
	cpu->pc = 0x8000;
	cpu->t = start;
	devices.FrameUpdate();
	cpu->Step();
	EXPECT_EQ(ula->BeamTact(), 0);
	cpu->Step();
	EXPECT_EQ(ula->BeamTact(), start + 7 + 13);
}

// What a push leaves on the stack, into the screen page while the beam lags behind, across
// two slots (the high byte at 4000 in the screen, the low one at 3FFF) and elsewhere, in a
// step and inside the frame loop, where the instruction after it runs as well.
TEST_F(Z80, PushesLandWhereverTheStackIs)
{
	struct eCase
	{
		const char* name;
		std::vector<byte> code;
		word pushed;
		int tact; // of the push, past the start
	};
	const eCase cases[] = {
		{"PUSH BC", {0xC5}, 0x1234, 11},
		{"CALL nn", {0xCD, 0x00, 0xD0}, 0x8003, 4},
		{"RST 38", {0xFF}, 0x8001, 4},
		{"PUSH IX", {0xDD, 0xE5}, 0x5678, 8},
		{"PUSH BC after DD", {0xDD, 0xC5}, 0x1234, 15},
	};
	const int start = eUla::LineTact(0) + 3;
	memory.MapWritableForTest(1, RAM_5);
	for(const eCase& c : cases)
		for(const word sp : {word(0x5A00), word(0x4001), word(0x9000)})
			for(const bool in_frame_loop : {false, true})
			{
				SCOPED_TRACE(testing::Message() << c.name << ", sp " << std::hex << sp << (in_frame_loop ? ", frame loop" : ", step"));
				rig.Fill(0x00);
				std::vector<byte> code = c.code;
				code.push_back(0x76); // HALT after it
				Poke(0x8000, code);
				Poke(0x0038, {0x76});
				Poke(0xD000, {0x76});
				cpu->bc = 0x1234;
				cpu->ix = 0x5678;
				cpu->sp = sp;
				cpu->iff1 = cpu->iff2 = 0;
				cpu->halted = 0;
				cpu->pc = 0x8000;
				cpu->t = start;
				devices.FrameUpdate();
				if(in_frame_loop)
				{
					cpu->frame_length = start + 200;
					cpu->Update(0);
					cpu->frame_length = FRAME;
					EXPECT_TRUE(cpu->halted); // the run went on past the push
				}
				else
					cpu->Step();
				const word top = word(sp - 2);
				EXPECT_EQ(cpu->sp, top);
				EXPECT_EQ(memory.ReadByte(top) | memory.ReadByte(word(top + 1)) << 8, c.pushed);
				if(sp != 0x9000)
				{
					EXPECT_EQ(ula->BeamTact(), start + c.tact);
				}
			}
}

TEST_F(Z80, InstructionRules)
{
	cpu->a = 0x37;
	Run(0x8000, {0x97}); // SUB A
	EXPECT_EQ(cpu->af, 0x0042);
	cpu->a = 0x37;
	Run(0x8000, {0xAF}); // XOR A
	EXPECT_EQ(cpu->af, 0x0044);
	cpu->a = 0x80;
	Run(0x8000, {0x87}); // ADD A,A
	EXPECT_EQ(cpu->af, 0x0045);
	cpu->b = 1;
	EXPECT_EQ(Run(0x8000, {0x10, 0x10}), 8);
	EXPECT_EQ(cpu->b, 0);
	EXPECT_EQ(Run(0x8000, {0x10, 0x10}), 13);
	EXPECT_EQ(cpu->b, 0xFF);
	EXPECT_EQ(cpu->pc, 0x8012);
	cpu->sp = 0x0000;
	cpu->bc = 0x1234;
	Run(0x8000, {0xC5});
	EXPECT_EQ(memory.ReadByte(0xFFFF), 0x12);
	EXPECT_EQ(memory.ReadByte(0xFFFE), 0x34);
	cpu->sp = 0xFFFF;
	Poke(0x0000, {0x56});
	Run(0x8000, {0xF1}); // POP AF: F from FFFF, A from 0000
	EXPECT_EQ(cpu->af, 0x5612);
	// CALL NZ not taken still loads memptr; BIT 0,(HL) then shows its high byte's bits 5, 3.
	cpu->f = ZF;
	EXPECT_EQ(Run(0x8000, {0xC4, 0x00, 0x28}), 10);
	EXPECT_EQ(cpu->memptr, 0x2800);
	cpu->hl = 0x9000;
	Poke(0x9000, {0x01});
	Run(0x8000, {0xCB, 0x46});
	EXPECT_EQ(cpu->f & (F5 | F3), F5 | F3);
	// LD A,(nn) then BIT 7,(HL): bits 5, 3 from the high byte of nn + 1.
	Run(0x8000, {0x3A, 0xFF, 0x07});
	Run(0x8000, {0xCB, 0x7E});
	EXPECT_EQ(cpu->f & (F5 | F3), F3);
	cpu->a = 0x00;
	cpu->f = 0x28;
	Run(0x8000, {0x37}); // SCF
	EXPECT_EQ(cpu->f, 0x29);
	cpu->f = CF;
	Run(0x8000, {0x3F}); // CCF
	EXPECT_EQ(cpu->f & (HF | CF), HF);
	cpu->a = 0x00;
	cpu->f = 0;
	Run(0x8000, {0x2F}); // CPL
	EXPECT_EQ(cpu->a, 0xFF);
	EXPECT_EQ(cpu->f, F5 | F3 | HF | NF);
	cpu->a = 0x80;
	cpu->f = SF | ZF | PV;
	Run(0x8000, {0x17}); // RLA
	EXPECT_EQ(cpu->a, 0x00);
	EXPECT_EQ(cpu->f, SF | ZF | PV | CF);
	cpu->b = 0x08;
	Run(0x8000, {0xCB, 0x58}); // BIT 3,B
	EXPECT_EQ(cpu->f & (SF | ZF | PV | F3), F3);
	// Undefined ED: 8 T-states, only pc, R and t change.
	cpu->SetR(0);
	const word af = cpu->af, bc = cpu->bc, hl = cpu->hl, memptr = cpu->memptr;
	EXPECT_EQ(Run(0x8000, {0xED, 0x00}), 8);
	EXPECT_EQ(cpu->pc, 0x8002);
	EXPECT_EQ(cpu->R(), 2);
	EXPECT_EQ(cpu->af, af);
	EXPECT_EQ(cpu->bc, bc);
	EXPECT_EQ(cpu->hl, hl);
	EXPECT_EQ(cpu->memptr, memptr);
	// IM 0 takes the interrupt like IM 1.
	Run(0x8000, {0xED, 0x46});
	EXPECT_EQ(cpu->im, 0);
	cpu->iff1 = cpu->iff2 = 1;
	cpu->ei_at = -1;
	cpu->sp = 0xC000;
	cpu->pc = 0x8000;
	cpu->t = 0;
	cpu->frame_length = 13;
	cpu->Update(32);
	EXPECT_EQ(cpu->pc, 0x0038);
	// LD R,A keeps bit 7; the counter runs in the low seven bits.
	cpu->a = 0xFF;
	Run(0x8000, {0xED, 0x4F});
	EXPECT_EQ(cpu->R(), 0xFF);
	Run(0x8000, {0x00});
	EXPECT_EQ(cpu->R(), 0x80);
}

// The main part of the frame switches TR-DOS and calls the hook before every instruction,
// the interrupt window calls no hook; each sees the pc of the instruction about to run.
namespace
{
struct eHookCall
{
	word pc;
	int page;
	int t;
};
std::vector<eHookCall> hook_calls;
void RecordHook(eZ80* cpu)
{
	hook_calls.push_back({cpu->pc, cpu->rom->Page(), cpu->t});
}
} // namespace

// Operands are read from the page their opcode came from until they run into the next one:
// every instruction with operands, placed so that its bytes end before, on and past a
// 256-byte boundary and the boundary of two 16K slots, run inside the frame loop (after a
// NOP, so that it is fetched through the loop's own fetch) and on its own.
TEST_F(Z80, OperandsAcrossPageBoundaries)
{
	struct eCase
	{
		const char* name;
		std::vector<byte> code;
		void (*check)(eZ80* cpu, eMemory& memory);
	};
	const eCase cases[] = {
		{"LD BC,nn", {0x01, 0x34, 0x12}, [](eZ80* c, eMemory&) { EXPECT_EQ(c->bc, 0x1234); }},
		{"LD A,n", {0x3E, 0x5A}, [](eZ80* c, eMemory&) { EXPECT_EQ(c->a, 0x5A); }},
		{"CP n", {0xFE, 0x37}, [](eZ80* c, eMemory&) { EXPECT_EQ(c->f & ZF, ZF); }},
		{"LD HL,(nn)", {0x2A, 0x00, 0xC0}, [](eZ80* c, eMemory&) { EXPECT_EQ(c->hl, 0xBEEF); }},
		{"LD (nn),A", {0x32, 0x10, 0xC0}, [](eZ80*, eMemory& m) { EXPECT_EQ(m.ReadByte(0xC010), 0x37); }},
		{"JP nn", {0xC3, 0x00, 0xD0}, [](eZ80* c, eMemory&) { EXPECT_EQ(c->pc, 0xD001); }},
		{"CALL nn", {0xCD, 0x00, 0xD0},
			[](eZ80* c, eMemory&) {
				EXPECT_EQ(c->pc, 0xD001);
				EXPECT_EQ(c->sp, 0xEFFE);
			}},
		{"LD IX,nn", {0xDD, 0x21, 0x78, 0x56}, [](eZ80* c, eMemory&) { EXPECT_EQ(c->ix, 0x5678); }},
		{"LD (IX+d),n", {0xDD, 0x36, 0x05, 0x99}, [](eZ80*, eMemory& m) { EXPECT_EQ(m.ReadByte(0xC105), 0x99); }},
		{"LD (nn),BC", {0xED, 0x43, 0x20, 0xC0},
			[](eZ80*, eMemory& m) { EXPECT_EQ(m.ReadByte(0xC020) | m.ReadByte(0xC021) << 8, 0x4321); }},
	};
	for(const eCase& c : cases)
		for(const word boundary : {word(0x8100), word(0x4000)})
			for(int before = 4; before >= -1; --before)
				for(const bool in_frame_loop : {true, false})
				{
					SCOPED_TRACE(testing::Message() << c.name << " ending " << before << " bytes before the byte past " << std::hex
													<< boundary << (in_frame_loop ? ", frame loop" : ", step"));
					rig.Fill(0x00);
					Poke(0xC000, {0xEF, 0xBE});
					Poke(0xD000, {0x76}); // HALT where the jumps go
					const word at = word(boundary - int(c.code.size()) + 2 - before);
					std::vector<byte> code = c.code;
					code.push_back(0x76);
					Poke(at, code);
					Poke(word(at - 1), {0x00});
					cpu->bc = 0x4321;
					cpu->ix = 0xC100;
					cpu->sp = 0xF000;
					cpu->a = 0x37;
					cpu->f = 0;
					cpu->iff1 = cpu->iff2 = 0;
					cpu->halted = 0;
					cpu->t = 0;
					if(in_frame_loop)
					{
						cpu->pc = word(at - 1);
						cpu->frame_length = 100;
						cpu->Update(0);
						cpu->frame_length = FRAME;
						EXPECT_TRUE(cpu->halted);
					}
					else
					{
						cpu->pc = at;
						cpu->Step();
						if(c.code[0] != 0xC3 && c.code[0] != 0xCD)
							EXPECT_EQ(cpu->pc, word(at + c.code.size()));
						else
							cpu->pc = word(cpu->pc + 1); // as past the HALT at the target
					}
					c.check(cpu, memory);
				}
}

TEST_F(Z80, FrameLoopSwitchesAndHooksBeforeEveryInstruction)
{
	rom->Reset(); // 48K BASIC in slot 0
	memory.PagePtr(ROM_TRDOS)[0x3D00] = 0xC3; // JP 8010 in the TR-DOS ROM
	memory.PagePtr(ROM_TRDOS)[0x3D01] = 0x10;
	memory.PagePtr(ROM_TRDOS)[0x3D02] = 0x80;
	Poke(0x8000, {0xC3, 0x00, 0x3D}); // JP 3D00
	Poke(0x8010, {0x00, 0x18, 0xFD}); // NOP; JR 8010
	cpu->pc = 0x8000;
	cpu->t = 0;
	cpu->frame_length = 1000;
	cpu->step_hook = RecordHook;
	hook_calls.clear();
	cpu->Update(32);
	cpu->step_hook = nullptr;
	// The window ran JP 3D00 (10), JP 8010 (10), NOP (4), JR (12) without the hook.
	ASSERT_GT(hook_calls.size(), 10u);
	EXPECT_EQ(hook_calls[0].pc, 0x8010);
	EXPECT_EQ(hook_calls[0].t, 36);
	EXPECT_EQ(hook_calls[0].page, ROM_48);
	int t = 36;
	for(size_t n = 0; n < hook_calls.size(); ++n)
	{
		ASSERT_EQ(hook_calls[n].pc, n % 2 ? 0x8011 : 0x8010) << n;
		ASSERT_EQ(hook_calls[n].t, t) << n;
		t += n % 2 ? 12 : 4;
	}
	EXPECT_EQ(t - 1000, cpu->t);
	// Entering TR-DOS from the main part: the switch comes before the hook sees the pc.
	rom->Reset();
	cpu->pc = 0x8000;
	cpu->t = 100;
	cpu->step_hook = RecordHook;
	hook_calls.clear();
	cpu->Update(32);
	cpu->step_hook = nullptr;
	ASSERT_GT(hook_calls.size(), 3u);
	EXPECT_EQ(hook_calls[0].pc, 0x8000);
	EXPECT_EQ(hook_calls[0].page, ROM_48);
	EXPECT_EQ(hook_calls[1].pc, 0x3D00);
	EXPECT_EQ(hook_calls[1].page, ROM_TRDOS);
	EXPECT_EQ(hook_calls[2].pc, 0x8010);
	EXPECT_EQ(hook_calls[2].page, ROM_48);
	EXPECT_EQ(rom->Page(), ROM_48);
}

// A hook that clears itself (the tape stopping) is not called again in the same frame.
TEST_F(Z80, HookClearingItselfStops)
{
	Poke(0x8000, {0x18, 0xFE}); // JR $
	cpu->pc = 0x8000;
	cpu->t = 100;
	hook_calls.clear();
	cpu->step_hook = [](eZ80* z) {
		RecordHook(z);
		if(hook_calls.size() == 3)
			z->step_hook = nullptr;
	};
	cpu->Update(32);
	EXPECT_EQ(hook_calls.size(), 3u);
	EXPECT_GE(cpu->t, 0);
}

// A hook that asks for certain first bytes is called before those instructions only, in
// the main part of the frame, seeing them before their fetch; assigning a hook again
// brings back a call before every instruction.
TEST_F(Z80, HookCalledOnlyBeforeTheFirstBytesItAsksFor)
{
	static const eOpcodeSet inc_b = [] {
		eOpcodeSet set{};
		set[0x04] = true;
		return set;
	}();
	Poke(0x8000, {0x00, 0x04, 0x18, 0xFC}); // NOP; INC B; JR 8000
	// The same frame without a hook, for what the fetches taken back and done again leave.
	cpu->pc = 0x8000;
	cpu->t = 100;
	cpu->r_low = 0;
	cpu->b = 0;
	cpu->frame_length = 1000;
	cpu->Update(32);
	const byte plain_r = cpu->r_low, plain_b = cpu->b;
	const int plain_t = cpu->t;
	const word plain_pc = cpu->pc;
	cpu->pc = 0x8000;
	cpu->t = 100;
	cpu->r_low = 0;
	cpu->b = 0;
	cpu->step_hook = RecordHook;
	cpu->step_hook.CallOnlyBefore(inc_b);
	hook_calls.clear();
	cpu->Update(32);
	EXPECT_EQ(cpu->r_low, plain_r);
	EXPECT_EQ(cpu->b, plain_b);
	EXPECT_EQ(cpu->t, plain_t);
	EXPECT_EQ(cpu->pc, plain_pc);
	ASSERT_GT(hook_calls.size(), 10u);
	int t = 104; // NOP, then INC B at each turn of the 20-T-state loop
	for(const eHookCall& call : hook_calls)
	{
		ASSERT_EQ(call.pc, 0x8001);
		ASSERT_EQ(call.t, t);
		t += 20;
	}
	// Assigned again: before every instruction.
	cpu->step_hook = RecordHook;
	hook_calls.clear();
	cpu->t = 100;
	cpu->Update(32);
	ASSERT_GT(hook_calls.size(), 10u);
	EXPECT_NE(hook_calls[0].pc, hook_calls[1].pc);
	cpu->step_hook = nullptr;
}

// A hook that moves pc (the tape trap) has the instruction there run next, after the hook
// has seen it too.
TEST_F(Z80, HookMovingPcRunsTheInstructionThere)
{
	Poke(0x8000, {0x04, 0x00}); // INC B; NOP
	Poke(0x9000, {0x0C, 0x18, 0xFE}); // INC C; JR $
	cpu->pc = 0x8000;
	cpu->t = 100;
	cpu->b = cpu->c = 0;
	cpu->frame_length = 200;
	hook_calls.clear();
	cpu->step_hook = [](eZ80* z) {
		RecordHook(z);
		if(z->pc == 0x8000)
			z->pc = 0x9000;
	};
	cpu->Update(32);
	cpu->step_hook = nullptr;
	ASSERT_GE(hook_calls.size(), 3u);
	EXPECT_EQ(hook_calls[0].pc, 0x8000);
	EXPECT_EQ(hook_calls[1].pc, 0x9000);
	EXPECT_EQ(hook_calls[1].t, 100);
	EXPECT_EQ(cpu->b, 0) << "INC B never ran";
	EXPECT_EQ(cpu->c, 1);
}
