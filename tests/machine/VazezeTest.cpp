// The machine's frame loop: the T-state counter, the overrun carried into the next frame,
// reset, a machine stopped by DI + HALT, and the starts into each of its systems.

#include <gtest/gtest.h>

#include "board/Memory.h"
#include "board/Rom.h"
#include "machine/Vazeze.h"
#include "z80/Z80.h"

namespace
{
// Starts the processor at `pc` in RAM with the given code, interrupts off.
void Load(eVazeze& m, word pc, std::initializer_list<byte> code)
{
	word a = pc;
	for(byte b : code)
		m.Memory()->WriteByte(a++, b);
	m.CPU()->pc = pc;
	m.CPU()->iff1 = m.CPU()->iff2 = 0;
}
} // namespace

TEST(Vazeze, CounterGrowsByWholeFramesWhateverTheOverrun)
{
	eVazeze m;
	EXPECT_EQ(m.T(), 0u);
	// LD HL,nn (10 T-states), then a loop of three NOPs and JR (24 T-states).
	Load(m, 0x8000, {0x21, 0x00, 0x00, 0x00, 0x00, 0x00, 0x18, 0xFB});
	m.Update();
	EXPECT_EQ(m.T(), 71680u);
	// 10 + 2986 loops = 71674, then two NOPs end at 71682: 2 T-states late.
	EXPECT_EQ(m.CPU()->t, 2);
	EXPECT_EQ(m.CPU()->pc, 0x8005);
	m.Update();
	// The next frame started at 2, mid-loop, and ended at 71682 after a JR: the same overrun.
	EXPECT_EQ(m.CPU()->t, 2);
	EXPECT_EQ(m.CPU()->pc, 0x8003);
	EXPECT_EQ(m.T(), 2u * 71680u);
	m.Reset();
	EXPECT_EQ(m.T(), 2u * 71680u);
	for(int i = 0; i < 5; ++i)
		m.Update();
	EXPECT_EQ(m.T(), 7u * 71680u);
}

TEST(Vazeze, DiHaltStopsTheProcessorButFramesGoOn)
{
	eVazeze m;
	Load(m, 0x8000, {0xF3, 0x76}); // DI; HALT
	m.Update();
	EXPECT_EQ(m.CPU()->halted, 1);
	const int t = m.CPU()->t;
	const byte r = m.CPU()->R();
	for(int i = 0; i < 3; ++i)
		m.Update();
	EXPECT_EQ(m.CPU()->t, t);
	EXPECT_EQ(m.CPU()->R(), r);
	EXPECT_EQ(m.CPU()->pc, 0x8002);
	EXPECT_EQ(m.T(), 4u * 71680u);
}

TEST(Vazeze, ResetStartsTheServiceRomOr48kBasic)
{
	eVazeze m;
	m.CPU()->pc = 0x1234;
	m.Reset();
	EXPECT_EQ(m.CPU()->pc, 0);
	EXPECT_EQ(m.Memory()->Page(0), ROM_SERVICE);
	m.Mode48k(true);
	m.Reset();
	EXPECT_EQ(m.Memory()->Page(0), ROM_48);
	// 48K mode: port 7FFD reaches no device.
	m.Devices().Out(0x7FFD, 0x07, 0);
	EXPECT_EQ(m.Memory()->Page(3), RAM_0);
	m.Mode48k(false);
	m.Devices().Out(0x7FFD, 0x07, 0);
	EXPECT_EQ(m.Memory()->Page(3), RAM_7);
}

// Each start leaves the processor at 0 with a ROM in that the ROM device knows, so that a
// later port 7FFD write pages as on the real machine: bit 4 chooses within the pair (48K
// BASIC has the paging locked, so a write there changes nothing).
TEST(Vazeze, EachStartTellsTheRomDeviceWhichRomIsIn)
{
	struct eCase
	{
		const char* name;
		void (eVazeze::*start)();
		bool mode48;
		int rom;        // paged in after the start
		byte write;     // then written to port 7FFD
		int after;      // the ROM it pages in
	};
	const eCase cases[] = {
		{"service menu", &eVazeze::ResetIntoServiceMenu, false, ROM_SERVICE, 0x10, ROM_TRDOS},
		{"128K editor", &eVazeze::ResetInto128kEditor, false, ROM_128, 0x10, ROM_48},
		{"48K BASIC (locked)", &eVazeze::ResetInto48kBasic, false, ROM_48, 0x00, ROM_48},
		{"TR-DOS", &eVazeze::ResetIntoTrDos, false, ROM_TRDOS, 0x00, ROM_SERVICE},
		// 48K mode: port 7FFD reaches no device; TR-DOS comes in through the interface.
		{"service menu, 48K", &eVazeze::ResetIntoServiceMenu, true, ROM_48, 0x00, ROM_48},
		{"128K editor, 48K", &eVazeze::ResetInto128kEditor, true, ROM_48, 0x00, ROM_48},
		{"48K BASIC, 48K", &eVazeze::ResetInto48kBasic, true, ROM_48, 0x00, ROM_48},
		{"TR-DOS, 48K", &eVazeze::ResetIntoTrDos, true, ROM_TRDOS, 0x00, ROM_TRDOS},
	};
	for(const eCase& c : cases)
	{
		eVazeze m;
		m.Mode48k(c.mode48);
		m.Devices().Out(0x7FFD, 0x17, 0); // leave another ROM and RAM 7 in first
		m.CPU()->pc = 0x1234;
		(m.*c.start)();
		EXPECT_EQ(m.CPU()->pc, 0) << c.name;
		EXPECT_EQ(m.Device<eRom>(DEVICE_ROM)->Page(), c.rom) << c.name;
		EXPECT_EQ(m.Memory()->Page(0), c.rom) << c.name;
		EXPECT_EQ(m.Memory()->Page(3), RAM_0) << c.name;
		m.Devices().Out(0x7FFD, c.write, 0);
		EXPECT_EQ(m.Memory()->Page(0), c.after) << c.name;
	}
}
