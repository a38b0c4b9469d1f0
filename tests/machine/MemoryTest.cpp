// ROM and RAM paging through port 7FFD, the TR-DOS switch, 48K mode and ROM image loading.

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "board/Devices.h"
#include "board/Memory.h"
#include "board/Ram.h"
#include "board/Rom.h"
#include "board/Ula.h"

namespace
{
// Memory with the ROM, RAM and ULA devices, as the machine wires them.
struct ePaging
{
	// The mode is set before the reset because the reset chooses the ROM by it: service ROM
	// normally, 48K BASIC in 48K mode.
	explicit ePaging(bool mode48 = false)
	{
		rom = new eRom(&memory);
		ram = new eRam(&memory);
		devices._Add(DEVICE_ROM, rom);
		devices._Add(DEVICE_RAM, ram);
		ula = new eUla(&memory);
		devices._Add(DEVICE_ULA, ula);
		SetMode48(mode48);
		devices.Reset();
	}
	// Changes how the devices answer port 7FFD but moves no page by itself; the slots keep their
	// contents until a reset or a later port write.
	void SetMode48(bool on)
	{
		rom->Mode48k(on);
		ram->Mode48k(on);
		ula->Mode48k(on);
		devices.Init();
	}
	void Out7FFD(byte v) { devices.Out(0x7FFD, v, 0); }
	int Slot(int s) const { return memory.Page(s); }

	// Declared before the device table, so it is destroyed after it: the devices were given a
	// pointer to this memory.
	eMemory memory;
	eDevices devices;
	eRom* rom;
	eRam* ram;
	eUla* ula;
};
} // namespace

TEST(Paging, ResetMapsServiceRomAndRam520)
{
	ePaging m;
	EXPECT_EQ(m.rom->Page(), ROM_SERVICE);
	EXPECT_EQ(m.Slot(0), ROM_SERVICE);
	EXPECT_EQ(m.Slot(1), RAM_5);
	EXPECT_EQ(m.Slot(2), RAM_0 + 2);
	EXPECT_EQ(m.Slot(3), RAM_0);
	ePaging m48(true);
	EXPECT_EQ(m48.Slot(0), ROM_48);
	EXPECT_EQ(m48.rom->Page(), ROM_48);
}

struct ePagingCase
{
	// Also becomes the suffix of the generated test's name, so it must be unique and hold only
	// letters, digits and underscores.
	const char* name;
	bool leave_trdos_first; // run from RAM after paging TR-DOS in, so the page field says ROM_48
	byte writes[3];
	int write_count;
	int slot0, slot1, slot2, slot3;
};

// GoogleTest finds this by argument type and prints the name in failures instead of the raw bytes
// of the struct.
void PrintTo(const ePagingCase& c, std::ostream* os)
{
	*os << c.name;
}

class PagingTable : public testing::TestWithParam<ePagingCase>
{
};

TEST_P(PagingTable, SlotsAfterWrites)
{
	const ePagingCase& c = GetParam();
	ePaging m;
	if(c.leave_trdos_first)
	{
		// Bit 4 picks a ROM within the current pair. From the service ROM it gives TR-DOS, and
		// leaving that for RAM lands in 48K BASIC, which puts the later writes in the 128K/48K
		// pair.
		m.Out7FFD(0x10);
		ASSERT_EQ(m.Slot(0), ROM_TRDOS);
		m.rom->TrDosSwitch(0x4000);
		ASSERT_EQ(m.rom->Page(), ROM_48);
	}
	for(int i = 0; i < c.write_count; ++i)
		m.Out7FFD(c.writes[i]);
	EXPECT_EQ(m.Slot(0), c.slot0);
	EXPECT_EQ(m.Slot(1), c.slot1);
	EXPECT_EQ(m.Slot(2), c.slot2);
	EXPECT_EQ(m.Slot(3), c.slot3);
}

// In the lock case 21h is bit 5 plus RAM 1: that write still pages, then 03h is ignored and slot 3
// stays on RAM 1. In the screen case 0Bh is bit 3 plus RAM 3, and only the RAM number reaches a
// slot.
INSTANTIATE_TEST_SUITE_P(Port7FFD, PagingTable,
	testing::Values(ePagingCase{"service_pair_bit4_set", false, {0x10}, 1, ROM_TRDOS, RAM_5, RAM_0 + 2, RAM_0},
		ePagingCase{"service_pair_bit4_clear", false, {0x10, 0x00}, 2, ROM_SERVICE, RAM_5, RAM_0 + 2, RAM_0},
		ePagingCase{"basic_pair_128_editor", true, {0x00}, 1, ROM_128, RAM_5, RAM_0 + 2, RAM_0},
		ePagingCase{"basic_pair_48_basic", true, {0x10}, 1, ROM_48, RAM_5, RAM_0 + 2, RAM_0},
		ePagingCase{"ram7_high_slot_only", false, {0x07}, 1, ROM_SERVICE, RAM_5, RAM_0 + 2, RAM_7},
		ePagingCase{"lock_bit_fixes_the_paging", false, {0x21, 0x03}, 2, ROM_SERVICE, RAM_5, RAM_0 + 2, RAM_0 + 1},
		ePagingCase{"screen_bit_changes_no_page", true, {0x0B}, 1, ROM_128, RAM_5, RAM_0 + 2, RAM_0 + 3}),
	[](const testing::TestParamInfo<ePagingCase>& info) { return std::string(info.param.name); });

// A port pages when A15 and A1 are both 0. So 0001h pages, while 80FDh fails on A15 and 00FEh on
// A1.
TEST(Paging, Port7FFDDecodesA15AndA1Only)
{
	struct
	{
		word port;
		bool pages;
	} cases[] = {{0x7FFD, true}, {0x1FFD, true}, {0x7FFC, true}, {0x0001, true}, {0xFFFD, false}, {0x7FFF, false},
		{0x80FD, false}, {0x00FE, false}};
	for(const auto& c : cases)
	{
		// A new machine for each port, so that RAM 3 paged by one case cannot show up in the next.
		ePaging m;
		m.devices.Out(c.port, 0x03, 0);
		EXPECT_EQ(m.Slot(3), c.pages ? RAM_0 + 3 : RAM_0) << std::hex << c.port;
	}
}

TEST(Paging, WritesToSlotZeroAreDropped)
{
	ePaging m;
	const byte before = m.memory.ReadByte(0x0000);
	// The complement differs from the old value in every bit, so a write that got through could
	// not go unnoticed.
	m.memory.WriteByte(0x0000, byte(~before));
	EXPECT_EQ(m.memory.ReadByte(0x0000), before);
	EXPECT_EQ(m.memory.PagePtr(ROM_SERVICE)[0], before);
}

TEST(Paging, RamPage5IsSeenThroughSlot1AndSlot3)
{
	ePaging m;
	// Slot 1 already holds RAM 5, so the same page now sits at both 4000h and C000h.
	m.Out7FFD(0x05);
	m.memory.WriteByte(0x4000, 0xA5);
	EXPECT_EQ(m.memory.ReadByte(0xC000), 0xA5);
	m.memory.WriteByte(0xC001, 0x5A);
	EXPECT_EQ(m.memory.ReadByte(0x4001), 0x5A);
	EXPECT_EQ(m.memory.PagePtr(RAM_5)[1], 0x5A);
}

// The switch pages TR-DOS in for addresses 3D00h to 3DFFh, and only from 48K BASIC; an address of
// 4000h or above pages it out again. The calls probe both edges of each range.
TEST(Paging, TrDosSwitchOnlyFrom48kBasic)
{
	ePaging m;
	m.rom->TrDosSwitch(0x3D00); // service ROM: no switch
	EXPECT_EQ(m.rom->Page(), ROM_SERVICE);
	m.Out7FFD(0x10);
	m.rom->TrDosSwitch(0x4000); // TR-DOS left into RAM: 48K BASIC
	m.Out7FFD(0x00);			// 128K editor
	ASSERT_EQ(m.rom->Page(), ROM_128);
	m.rom->TrDosSwitch(0x3D2F);
	EXPECT_EQ(m.Slot(0), ROM_128);
	m.Out7FFD(0x10);
	m.rom->TrDosSwitch(0x3CFF);
	EXPECT_EQ(m.Slot(0), ROM_48);
	m.rom->TrDosSwitch(0x3DFF);
	EXPECT_EQ(m.Slot(0), ROM_TRDOS);
	m.rom->TrDosSwitch(0x3FFF); // still ROM
	EXPECT_EQ(m.Slot(0), ROM_TRDOS);
	m.rom->TrDosSwitch(0x4000);
	EXPECT_EQ(m.Slot(0), ROM_48);
}

TEST(Paging, DirectSetPageLeavesThePageField)
{
	ePaging m(true);
	// Pages the slot behind the ROM device's back. The switch decides by the device's own page
	// field, so slot and field disagree until 3D13h brings TR-DOS in properly.
	m.memory.SetPage(0, ROM_TRDOS);
	m.rom->TrDosSwitch(0x8000); // field says ROM_48: no way back
	EXPECT_EQ(m.Slot(0), ROM_TRDOS);
	EXPECT_EQ(m.rom->Page(), ROM_48);
	m.rom->TrDosSwitch(0x3D13);
	EXPECT_EQ(m.rom->Page(), ROM_TRDOS);
	m.rom->TrDosSwitch(0x5D00);
	EXPECT_EQ(m.Slot(0), ROM_48);
}

TEST(Paging, Mode48kTurnsPort7FFDOff)
{
	ePaging m;
	m.SetMode48(true);
	// None of these values has lock bit 5 set, so only 48K mode can explain why nothing pages.
	for(byte v : {byte(0x17), byte(0x10), byte(0x07)})
		m.Out7FFD(v);
	EXPECT_EQ(m.Slot(0), ROM_SERVICE); // nothing reset, nothing paged
	EXPECT_EQ(m.Slot(3), RAM_0);
	m.devices.Reset();
	EXPECT_EQ(m.Slot(0), ROM_48);
	m.SetMode48(false);
	m.Out7FFD(0x06);
	EXPECT_EQ(m.Slot(3), RAM_0 + 6);
	// The reset left 48K BASIC in, so 06h with bit 4 clear selects the other ROM of that pair, the
	// 128K editor.
	EXPECT_EQ(m.Slot(0), ROM_128);
}

TEST(Paging, PageOfUnmappedSlotIsMinusOne)
{
	eMemory memory;
	EXPECT_EQ(memory.Page(2), -1);
	memory.SetPage(2, RAM_7);
	EXPECT_EQ(memory.Page(2), RAM_7);
}

namespace
{
// Runs a test body in a fresh temporary working directory with a res/rom folder.
class TempCwd
{
public:
	TempCwd()
	{
		// A writable array, because mkdtemp replaces the X characters in place.
		char tmpl[] = "/tmp/zorvexa-rom-XXXXXX";
		dir = mkdtemp(tmpl);
		// With a null buffer getcwd allocates the string itself; the destructor needs it to go
		// back and then frees it.
		old = getcwd(nullptr, 0);
		EXPECT_EQ(chdir(dir.c_str()), 0);
		std::system("mkdir -p res/rom");
	}
	~TempCwd()
	{
		// Leaves the directory before it is deleted, so the process is not left in a removed one.
		EXPECT_EQ(chdir(old), 0);
		std::free(old);
		std::system(("rm -rf '" + dir + "'").c_str());
	}
	void Write(const char* name, size_t size, byte fill)
	{
		FILE* f = std::fopen(name, "wb");
		for(size_t i = 0; i < size; ++i)
			std::fputc(fill, f);
		std::fclose(f);
	}

private:
	std::string dir;
	char* old;
};
} // namespace

// A page takes 16384 bytes. The four images cover an exact fit, a file that ends early, one that
// is too long and is cut at the page end, and dos513f.rom, which is never written.
TEST(RomImages, MissingAndShortFilesAreFilledWithFFAndReported)
{
	TempCwd cwd;
	cwd.Write("res/rom/sos128.rom", 16384, 0x11);
	cwd.Write("res/rom/sos48.rom", 100, 0x22);
	cwd.Write("res/rom/service.rom", 20000, 0x33);
	eMemory memory;
	eRom rom(&memory);
	testing::internal::CaptureStderr();
	rom.Init();
	const std::string err = testing::internal::GetCapturedStderr();
	EXPECT_EQ(memory.PagePtr(ROM_128)[16383], 0x11);
	EXPECT_EQ(memory.PagePtr(ROM_48)[99], 0x22);
	EXPECT_EQ(memory.PagePtr(ROM_48)[100], 0xFF);
	EXPECT_EQ(memory.PagePtr(ROM_SERVICE)[16383], 0x33);
	EXPECT_EQ(memory.PagePtr(ROM_TRDOS)[0], 0xFF);
	EXPECT_EQ(memory.PagePtr(RAM_0)[0], 0x00); // the next page is untouched by the longer file
	// One line for each bad image, naming it and what will not work.
	EXPECT_NE(err.find("res/rom/sos48.rom"), std::string::npos);
	EXPECT_NE(err.find("res/rom/dos513f.rom"), std::string::npos);
	EXPECT_NE(err.find("TR-DOS"), std::string::npos);
	EXPECT_EQ(err.find("sos128"), std::string::npos);
	// One line each for the short and the missing image; the overlong service ROM is not reported.
	EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 2);
}

// The opcode fetch map shows what the read map shows, 256 bytes at a time, except the
// window left out, whichever of the two changed last.
TEST(Paging, FetchMapFollowsTheReadMapOutsideItsWindow)
{
	eMemory memory;
	auto expect_map = [&](unsigned from, unsigned span, const char* what) {
		for(int p = 0; p < eMemory::FETCH_PAGES; ++p)
		{
			// Compares 256-byte page numbers: 3D00h with span 100h leaves out just page 3Dh. The
			// sum is unsigned because 4000h + C000h is 10000h, which gives the end page 100h and
			// would not fit in 16 bits.
			const bool left_out = unsigned(p) >= from >> 8 && unsigned(p) < (from + span) >> 8;
			// A 16K slot holds 64 fetch pages. Page 7Fh is 127, so it lies in slot 1 at offset 63
			// * 256 = 16128.
			const byte* expected = left_out ? nullptr : memory.Map().read[p / 64] + (p % 64) * 256;
			ASSERT_EQ(memory.Map().fetch[p], expected) << what << ", page " << std::hex << p;
		}
	};
	// Different RAM in each slot gives each its own pointer, so a fetch page taken from the wrong
	// slot shows.
	for(int s = 0; s < eMemory::SLOT_COUNT; ++s)
		memory.SetPage(s, RAM_0 + s);
	expect_map(0, 0, "no window");
	memory.FetchWindow(0x3D00, 0x100);
	expect_map(0x3D00, 0x100, "the 48K ROM's window");
	memory.SetPage(0, ROM_TRDOS);
	memory.SetPage(3, RAM_7);
	expect_map(0x3D00, 0x100, "slots paged after the window was set");
	memory.FetchWindow(0x4000, 0xC000);
	expect_map(0x4000, 0xC000, "the TR-DOS ROM's window");
	memory.MapWritableForTest(0, RAM_0 + 2);
	expect_map(0x4000, 0xC000, "a test rig's RAM in slot 0");
	memory.FetchWindow(0, 0);
	expect_map(0, 0, "the window cleared");
}

// The processor's copy of the map equals the map after every kind of change, and is left
// alone once the copy is stopped.
TEST(Paging, MirroredMapFollowsEveryChange)
{
	eMemory memory;
	eMemoryMap copy{};
	auto same = [&](const eMemoryMap& m) {
		for(int s = 0; s < eMemory::SLOT_COUNT; ++s)
		{
			if(m.read[s] != memory.Map().read[s] || m.write[s] != memory.Map().write[s])
				return false;
		}
		for(int p = 0; p < eMemory::FETCH_PAGES; ++p)
		{
			if(m.fetch[p] != memory.Map().fetch[p])
				return false;
		}
		return true;
	};
	// Maps a page first, so the initial fill has a pointer to copy that the zeroed copy lacks.
	memory.SetPage(1, RAM_5);
	memory.MirrorTo(&copy);
	EXPECT_TRUE(same(copy)) << "filled when the copy starts";
	// The changes build on each other, so their order matters: the page under the window needs the
	// window set just before it.
	const struct
	{
		const char* what;
		void (*change)(eMemory&);
	} changes[] = {
		{"a page in slot 0", [](eMemory& m) { m.SetPage(0, ROM_48); }},
		{"a page in slot 3", [](eMemory& m) { m.SetPage(3, RAM_7); }},
		{"a fetch window", [](eMemory& m) { m.FetchWindow(0x3D00, 0x100); }},
		{"a page under the window", [](eMemory& m) { m.SetPage(0, ROM_TRDOS); }},
		{"a wide window", [](eMemory& m) { m.FetchWindow(0x4000, 0xC000); }},
		{"a test rig's RAM in slot 0", [](eMemory& m) { m.MapWritableForTest(0, RAM_0 + 2); }},
		{"the window cleared", [](eMemory& m) { m.FetchWindow(0, 0); }},
	};
	for(const auto& c : changes)
	{
		c.change(memory);
		EXPECT_TRUE(same(copy)) << c.what;
	}
	memory.MirrorTo(nullptr);
	const eMemoryMap before = copy;
	memory.SetPage(2, RAM_0 + 4);
	EXPECT_EQ(copy.read[2], before.read[2]) << "a stopped copy is left alone";
	// Shows that the map did move on, without which the check above would prove nothing.
	EXPECT_FALSE(same(copy));
}
