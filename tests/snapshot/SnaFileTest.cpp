// SNA snapshots: loading handmade 48K and 128K files, refusing damaged ones without touching
// the machine, and storing the running machine in both modes.

#include <gtest/gtest.h>

#include <memory>

#include "snapshot/Snapshot.h"
#include "tests/snapshot/SnapshotKit.h"

using namespace xTest;

namespace
{
constexpr size_t SNA_48K = 49179, SNA_128K = 131103, SNA_128K_SIX = 147487;
constexpr size_t HEADER = 27, EXTRA_AT = 49183;

// A handmade SNA file: the header's registers, RAM blocks filled with patterns.
struct eSna
{
	explicit eSna(size_t size) : d(size, 0)
	{
		d[0] = 0x3F; // I
		Word(1, 0x1122); // HL'
		Word(3, 0x3344); // DE'
		Word(5, 0x5566); // BC'
		Word(7, 0x7788); // AF'
		Word(9, 0x99AA); // HL
		Word(11, 0xBBCC); // DE
		Word(13, 0xDDEE); // BC
		Word(15, 0x5C3A); // IY
		Word(17, 0x1357); // IX
		d[19] = 0x04; // interrupts enabled
		d[20] = 0x85; // R
		Word(21, 0x2468); // AF
		Word(23, 0x8000); // SP
		d[25] = 1; // IM
		d[26] = 3; // border
		for(int n = 0; n < 3; ++n)
			FillPattern(Block(n), 100 + n);
	}
	void Word(size_t at, word v)
	{
		d[at] = byte(v);
		d[at + 1] = byte(v >> 8);
	}
	byte* Block(int n) { return d.data() + HEADER + n * PAGE; }
	byte* Extra(int k) { return d.data() + EXTRA_AT + k * PAGE; }
	// The registers the header above describes, with PC and SP as given.
	static eRegisters Expected(word pc, word sp)
	{
		return {0x2468, 0xDDEE, 0xBBCC, 0x99AA, 0x7788, 0x5566, 0x3344, 0x1122, 0x1357, 0x5C3A, sp, pc, 0x3F, 0x85, 1, 1, 1};
	}
	bool Load(eVazeze& m, eLoadError* why = nullptr) const { return xSnapshot::Load(&m, "sna", d.data(), d.size(), why); }

	std::vector<byte> d;
};

std::unique_ptr<eVazeze> Machine(bool mode48 = false)
{
	auto m = std::make_unique<eVazeze>();
	if(mode48)
	{
		m->Mode48k(true);
		m->Reset();
	}
	return m;
}

// A machine in a state of its own, to show that a refused load changes nothing.
std::unique_ptr<eVazeze> BusyMachine()
{
	auto m = Machine();
	for(int n = 0; n < 8; ++n)
		FillPattern(m->Memory()->PagePtr(RAM_0 + n), 300 + n);
	m->Devices().Out(0x7FFD, 0x1B, 0);
	m->Devices().Out(0x00FE, 6, 0);
	xZ80::eZ80& c = *m->CPU();
	c.af = 0x0102, c.bc = 0x0304, c.de = 0x0506, c.hl = 0x0708, c.ix = 0x090A, c.iy = 0x0B0C;
	c.sp = 0x0D0E, c.pc = 0x0F10, c.i = 0x11, c.r_low = 0x12, c.im = 2, c.iff1 = c.iff2 = 1;
	return m;
}
} // namespace

// ---- 48K files: PC comes off the stack ----

struct eStackCase
{
	const char* name;
	word sp;
	int lo_block, lo_offset, hi_block, hi_offset; // where the stacked PC lies in the blocks (5, 2, 0)
	word sp_after;
};
void PrintTo(const eStackCase& c, std::ostream* os)
{
	*os << c.name;
}
class Sna48Stack : public testing::TestWithParam<eStackCase>
{
};

TEST_P(Sna48Stack, PopsPcThroughTheMap)
{
	const eStackCase& c = GetParam();
	eSna sna(SNA_48K);
	sna.Word(23, c.sp);
	sna.Block(c.lo_block)[c.lo_offset] = 0x34;
	sna.Block(c.hi_block)[c.hi_offset] = 0x12;
	auto m = Machine();
	ASSERT_TRUE(sna.Load(*m));
	EXPECT_EQ(eRegisters::Of(*m->CPU()), eSna::Expected(0x1234, c.sp_after));
	EXPECT_EQ(m->Memory()->Page(0), ROM_48);
	EXPECT_EQ(m->Device<eRom>(DEVICE_ROM)->Page(), ROM_48) << "the ROM device knows 48K BASIC is in";
	EXPECT_EQ(m->Memory()->Page(3), RAM_0);
	EXPECT_EQ(m->Device<eUla>(DEVICE_ULA)->Border(), 3);
	std::vector<byte> expect[3];
	for(int n = 0; n < 3; ++n)
		expect[n].assign(sna.Block(n), sna.Block(n) + PAGE);
	EXPECT_TRUE(std::equal(expect[0].begin(), expect[0].end(), RamPage(*m, 5)));
	EXPECT_TRUE(std::equal(expect[1].begin(), expect[1].end(), RamPage(*m, 2)));
	EXPECT_TRUE(std::equal(expect[2].begin(), expect[2].end(), RamPage(*m, 0)));
}

INSTANTIATE_TEST_SUITE_P(Cases, Sna48Stack,
	testing::Values(eStackCase{"top_of_memory", 0xFFFE, 2, 0x3FFE, 2, 0x3FFF, 0x0000},
		eStackCase{"across_slots_1_and_2", 0x7FFF, 0, 0x3FFF, 1, 0x0000, 0x8001},
		eStackCase{"start_of_slot_2", 0x8000, 1, 0x0000, 1, 0x0001, 0x8002}),
	[](const testing::TestParamInfo<eStackCase>& info) { return info.param.name; });

// ---- 128K files: the page at C000 and the pages that follow ----

struct e128Case
{
	const char* name;
	byte port;
	size_t size;
	byte trdos;
	std::vector<int> extra; // the RAM pages of the blocks after the header, in file order
	int slot0, rom_page, screen_page;
};
void PrintTo(const e128Case& c, std::ostream* os)
{
	*os << c.name;
}
class Sna128 : public testing::TestWithParam<e128Case>
{
};

TEST_P(Sna128, PagesAndPortsLandWhereTheyBelong)
{
	const e128Case& c = GetParam();
	eSna sna(c.size);
	sna.Word(49179, 0xC0DE);
	sna.d[49181] = c.port;
	sna.d[49182] = c.trdos;
	FillPattern(sna.Block(2), 200);
	for(size_t k = 0; k < c.extra.size(); ++k)
		FillPattern(sna.Extra(int(k)), c.extra[k]);
	auto m = Machine();
	ASSERT_TRUE(sna.Load(*m));
	const int top = c.port & 7;
	EXPECT_EQ(eRegisters::Of(*m->CPU()), eSna::Expected(0xC0DE, 0x8000));
	EXPECT_EQ(m->Memory()->Page(3), RAM_0 + top);
	EXPECT_EQ(m->Memory()->Page(0), c.slot0);
	EXPECT_EQ(m->Device<eRom>(DEVICE_ROM)->Page(), c.rom_page);
	EXPECT_EQ(m->Device<eUla>(DEVICE_ULA)->ScreenPage(), c.screen_page);
	// The block for C000 comes after those of pages 5 and 2: when it is one of them it stays.
	EXPECT_TRUE(HoldsPattern(RamPage(*m, top), 200));
	if(top != 5)
	{
		EXPECT_TRUE(HoldsPattern(RamPage(*m, 5), 100));
	}
	if(top != 2)
	{
		EXPECT_TRUE(HoldsPattern(RamPage(*m, 2), 101));
	}
	for(int page : c.extra)
		EXPECT_TRUE(HoldsPattern(RamPage(*m, page), page)) << "RAM page " << page;
}

INSTANTIATE_TEST_SUITE_P(Cases, Sna128,
	// Bit 4 clear is the 128K editor, as a third-party 128K snapshot saved in 128 BASIC has it.
	testing::Values(e128Case{"page5_six_more", 0x05, SNA_128K_SIX, 0, {0, 1, 3, 4, 6, 7}, ROM_128, ROM_128, RAM_5},
		e128Case{"page2_six_more", 0x02, SNA_128K_SIX, 0, {0, 1, 3, 4, 6, 7}, ROM_128, ROM_128, RAM_5},
		e128Case{"page0_five_more_editor", 0x00, SNA_128K, 0, {1, 3, 4, 6, 7}, ROM_128, ROM_128, RAM_5},
		e128Case{"page7_shadow_screen", 0x0F, SNA_128K, 0, {0, 1, 3, 4, 6}, ROM_128, ROM_128, RAM_7},
		e128Case{"trdos_byte_over_48k_basic", 0x13, SNA_128K, 1, {0, 1, 4, 6, 7}, ROM_TRDOS, ROM_TRDOS, RAM_5},
		e128Case{"trdos_byte_wins_over_bit_4", 0x03, SNA_128K, 1, {0, 1, 4, 6, 7}, ROM_TRDOS, ROM_TRDOS, RAM_5},
		e128Case{"rom_bit_48k_basic", 0x14, SNA_128K, 0, {0, 1, 3, 6, 7}, ROM_48, ROM_48, RAM_5}),
	[](const testing::TestParamInfo<e128Case>& info) { return info.param.name; });

TEST(SnaLoad, LaterPagingWorksInTheBasicRomPair)
{
	// A 128K program pages RAM with 7FFD bit 4 set to keep 48K BASIC in; after a load it
	// must not get the service ROM or TR-DOS instead.
	eSna sna(SNA_128K);
	sna.d[49181] = 0x00;
	auto m = Machine();
	ASSERT_TRUE(sna.Load(*m));
	m->Devices().Out(0x7FFD, 0x13, 0);
	EXPECT_EQ(m->Memory()->Page(0), ROM_48);
	EXPECT_EQ(m->Memory()->Page(3), RAM_0 + 3);
	m->Devices().Out(0x7FFD, 0x04, 0);
	EXPECT_EQ(m->Memory()->Page(0), ROM_128);
	// TR-DOS is reached through the interface's addresses, and left again.
	m->Devices().Out(0x7FFD, 0x10, 0);
	m->Device<eRom>(DEVICE_ROM)->TrDosSwitch(0x3D2F);
	EXPECT_EQ(m->Memory()->Page(0), ROM_TRDOS);
}

TEST(SnaLoad, AnEnabledInterruptIsTakenAtOnceEvenInAFreshMachine)
{
	// NOPs at 8000; IM 2 through the vector at 90FF to a handler at 9200 that stops (DI, HALT).
	eSna sna(SNA_128K);
	sna.d[0] = 0x90; // I
	sna.d[25] = 2;
	sna.Word(23, 0xA000);
	sna.Word(49179, 0x8000);
	sna.d[49181] = 0x00;
	byte* page2 = sna.Block(1);
	std::fill(page2, page2 + PAGE, 0x00);
	page2[0x10FF] = 0x00, page2[0x1100] = 0x92;
	page2[0x1200] = 0xF3, page2[0x1201] = 0x76;
	auto m = Machine(); // has not run a frame yet
	ASSERT_TRUE(sna.Load(*m));
	m->Update();
	EXPECT_EQ(m->CPU()->halted, 1);
	EXPECT_EQ(m->Memory()->ReadByte(0x9FFE) | m->Memory()->ReadByte(0x9FFF) << 8, 0x8000)
		<< "no instruction may run before the interrupt";
}

// ---- refused files ----

struct eRefusedCase
{
	const char* name;
	size_t size;
	byte port;
};
void PrintTo(const eRefusedCase& c, std::ostream* os)
{
	*os << c.name;
}
class SnaRefused : public testing::TestWithParam<eRefusedCase>
{
};

TEST_P(SnaRefused, LeavesTheMachineAsItWasAndSaysWhy)
{
	const eRefusedCase& c = GetParam();
	eSna sna(std::max<size_t>(c.size, SNA_48K));
	sna.d.resize(c.size);
	if(c.size > 49181)
		sna.d[49181] = c.port;
	auto m = BusyMachine();
	const eMachinePicture before = eMachinePicture::Of(*m);
	eLoadError why;
	EXPECT_FALSE(sna.Load(*m, &why));
	EXPECT_TRUE(OneComplaint(why));
	EXPECT_TRUE(eMachinePicture::Of(*m) == before);
}

INSTANTIATE_TEST_SUITE_P(Cases, SnaRefused,
	testing::Values(eRefusedCase{"empty", 0, 0}, eRefusedCase{"header_only", HEADER, 0},
		eRefusedCase{"one_byte_short_of_48k", SNA_48K - 1, 0}, eRefusedCase{"one_byte_past_48k", SNA_48K + 1, 0},
		eRefusedCase{"one_byte_short_of_128k", SNA_128K - 1, 0}, eRefusedCase{"one_byte_past_128k", SNA_128K + 1, 0},
		eRefusedCase{"one_byte_short_of_six_pages", SNA_128K_SIX - 1, 0},
		eRefusedCase{"one_byte_past_six_pages", SNA_128K_SIX + 1, 0},
		eRefusedCase{"page2_with_five_pages", SNA_128K, 0x02}, eRefusedCase{"page5_with_five_pages", SNA_128K, 0x05},
		eRefusedCase{"page5_shadow_with_five_pages", SNA_128K, 0x0D}),
	[](const testing::TestParamInfo<eRefusedCase>& info) { return info.param.name; });

TEST(Snapshot, UnknownTypeIsRefusedUntouched)
{
	const eSna sna(SNA_48K);
	auto m = BusyMachine();
	const eMachinePicture before = eMachinePicture::Of(*m);
	for(const char* type : {"tap", "SNA", "", "sna.z80"})
	{
		eLoadError why;
		EXPECT_FALSE(xSnapshot::Load(m.get(), type, sna.d.data(), sna.d.size(), &why)) << type;
		EXPECT_NE(why.text, "") << type;
	}
	eLoadError why;
	EXPECT_FALSE(xSnapshot::Load(m.get(), nullptr, sna.d.data(), sna.d.size(), &why));
	EXPECT_EQ(why.text, "not a snapshot type");
	EXPECT_FALSE(xSnapshot::Load(m.get(), "sna", nullptr, SNA_48K, &why));
	EXPECT_EQ(why.text, "no data");
	EXPECT_TRUE(eMachinePicture::Of(*m) == before);
}

// ---- storing ----

namespace
{
void SetRegisters(xZ80::eZ80& c)
{
	c.af = 0xA1F1, c.bc = 0xB2C2, c.de = 0xD3E3, c.hl = 0x4454, c.alt_af = 0x1A1F, c.alt_bc = 0x2B2C;
	c.alt_de = 0x3D3E, c.alt_hl = 0x4445, c.ix = 0x6677, c.iy = 0x8899, c.sp = 0x9000, c.pc = 0xABCD;
	c.i = 0x21, c.r_low = 0x15, c.r_hi = 0x80, c.im = 2, c.iff1 = c.iff2 = 1;
}
} // namespace

TEST(SnaStore, In48kModePushesPcAndLoadsBackTheSameMachine)
{
	eTempDir dir;
	auto m = Machine(true);
	for(int n = 0; n < 8; ++n)
		FillPattern(m->Memory()->PagePtr(RAM_0 + n), 400 + n);
	SetRegisters(*m->CPU());
	m->Devices().Out(0x00FE, 5, 0);
	const std::string file = dir.File("state.sna");
	ASSERT_TRUE(xSnapshot::Store(m.get(), file.c_str()));
	const std::vector<byte> d = ReadBytes(file);
	ASSERT_EQ(d.size(), SNA_48K);
	EXPECT_EQ(d[23] | d[24] << 8, 0x8FFE) << "SP below the pushed PC";
	EXPECT_EQ(d[19], 0xFF);
	EXPECT_EQ(d[20], 0x95);
	EXPECT_EQ(d[25], 2);
	EXPECT_EQ(d[26], 5);
	// 8FFE is offset 0FFE of RAM page 2, the second block; the machine keeps the two bytes.
	EXPECT_EQ(d[HEADER + PAGE + 0x0FFE], 0xCD);
	EXPECT_EQ(d[HEADER + PAGE + 0x0FFF], 0xAB);
	EXPECT_EQ(m->Memory()->ReadByte(0x8FFE), 0xCD);
	EXPECT_EQ(m->Memory()->ReadByte(0x8FFF), 0xAB);
	EXPECT_EQ(m->CPU()->sp, 0x9000);

	auto loaded = Machine(true);
	ASSERT_TRUE(xSnapshot::Load(loaded.get(), "sna", d.data(), d.size()));
	EXPECT_EQ(eRegisters::Of(*loaded->CPU()), eRegisters::Of(*m->CPU()));
	for(int page : {5, 2, 0})
		EXPECT_TRUE(std::equal(RamPage(*m, page), RamPage(*m, page) + PAGE, RamPage(*loaded, page))) << page;
	EXPECT_EQ(loaded->Device<eUla>(DEVICE_ULA)->Border(), 5);
	EXPECT_EQ(loaded->Memory()->Page(0), ROM_48);
}

struct eStoreCase
{
	const char* name;
	byte port; // written to 7FFD before the store
	size_t size;
	byte port_byte, trdos_byte;
	int slot0_after_load;
	bool basic_pair = false; // the 128K editor / 48K BASIC pair entered before the port write
};
void PrintTo(const eStoreCase& c, std::ostream* os)
{
	*os << c.name;
}
class SnaStore128 : public testing::TestWithParam<eStoreCase>
{
};

TEST_P(SnaStore128, WritesThePagingAndLoadsBack)
{
	const eStoreCase& c = GetParam();
	eTempDir dir;
	auto m = Machine();
	for(int n = 0; n < 8; ++n)
		FillPattern(m->Memory()->PagePtr(RAM_0 + n), 500 + n);
	SetRegisters(*m->CPU());
	if(c.basic_pair)
		m->EnterBasicRoms();
	m->Devices().Out(0x7FFD, c.port, 0);
	m->Devices().Out(0x00FE, 2, 0);
	const std::string file = dir.File("state.sna");
	ASSERT_TRUE(xSnapshot::Store(m.get(), file.c_str()));
	const std::vector<byte> d = ReadBytes(file);
	ASSERT_EQ(d.size(), c.size);
	EXPECT_EQ(d[23] | d[24] << 8, 0x9000);
	EXPECT_EQ(d[49179] | d[49180] << 8, 0xABCD);
	EXPECT_EQ(d[49181], c.port_byte);
	EXPECT_EQ(d[49182], c.trdos_byte);
	EXPECT_EQ(m->Memory()->ReadByte(0x8FFE), Pattern(502, 0x0FFE)) << "no PC pushed in 128K mode";

	auto loaded = Machine();
	ASSERT_TRUE(xSnapshot::Load(loaded.get(), "sna", d.data(), d.size()));
	const eMachinePicture was = eMachinePicture::Of(*m), is = eMachinePicture::Of(*loaded);
	EXPECT_EQ(is.regs, was.regs);
	EXPECT_TRUE(is.ram == was.ram);
	EXPECT_EQ(is.slots[0], c.slot0_after_load);
	for(int s = 1; s < 4; ++s)
		EXPECT_EQ(is.slots[s], was.slots[s]) << "slot " << s;
	EXPECT_EQ(is.screen_page, was.screen_page);
	EXPECT_EQ(is.border, 2);
}

INSTANTIATE_TEST_SUITE_P(Cases, SnaStore128,
	// Bit 4 is stored clear only when the 128K editor is in; the service ROM, which no SNA
	// can name, and TR-DOS come back over 48K BASIC.
	testing::Values(eStoreCase{"service_rom_page0", 0x00, SNA_128K, 0x10, 0, ROM_48},
		eStoreCase{"service_rom_page5_six_pages", 0x05, SNA_128K_SIX, 0x15, 0, ROM_48},
		eStoreCase{"page2_shadow_trdos", 0x1A, SNA_128K_SIX, 0x1A, 1, ROM_TRDOS},
		eStoreCase{"page7_lock_bit_kept", 0x2F, SNA_128K, 0x3F, 0, ROM_48},
		eStoreCase{"editor_page3", 0x03, SNA_128K, 0x03, 0, ROM_128, true},
		eStoreCase{"editor_shadow_page5", 0x0D, SNA_128K_SIX, 0x0D, 0, ROM_128, true},
		eStoreCase{"basic48_page6", 0x16, SNA_128K, 0x16, 0, ROM_48, true}),
	[](const testing::TestParamInfo<eStoreCase>& info) { return info.param.name; });
