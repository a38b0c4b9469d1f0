// The paging lock through snapshots: a 48K snapshot runs with the paging locked, as a 128
// runs 48K BASIC; a 128K one locks exactly when its port 7FFD byte has bit 5; a stored SNA
// and a machine state taken and put back keep the lock.

#include <gtest/gtest.h>

#include <vector>

#include "board/Ram.h"
#include "board/Rom.h"
#include "machine/Vazeze.h"
#include "snapshot/SnaFile.h"
#include "snapshot/Snapshot.h"
#include "snapshot/State.h"
#include "z80/Z80.h"

namespace
{
constexpr size_t SNA_48K = 49179, SNA_128K = 131103, SNA_PORT_AT = 49181;
constexpr size_t Z80_HEADER = 30;

void PutWord(std::vector<byte>& d, size_t at, word v)
{
	d[at] = byte(v);
	d[at + 1] = byte(v >> 8);
}

std::vector<byte> Sna(size_t size, byte port = 0)
{
	std::vector<byte> d(size, 0);
	PutWord(d, 23, 0x8000); // SP
	if(size != SNA_48K)
		d[SNA_PORT_AT] = port;
	return d;
}

// Version 1 (48K, plain image), or version 2 with a hardware mode and port 7FFD byte.
std::vector<byte> Z80(int version, byte mode = 0, byte port = 0)
{
	std::vector<byte> d(version == 1 ? Z80_HEADER + 3 * 16384 : Z80_HEADER + 2 + 23, 0);
	PutWord(d, 8, 0x8000); // SP
	if(version == 1)
	{
		PutWord(d, 6, 0x8000); // PC
		return d;
	}
	d[Z80_HEADER] = 23; // the additional header's length
	PutWord(d, Z80_HEADER + 2, 0x8000); // PC
	d[Z80_HEADER + 4] = mode;
	d[Z80_HEADER + 5] = port;
	return d;
}

bool Locked(const eVazeze& m)
{
	return m.Device<eRam>(DEVICE_RAM)->Locked() && m.Device<eRom>(DEVICE_ROM)->Locked();
}
} // namespace

TEST(PagingLockSnapshot, FortyEightKSnapshotsLockAndEach128kOneKeepsItsBit)
{
	struct eCase
	{
		const char* name;
		const char* type;
		std::vector<byte> file;
		bool locked;
		int slot3;
	};
	const eCase cases[] = {
		{"SNA 48K", "sna", Sna(SNA_48K), true, RAM_0},
		{"SNA 128K", "sna", Sna(SNA_128K, 0x13), false, RAM_0 + 3},
		{"SNA 128K locked", "sna", Sna(SNA_128K, 0x33), true, RAM_0 + 3},
		{"Z80 version 1", "z80", Z80(1), true, RAM_0},
		{"Z80 48K hardware", "z80", Z80(2, 0, 0x07), true, RAM_0},
		{"Z80 128K", "z80", Z80(2, 3, 0x16), false, RAM_0 + 6},
		{"Z80 128K locked", "z80", Z80(2, 4, 0x36), true, RAM_0 + 6},
	};
	for(const eCase& c : cases)
	{
		eVazeze m;
		eLoadError why;
		ASSERT_TRUE(xSnapshot::Load(&m, c.type, c.file.data(), c.file.size(), &why)) << c.name << ": " << why.text;
		EXPECT_EQ(Locked(m), c.locked) << c.name;
		EXPECT_EQ(m.Memory()->Page(3), c.slot3) << c.name;
		m.Devices().Out(0x7FFD, 0x11, 0);
		EXPECT_EQ(m.Memory()->Page(3), c.locked ? c.slot3 : RAM_0 + 1) << c.name << ": a later write";
	}
}

TEST(PagingLockSnapshot, AStored128kSnaAndATakenStateKeepTheLock)
{
	for(bool lock : {false, true})
	{
		eVazeze m;
		m.ResetInto128kEditor();
		m.Devices().Out(0x7FFD, byte(0x05 | (lock ? 0x20 : 0)), 0);
		xSnapshot::eState state;
		eLoadError why;
		ASSERT_TRUE(xSnapshot::CaptureSna(&m, &state, &why)) << why.text;
		const std::vector<byte> sna = xSnapshot::WriteSna(state);
		ASSERT_EQ(sna.size(), xSnapshot::SNA_128K_SIX_SIZE);
		EXPECT_EQ(sna[SNA_PORT_AT] & 0x20, lock ? 0x20 : 0) << "stored with lock " << lock;

		eVazeze loaded;
		ASSERT_TRUE(xSnapshot::Load(&loaded, "sna", sna.data(), sna.size(), &why)) << why.text;
		EXPECT_EQ(Locked(loaded), lock);

		// A state taken and put back, as rewinding does.
		xSnapshot::eState taken;
		ASSERT_TRUE(taken.Capture(&m, &why)) << why.text;
		eVazeze back;
		xSnapshot::Restore(&back, taken);
		EXPECT_EQ(Locked(back), lock);
		EXPECT_EQ(back.Memory()->Page(3), RAM_0 + 5);
	}
}
