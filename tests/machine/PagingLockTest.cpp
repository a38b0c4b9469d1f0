// Port 7FFD bit 5, the paging lock: the write that sets it still pages RAM, ROM and screen;
// every later write to a port decoded as 7FFD is ignored by all three until a reset. The 48K
// BASIC start sets it, and a 48K program that writes to such a port keeps its picture.

#include <gtest/gtest.h>

#include <cstring>

#include "board/Memory.h"
#include "board/Ram.h"
#include "board/Rom.h"
#include "board/Ula.h"
#include "machine/Vazeze.h"
#include "z80/Z80.h"

namespace
{
struct ePaging
{
	int rom, slot3, screen;
	bool operator==(const ePaging&) const = default;
};
std::ostream& operator<<(std::ostream& os, const ePaging& p)
{
	return os << "ROM " << p.rom << " slot 3 " << p.slot3 << " screen " << p.screen;
}
ePaging PagingOf(const eVazeze& m)
{
	return {m.Memory()->Page(0), m.Memory()->Page(3), m.Device<eUla>(DEVICE_ULA)->ScreenPage()};
}
bool Locked(const eVazeze& m)
{
	return m.Device<eRam>(DEVICE_RAM)->Locked() && m.Device<eRom>(DEVICE_ROM)->Locked();
}
} // namespace

TEST(PagingLock, WritesAfterTheLockAreIgnoredUntilReset)
{
	// Every port with A15 = 0 and A1 = 0 is 7FFD to the 128K, also 00FD and the even 7FFC.
	for(word port : {word(0x7FFD), word(0x00FD), word(0x3FFD), word(0x7FFC)})
	{
		eVazeze m;
		m.ResetInto128kEditor();
		m.Devices().Out(port, 0x20 | 0x10 | 0x08 | 0x03, 0); // 48K BASIC, shadow screen, RAM 3, lock
		const ePaging locked{ROM_48, RAM_0 + 3, RAM_7};
		EXPECT_EQ(PagingOf(m), locked) << "the locking write pages, port " << port;
		EXPECT_TRUE(Locked(m)) << port;
		for(byte value : {byte(0x00), byte(0x07), byte(0x17)})
		{
			m.Devices().Out(port, value, 0);
			m.Devices().Out(0x7FFD, value, 0);
			EXPECT_EQ(PagingOf(m), locked) << "port " << port << " value " << int(value);
		}
		m.Reset();
		EXPECT_FALSE(Locked(m)) << port;
		m.EnterBasicRoms();
		m.Devices().Out(port, 0x04, 0);
		EXPECT_EQ(PagingOf(m), (ePaging{ROM_128, RAM_0 + 4, RAM_5})) << "paging again after the reset, port " << port;
	}
}

TEST(PagingLock, PortsThe128DoesNotDecodeAs7ffdNeitherLockNorAreLocked)
{
	eVazeze m;
	m.ResetInto128kEditor();
	m.Devices().Out(0xFFFD, 0x3F, 0); // A15 set: the AY's register port
	m.Devices().Out(0x7FFF, 0x3F, 0); // A1 set
	EXPECT_FALSE(Locked(m));
	m.Devices().Out(0x7FFD, 0x06, 0);
	EXPECT_EQ(m.Memory()->Page(3), RAM_0 + 6);
}

TEST(PagingLock, The48kBasicStartLocksAndThe128kEditorStartDoesNot)
{
	eVazeze m;
	m.ResetInto48kBasic();
	EXPECT_TRUE(Locked(m));
	EXPECT_EQ(PagingOf(m), (ePaging{ROM_48, RAM_0, RAM_5}));
	m.ResetInto128kEditor();
	EXPECT_FALSE(Locked(m));
	EXPECT_EQ(m.Memory()->Page(0), ROM_128);
}

// The famous pattern: a 48K game writes 0x7F to port 0xFD (A = 0x7F, so the port is 7FFD),
// which on an unlocked 128 shows the shadow screen of RAM 7 and pages RAM 7 at C000.
TEST(PagingLock, A48kProgramWriting7fToPortFdKeepsItsPicture)
{
	static const byte program[] = {
		0xF3,		// DI
		0x3E, 0x7F, // LD A,7Fh
		0xD3, 0xFD, // OUT (FDh),A
		0x18, 0xFE, // JR $
	};
	struct eCase
	{
		const char* name;
		void (eVazeze::*start)();
		int screen, slot3;
	};
	const eCase cases[] = {
		{"48K BASIC, locked", &eVazeze::ResetInto48kBasic, RAM_5, RAM_0},
		{"128K editor, unlocked", &eVazeze::ResetInto128kEditor, RAM_7, RAM_0 + 7},
	};
	for(const eCase& c : cases)
	{
		eVazeze m;
		(m.*c.start)();
		eMemory* memory = m.Memory();
		// The normal screen's paper white on blue, the shadow screen's black on black.
		std::memset(memory->PagePtr(RAM_5), 0x00, 6144);
		std::memset(memory->PagePtr(RAM_5) + 6144, 0x0F, 768);
		std::memset(memory->PagePtr(RAM_7), 0x00, 6912);
		for(size_t i = 0; i < sizeof(program); ++i)
			memory->WriteByte(word(0x8000 + i), program[i]);
		m.CPU()->pc = 0x8000;
		m.Update();
		m.Update();
		const eUla* ula = m.Device<eUla>(DEVICE_ULA);
		EXPECT_EQ(m.CPU()->pc, 0x8005) << c.name;
		EXPECT_EQ(ula->ScreenPage(), c.screen) << c.name;
		EXPECT_EQ(memory->Page(3), c.slot3) << c.name;
		// The middle of the paper shows blue paper on the normal screen, black on the shadow one.
		const byte middle = ula->Screen()[120 * eUla::WIDTH + 160];
		EXPECT_EQ(middle, c.screen == RAM_5 ? 1 : 0) << c.name;
	}
}
