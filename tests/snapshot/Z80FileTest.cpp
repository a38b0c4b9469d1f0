// Z80 snapshots: the header's registers, version 1 images plain and compressed, version 2
// and 3 blocks with the page-number rules of 48K and 128K machines, the hardware mode and
// port 7FFD, and damaged files refused before the machine changes.

#include <gtest/gtest.h>

#include <memory>

#include "snapshot/Snapshot.h"
#include "tests/snapshot/SnapshotKit.h"
#include "tests/support/Bytes.h"

using namespace xTest;

namespace
{
constexpr size_t HEADER = 30;
constexpr size_t V2_EXTRA = 23; // the additional header of version 2 files

// A handmade Z80 file, built up from its header.
struct eZ80File
{
	eZ80File()
	{
		d.assign(HEADER, 0);
		d[0] = 0xA1, d[1] = 0xF1; // A, F
		Word(2, 0xB2C2); // BC
		Word(4, 0x4454); // HL
		Word(6, 0x8123); // PC (version 1)
		Word(8, 0x7FF0); // SP
		d[10] = 0x3E; // I
		d[11] = 0x25; // R
		d[12] = 0x0B; // R bit 7, border 5
		Word(13, 0xD3E3); // DE
		Word(15, 0x2B2C); // BC'
		Word(17, 0x3D3E); // DE'
		Word(19, 0x4445); // HL'
		d[21] = 0x1A, d[22] = 0x1F; // A', F'
		Word(23, 0x8899); // IY
		Word(25, 0x6677); // IX
		d[27] = 1, d[28] = 1, d[29] = 1; // IFF1, IFF2, IM
	}
	void Word(size_t at, word v)
	{
		d[at] = byte(v);
		d[at + 1] = byte(v >> 8);
	}
	// Version 2 header with the hardware mode and port 7FFD value.
	eZ80File& Version2(byte mode, byte port = 0)
	{
		Word(6, 0);
		std::vector<byte> extra(2 + V2_EXTRA, 0);
		extra[0] = V2_EXTRA;
		extra[2] = 0x56, extra[3] = 0x9A; // PC 9A56
		extra[4] = mode;
		extra[5] = port;
		d.insert(d.end(), extra.begin(), extra.end());
		return *this;
	}
	eZ80File& RawBlock(byte number, int seed)
	{
		d.insert(d.end(), {0xFF, 0xFF, number});
		const size_t at = d.size();
		d.resize(at + PAGE);
		FillPattern(d.data() + at, seed);
		return *this;
	}
	eZ80File& Block(byte number, const std::vector<byte>& data)
	{
		d.insert(d.end(), {byte(data.size()), byte(data.size() >> 8), number});
		d.insert(d.end(), data.begin(), data.end());
		return *this;
	}
	eZ80File& Bytes(const std::vector<byte>& data)
	{
		d.insert(d.end(), data.begin(), data.end());
		return *this;
	}
	bool Load(eVazeze& m, eLoadError* why = nullptr) const { return xSnapshot::Load(&m, "z80", d.data(), d.size(), why); }

	static eRegisters Expected(word pc)
	{
		return {0xA1F1, 0xB2C2, 0xD3E3, 0x4454, 0x1A1F, 0x2B2C, 0x3D3E, 0x4445, 0x6677, 0x8899, 0x7FF0, pc, 0x3E, 0xA5, 1, 1, 1};
	}

	std::vector<byte> d;
};

std::unique_ptr<eVazeze> BusyMachine()
{
	auto m = std::make_unique<eVazeze>();
	for(int n = 0; n < 8; ++n)
		FillPattern(m->Memory()->PagePtr(RAM_0 + n), 300 + n);
	m->Devices().Out(0x7FFD, 0x0B, 0);
	xZ80::eZ80& c = *m->CPU();
	c.pc = 0x1234, c.sp = 0x4321, c.iff1 = 1, c.im = 2;
	return m;
}

testing::AssertionResult RefusedUntouched(const eZ80File& file)
{
	auto m = BusyMachine();
	const eMachinePicture before = eMachinePicture::Of(*m);
	eLoadError why;
	if(file.Load(*m, &why))
		return testing::AssertionFailure() << "the file was accepted";
	if(!(eMachinePicture::Of(*m) == before))
		return testing::AssertionFailure() << "the machine changed";
	return OneComplaint(why);
}

std::vector<byte> Repeat(byte value, size_t n)
{
	return std::vector<byte>(n, value);
}
} // namespace

TEST(Z80Version1, HeaderRegistersFlagsAndPlainImage)
{
	eZ80File f;
	std::vector<byte> image(3 * PAGE);
	for(int n = 0; n < 3; ++n)
		FillPattern(image.data() + n * PAGE, 10 + n);
	f.Bytes(image);
	auto m = BusyMachine();
	ASSERT_TRUE(f.Load(*m));
	EXPECT_EQ(eRegisters::Of(*m->CPU()), eZ80File::Expected(0x8123));
	EXPECT_EQ(m->Device<eUla>(DEVICE_ULA)->Border(), 5);
	EXPECT_TRUE(HoldsPattern(RamPage(*m, 5), 10));
	EXPECT_TRUE(HoldsPattern(RamPage(*m, 2), 11));
	EXPECT_TRUE(HoldsPattern(RamPage(*m, 0), 12));
	// A 48K machine: 7FFD = 0x30 (RAM 0, normal screen), then the 48K ROM in slot 0.
	EXPECT_EQ(m->Memory()->Page(0), ROM_48);
	EXPECT_EQ(m->Memory()->Page(3), RAM_0);
	EXPECT_EQ(m->Device<eUla>(DEVICE_ULA)->ScreenPage(), RAM_5);
	EXPECT_EQ(m->Device<eRom>(DEVICE_ROM)->Page(), ROM_48) << "the ROM device knows 48K BASIC is in";
}

TEST(Z80Version1, Flags0xFFCountAsOne)
{
	eZ80File f;
	f.d[12] = 0xFF; // bit 5 would mean compressed: the image must be taken as it stands
	std::vector<byte> image(3 * PAGE, 0xED);
	f.Bytes(image);
	auto m = BusyMachine();
	ASSERT_TRUE(f.Load(*m));
	EXPECT_EQ(m->CPU()->r_hi, 0x80);
	EXPECT_EQ(m->CPU()->R(), 0xA5);
	EXPECT_EQ(m->Device<eUla>(DEVICE_ULA)->Border(), 0);
	EXPECT_EQ(RamPage(*m, 0)[PAGE - 1], 0xED);
	EXPECT_EQ(RamPage(*m, 5)[0], 0xED);
}

namespace
{
const std::vector<byte> V1_END = {0x00, 0xED, 0xED, 0x00};

// A coded version 1 image of exactly 49152 bytes: a run across the 4000/8000 boundary, a
// lone ED, then runs of 0x55 up to the end.
std::vector<byte> CodedImage()
{
	std::vector<byte> body = Repeat(0x11, PAGE - 2);
	AppendBytes(body, std::vector<byte>{0xED, 0xED, 0x04, 0x22, 0xED, 0x33, 0xED, 0xED, 0xFF, 0x44});
	for(size_t left = 2 * PAGE - 259; left;)
	{
		const byte n = byte(std::min<size_t>(left, 255));
		AppendBytes(body, std::vector<byte>{0xED, 0xED, n, 0x55});
		left -= n;
	}
	return body;
}

eZ80File CodedVersion1(const std::vector<byte>& body, bool end_marker = true)
{
	eZ80File f;
	f.d[12] = 0x20 | 0x04; // compressed, border 2, R bit 7 clear
	f.Bytes(body);
	if(end_marker)
		f.Bytes(V1_END);
	return f;
}
} // namespace

TEST(Z80Version1, CompressedImageEndsWithItsMarkerAndFillsTheImage)
{
	auto m = BusyMachine();
	ASSERT_TRUE(CodedVersion1(CodedImage()).Load(*m));
	EXPECT_EQ(m->CPU()->R(), 0x25);
	EXPECT_EQ(m->Device<eUla>(DEVICE_ULA)->Border(), 2);
	const byte* p5 = RamPage(*m, 5);
	const byte* p2 = RamPage(*m, 2);
	const byte* p0 = RamPage(*m, 0);
	EXPECT_EQ(p5[PAGE - 3], 0x11);
	EXPECT_EQ(p5[PAGE - 2], 0x22);
	EXPECT_EQ(p5[PAGE - 1], 0x22);
	EXPECT_EQ(p2[0], 0x22);
	EXPECT_EQ(p2[1], 0x22);
	EXPECT_EQ(p2[2], 0xED);
	EXPECT_EQ(p2[3], 0x33);
	EXPECT_EQ(p2[4], 0x44);
	EXPECT_EQ(p0[PAGE - 1], 0x55);
}

// Garbage behind a header used to load as a machine; anything that is not exactly the
// coded image and its marker is refused now.
TEST(Z80Version1, CompressedImageOfAnyOtherSizeIsRefused)
{
	std::vector<byte> random(20000);
	unsigned seed = 12345;
	for(byte& b : random)
		b = byte((seed = seed * 1103515245u + 12345u) >> 16);
	std::vector<byte> short_image = CodedImage();
	short_image[short_image.size() - 2]--; // the last run one byte shorter
	std::vector<byte> long_image = CodedImage();
	long_image.push_back(0x99);
	const struct
	{
		const char* name;
		eZ80File file;
	} cases[] = {
		{"the 30-byte header alone", CodedVersion1({}, false)},
		{"the header and the marker", CodedVersion1({})},
		{"no end marker", CodedVersion1(CodedImage(), false)},
		{"one byte short", CodedVersion1(short_image)},
		{"one byte too many", CodedVersion1(long_image)},
		{"20 KB of random bytes", CodedVersion1(random, false)},
		{"20 KB of random bytes and a marker", CodedVersion1(random)},
	};
	for(const auto& c : cases)
		EXPECT_TRUE(RefusedUntouched(c.file)) << c.name;
}

TEST(Z80Version1, ShortPlainImageIsRefused)
{
	eZ80File f;
	f.Bytes(Repeat(0x12, 3 * PAGE - 1));
	EXPECT_TRUE(RefusedUntouched(f));
	EXPECT_TRUE(RefusedUntouched(eZ80File().Bytes({})));
	eZ80File header;
	header.d.resize(HEADER - 1);
	EXPECT_TRUE(RefusedUntouched(header));
}

// ---- page numbers of version 2 and 3 blocks ----

struct ePageCase
{
	byte mode;
	byte number;
	int ram_page; // -1: the whole file is refused
};
void PrintTo(const ePageCase& c, std::ostream* os)
{
	*os << "mode " << int(c.mode) << " page " << int(c.number);
}
class Z80PageNumber : public testing::TestWithParam<ePageCase>
{
};

TEST_P(Z80PageNumber, MapsToItsRamPageOrRefusesTheFile)
{
	const ePageCase& c = GetParam();
	eZ80File f;
	// A good block first: refusing must not leave it loaded either.
	f.Version2(c.mode).RawBlock(c.mode < 3 ? 8 : 10, 60).RawBlock(c.number, 61);
	if(c.ram_page < 0)
	{
		EXPECT_TRUE(RefusedUntouched(f));
		return;
	}
	auto m = BusyMachine();
	ASSERT_TRUE(f.Load(*m));
	EXPECT_TRUE(HoldsPattern(RamPage(*m, c.ram_page), 61));
	EXPECT_EQ(eRegisters::Of(*m->CPU()), eZ80File::Expected(0x9A56));
}

INSTANTIATE_TEST_SUITE_P(Cases, Z80PageNumber,
	testing::Values(ePageCase{0, 4, 2}, ePageCase{0, 5, 0}, ePageCase{0, 8, 5}, ePageCase{1, 8, 5},
		ePageCase{2, 4, 2}, ePageCase{0, 3, -1}, ePageCase{0, 2, -1}, ePageCase{0, 6, -1}, ePageCase{0, 10, -1},
		ePageCase{3, 3, 0}, ePageCase{3, 4, 1}, ePageCase{3, 5, 2}, ePageCase{3, 6, 3}, ePageCase{3, 7, 4},
		ePageCase{3, 8, 5}, ePageCase{3, 9, 6}, ePageCase{3, 10, 7}, ePageCase{4, 10, 7}, ePageCase{3, 0, -1},
		ePageCase{3, 2, -1}, ePageCase{3, 11, -1}, ePageCase{3, 255, -1}));

// ---- hardware mode, port 7FFD and slot 0 ----

struct eModeCase
{
	const char* name;
	byte mode, port;
	int slot0, slot3, screen_page;
};
void PrintTo(const eModeCase& c, std::ostream* os)
{
	*os << c.name;
}
class Z80Mode : public testing::TestWithParam<eModeCase>
{
};

TEST_P(Z80Mode, SetsThePagingOfItsMachine)
{
	const eModeCase& c = GetParam();
	eZ80File f;
	f.Version2(c.mode, c.port);
	auto m = BusyMachine();
	ASSERT_TRUE(f.Load(*m));
	EXPECT_EQ(m->Memory()->Page(0), c.slot0);
	EXPECT_EQ(m->Memory()->Page(3), c.slot3);
	EXPECT_EQ(m->Device<eUla>(DEVICE_ULA)->ScreenPage(), c.screen_page);
	EXPECT_EQ(m->CPU()->pc, 0x9A56);
}

INSTANTIATE_TEST_SUITE_P(Cases, Z80Mode,
	testing::Values(eModeCase{"mode3_page7_shadow_rom48", 3, 0x1F, ROM_48, RAM_0 + 7, RAM_7},
		eModeCase{"mode3_page3_rom128", 3, 0x03, ROM_128, RAM_0 + 3, RAM_5},
		eModeCase{"mode4_is_128k", 4, 0x06, ROM_128, RAM_0 + 6, RAM_5},
		eModeCase{"mode0_ignores_byte35", 0, 0x0F, ROM_48, RAM_0, RAM_5}),
	[](const testing::TestParamInfo<eModeCase>& info) { return info.param.name; });

TEST(Z80Blocks, CodedBlocksFillTheirPageExactly)
{
	std::vector<byte> exact;
	for(int k = 0; k < 64; ++k)
		exact.insert(exact.end(), {0xED, 0xED, 0xFF, 0x66}); // 16320 bytes
	AppendBytes(exact, std::vector<byte>{0x01, 0xED, 0xED, 0x03, 0x02, 0xED});
	AppendBytes(exact, std::vector<byte>(64 - 5, 0x07)); // 16384 in all
	eZ80File f;
	f.Version2(3).Block(5, exact).RawBlock(7, 70);
	auto m = BusyMachine();
	ASSERT_TRUE(f.Load(*m));
	EXPECT_EQ(std::count(RamPage(*m, 2), RamPage(*m, 2) + PAGE, 0x66), 16320);
	const byte* tail = RamPage(*m, 2) + 16320;
	EXPECT_EQ(std::vector<byte>(tail, tail + 6), (std::vector<byte>{0x01, 0x02, 0x02, 0x02, 0xED, 0x07}));
	EXPECT_TRUE(HoldsPattern(RamPage(*m, 4), 70)) << "the next block starts after the declared length";
	EXPECT_TRUE(HoldsPattern(RamPage(*m, 0), 300)) << "pages without a block keep their contents";
}

TEST(Z80Blocks, CodedBlocksOfAnyOtherSizeAreRefused)
{
	std::vector<byte> overlong;
	for(int k = 0; k < 70; ++k)
		overlong.insert(overlong.end(), {0xED, 0xED, 0xFF, 0x66}); // 17850 bytes for a 16384-byte page
	const struct
	{
		const char* name;
		std::vector<byte> data;
	} cases[] = {
		{"length 0", {}},
		{"six bytes", {0x01, 0xED, 0xED, 0x03, 0x02, 0xED}},
		{"runs past the page", overlong},
	};
	for(const auto& c : cases)
	{
		eZ80File f;
		f.Version2(3).RawBlock(3, 60).Block(5, c.data);
		EXPECT_TRUE(RefusedUntouched(f)) << c.name;
	}
}

TEST(Z80Flags, InterruptStateAndMode)
{
	eZ80File f;
	f.d[27] = 0x02, f.d[28] = 0x00, f.d[29] = 0x06;
	f.Version2(0);
	auto m = BusyMachine();
	ASSERT_TRUE(f.Load(*m));
	EXPECT_EQ(m->CPU()->iff1, 1);
	EXPECT_EQ(m->CPU()->iff2, 0);
	EXPECT_EQ(m->CPU()->im, 2);
}

struct eDamagedCase
{
	const char* name;
	eZ80File file;
};
void PrintTo(const eDamagedCase& c, std::ostream* os)
{
	*os << c.name;
}
class Z80Damaged : public testing::TestWithParam<eDamagedCase>
{
};

TEST_P(Z80Damaged, IsRefusedBeforeAnythingChanges)
{
	EXPECT_TRUE(RefusedUntouched(GetParam().file));
}

namespace
{
eZ80File Cut(eZ80File f, size_t drop)
{
	f.d.erase(f.d.end() - std::ptrdiff_t(drop), f.d.end());
	return f;
}
eZ80File WithExtraLength(word length)
{
	eZ80File f;
	f.Version2(3);
	f.Word(30, length);
	return f;
}
} // namespace

INSTANTIATE_TEST_SUITE_P(Cases, Z80Damaged,
	testing::Values(eDamagedCase{"raw_block_cut_short", Cut(eZ80File().Version2(3).RawBlock(3, 1), 1)},
		eDamagedCase{"compressed_block_cut_short", Cut(eZ80File().Version2(3).Block(3, Repeat(0x01, 100)), 1)},
		eDamagedCase{"block_header_cut_short", Cut(eZ80File().Version2(3).RawBlock(3, 1).Bytes({0x10, 0x00, 0x04}), 1)},
		eDamagedCase{"no_additional_header", Cut(eZ80File().Version2(3), 2 + V2_EXTRA)},
		eDamagedCase{"additional_header_past_the_end", WithExtraLength(V2_EXTRA + 1)},
		eDamagedCase{"additional_header_too_short", WithExtraLength(3)}),
	[](const testing::TestParamInfo<eDamagedCase>& info) { return info.param.name; });
