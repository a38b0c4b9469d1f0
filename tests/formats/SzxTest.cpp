// SZX states: the machine stored and loaded back (48K, 128K with paging and its lock, the
// AY registers, the processor's hidden state), handmade files of other writers (raw pages,
// short chunks, chunks this machine has no use for) and the files that are refused.

#include <gtest/gtest.h>

#include <algorithm>

#include <zlib.h>

#include <memory>

#include "board/Ram.h"
#include "snapshot/Snapshot.h"
#include "snapshot/SzxFile.h"
#include "sound/Ay.h"
#include "tests/snapshot/SnapshotKit.h"

using namespace xTest;

namespace
{
std::unique_ptr<eVazeze> Machine(bool mode48)
{
	auto m = std::make_unique<eVazeze>();
	m->Mode48k(mode48);
	m->Reset();
	return m;
}

// A machine in a state of its own: every register, RAM patterns, border, AY registers.
void MakeBusy(eVazeze& m, bool mode48, bool locked)
{
	if(!mode48)
		m.EnterBasicRoms();
	// All eight pages are filled in either mode, each from its own seed (page 3 from 503), so a
	// page loaded into the wrong place fails the check against 500 + page.
	for(int n = 0; n < 8; ++n)
		FillPattern(m.Memory()->PagePtr(RAM_0 + n), 500 + n);
	// The two values differ in bit 5 alone, the paging lock: 3B is 1B with 20 added. With it set,
	// the machine ignores later writes to this port.
	if(!mode48)
		m.Devices().Out(0x7FFD, locked ? 0x3B : 0x1B, 0); // page 3, shadow screen, 48K BASIC
	m.Devices().Out(0x00FE, 5, 0);
	for(int r = 0; r < 16; ++r)
	{
		// The chip takes a register number on FFFD and then its value on BFFD, so each pair must
		// stay in this order.
		m.Devices().Out(0xFFFD, byte(r), 0);
		m.Devices().Out(0xBFFD, byte(r == 7 ? 0x38 : r * 11 + 3), 0);
	}
	// Selecting 9 leaves a number that is neither zero nor the 15 the loop ended on, so a lost
	// selection shows in AyOf.
	m.Devices().Out(0xFFFD, 9, 0);
	xZ80::eZ80& c = *m.CPU();
	c.af = 0x0102, c.bc = 0x0304, c.de = 0x0506, c.hl = 0x0708, c.ix = 0x090A, c.iy = 0x0B0C;
	c.alt_af = 0x1112, c.alt_bc = 0x1314, c.alt_de = 0x1516, c.alt_hl = 0x1718;
	// R has bit 7 set because the processor counts in the low seven bits only; a state that kept
	// just the counter would come back as 45.
	c.sp = 0x8D0E, c.pc = 0x6F10, c.i = 0x3F, c.SetR(0xC5), c.im = 2, c.iff1 = 1, c.iff2 = 1;
	c.memptr = 0xBEEF;
	c.halted = 1;
	c.t = 12345;
}

// Sixteen registers followed by the selected number, 17 bytes, so one comparison covers the chip.
// The values are read back from the machine, not computed again from the formula in MakeBusy.
std::vector<byte> AyOf(eVazeze& m)
{
	const eAY* ay = m.Device<eAY>(DEVICE_AY);
	std::vector<byte> regs;
	for(int r = 0; r < 16; ++r)
		regs.push_back(ay->Register(r));
	regs.push_back(ay->Selected());
	return regs;
}

struct eRoundTrip
{
	const char* name;
	bool mode48;
	bool locked; // 128K: the paging locked by its last 7FFD write
};

class SzxRoundTrip : public testing::TestWithParam<eRoundTrip>
{
};

TEST_P(SzxRoundTrip, TheMachineComesBackWhole)
{
	const bool mode48 = GetParam().mode48;
	auto a = Machine(mode48);
	MakeBusy(*a, mode48, GetParam().locked);
	eTempDir dir;
	const std::string file = dir.File("state.szx");
	eLoadError why;
	ASSERT_TRUE(xSnapshot::Store(a.get(), file.c_str(), &why)) << why.text;
	const std::vector<byte> data = ReadBytes(file);
	ASSERT_GT(data.size(), 8u);
	EXPECT_EQ(0, std::memcmp(data.data(), "ZXST", 4));
	EXPECT_EQ(data[6], mode48 ? 1 : 7) << "machine id";
	// The Kempston joystick, always present, as player 1: "JOY\0", size 6, flags, types.
	const byte joy[] = {'J', 'O', 'Y', 0, 6, 0, 0, 0, 1, 0, 0, 0, 0, 8};
	EXPECT_NE(std::search(data.begin(), data.end(), std::begin(joy), std::end(joy)), data.end()) << "no JOY chunk";

	// A second, freshly reset machine: what matches the first one below can only have come from
	// the file.
	auto b = Machine(mode48);
	ASSERT_TRUE(xSnapshot::Load(b.get(), "szx", data.data(), data.size(), &why)) << why.text;
	const eMachinePicture was = eMachinePicture::Of(*a), is = eMachinePicture::Of(*b);
	ExpectSameRegistersAndMap(is, was);
	for(int page = 0; page < 8; ++page)
	{
		// A 48K machine reaches only pages 5, 2 and 0, so the other five are not expected to come
		// back from its file.
		if(!mode48 || page == 5 || page == 2 || page == 0)
		{
			EXPECT_TRUE(HoldsPattern(RamPage(*b, page), 500 + page)) << "RAM page " << page;
		}
	}
	EXPECT_EQ(AyOf(*b), AyOf(*a));
	EXPECT_EQ(b->CPU()->memptr, 0xBEEF);
	EXPECT_EQ(b->CPU()->halted, 1);
	EXPECT_EQ(b->CPU()->t, 12345);
	EXPECT_EQ(b->Device<eRam>(DEVICE_RAM)->Locked(), a->Device<eRam>(DEVICE_RAM)->Locked());
	if(!mode48)
	{
		// A locked machine keeps its paging against the program's next 7FFD write.
		eMachinePicture before = eMachinePicture::Of(*b);
		// Value 07 asks for page 7 where page 3 is mapped. Unlocked, slot 3 changes and the
		// comparison is false; locked, it stays and the comparison is true, so either way it must
		// equal the flag.
		b->Devices().Out(0x7FFD, 0x07, 0);
		EXPECT_EQ(eMachinePicture::Of(*b).slots[3] == before.slots[3], GetParam().locked);
		// Unlocked, 1B brings page 3 back; locked, the write is ignored again. Without this step
		// the file stored below would hold another paging value.
		b->Devices().Out(0x7FFD, GetParam().locked ? 0x07 : 0x1B, 0); // as it was
	}

	// Stored again, the loaded machine gives the same file.
	const std::string again = dir.File("again.szx");
	ASSERT_TRUE(xSnapshot::Store(b.get(), again.c_str(), &why)) << why.text;
	EXPECT_EQ(ReadBytes(again), data);
}

INSTANTIATE_TEST_SUITE_P(Modes, SzxRoundTrip,
	testing::Values(eRoundTrip{"Mode48k", true, false}, eRoundTrip{"Mode128k", false, false}, eRoundTrip{"Mode128kLocked", false, true}),
	[](const testing::TestParamInfo<eRoundTrip>& p) { return p.param.name; });

// A handmade file as other writers make it.
struct eSzxFile
{
	explicit eSzxFile(byte machine, byte minor = 4) : d{'Z', 'X', 'S', 'T', 1, minor, machine, 0} {}
	// Appends the four id bytes, the body length without this header, low byte first, and the
	// body. A 37-byte body gives the length 25 00 00 00. The id needs four readable bytes, so
	// shorter names are padded with zeros. Returning the file lets calls be chained in the order
	// the chunks are to have.
	eSzxFile& Chunk(const char* id, std::vector<byte> body)
	{
		d.insert(d.end(), id, id + 4);
		for(int i = 0; i < 4; ++i)
			d.push_back(byte(body.size() >> 8 * i));
		d.insert(d.end(), body.begin(), body.end());
		return *this;
	}
	eSzxFile& Registers(word pc = 0x1234)
	{
		std::vector<byte> r(37, 0);
		r[0] = 0x44, r[1] = 0x55; // F, A
		r[22] = byte(pc), r[23] = byte(pc >> 8);
		r[28] = 1;
		return Chunk("Z80R", r);
	}
	eSzxFile& Paging(byte border, byte port_7ffd) { return Chunk("SPCR", {border, port_7ffd, 0, 0, 0, 0, 0, 0}); }
	eSzxFile& RawPage(int page, int seed)
	{
		std::vector<byte> body(3 + PAGE);
		body[2] = byte(page);
		FillPattern(body.data() + 3, seed);
		return Chunk("RAMP", body);
	}
	// The same chunk as RawPage, but with the first body byte set to 1 and the page data as a zlib
	// stream.
	eSzxFile& PackedPage(int page, int seed)
	{
		std::vector<byte> raw(PAGE);
		FillPattern(raw.data(), seed);
		// compress reads n as the room available and overwrites it with the length used, so the
		// body is sized for the worst case first and trimmed afterwards; otherwise the chunk would
		// claim unused bytes.
		uLongf n = compressBound(PAGE);
		std::vector<byte> body(3 + n);
		compress(body.data() + 3, &n, raw.data(), PAGE);
		body.resize(3 + n);
		body[0] = 1, body[2] = byte(page);
		return Chunk("RAMP", body);
	}
	std::vector<byte> d;
};

TEST(SzxFile, OtherWritersFilesLoad)
{
	// A 128K file, version 1.3, with raw and packed pages, a 4-byte KEYB, a chunk this
	// machine does not know and the paging lock set.
	eSzxFile f(2, 3);
	f.Chunk("CRTR", std::vector<byte>(36, 'x')).Registers(0x4321).Paging(3, 0x34);
	// Even pages are packed and odd ones raw, so both forms are read within one file.
	for(int page = 0; page < 8; ++page)
		page & 1 ? f.RawPage(page, 700 + page) : f.PackedPage(page, 700 + page);
	f.Chunk("KEYB", {0, 0, 0, 0}).Chunk("PLTT", std::vector<byte>(65, 1)).Chunk("AY\0\0", {0, 7, 1, 2, 3, 4, 5, 6, 0x3F});
	auto m = Machine(false);
	eLoadError why;
	ASSERT_TRUE(xSnapshot::Load(m.get(), "szx", f.d.data(), f.d.size(), &why)) << why.text;
	EXPECT_EQ(m->CPU()->pc, 0x4321);
	EXPECT_EQ(m->CPU()->af, 0x5544);
	// 34 is 20 + 10 + 4: the lock, the 48K ROM and page 4 in the top slot.
	EXPECT_EQ(m->Memory()->Page(3), RAM_0 + 4);
	EXPECT_EQ(m->Memory()->Page(0), ROM_48);
	EXPECT_EQ(m->Device<eUla>(DEVICE_ULA)->Border(), 3);
	for(int page = 0; page < 8; ++page)
		EXPECT_TRUE(HoldsPattern(RamPage(*m, page), 700 + page)) << "RAM page " << page;
	EXPECT_EQ(m->Device<eAY>(DEVICE_AY)->Selected(), 7);
	// The register values start at the third byte of the AY chunk, so register 4 is its seventh
	// byte, 5.
	EXPECT_EQ(m->Device<eAY>(DEVICE_AY)->Register(4), 5);

	// The last 7FFD write comes across whole, the paging lock with it.
	xSnapshot::eSzx szx;
	ASSERT_TRUE(xSnapshot::ParseSzx(f.d.data(), f.d.size(), &szx, &why));
	EXPECT_EQ(szx.state.port_7ffd, 0x34);
	const std::vector<byte> written = xSnapshot::WriteSzx(szx);
	xSnapshot::eSzx back;
	ASSERT_TRUE(xSnapshot::ParseSzx(written.data(), written.size(), &back, &why)) << why.text;
	EXPECT_EQ(back.state.port_7ffd, 0x34);
}

TEST(SzxFile, A48kFileLeavesPagingAlone)
{
	eSzxFile f(1);
	// Port value 07 would put page 7 in the top slot of a 128K machine; here page 0 has to stay
	// there.
	f.Registers(0x8000).Paging(1, 0x07).RawPage(5, 1).RawPage(2, 2).RawPage(0, 3);
	auto m = Machine(true);
	eLoadError why;
	ASSERT_TRUE(xSnapshot::Load(m.get(), "szx", f.d.data(), f.d.size(), &why)) << why.text;
	EXPECT_EQ(m->Memory()->Page(3), RAM_0);
	EXPECT_TRUE(HoldsPattern(RamPage(*m, 0), 3));
	EXPECT_EQ(m->CPU()->pc, 0x8000);
}

struct eRefusal
{
	const char* name;
	std::vector<byte> file;
	const char* reason; // a part of the reason given
};

std::vector<byte> Cut(const std::vector<byte>& d, size_t n)
{
	return std::vector<byte>(d.begin(), d.begin() + std::ptrdiff_t(d.size() - n));
}
std::vector<byte> BadPackedPage()
{
	eSzxFile f(7);
	f.Registers();
	// The flag and page 5 are valid, and 78 9C is a proper zlib header. The next byte opens a
	// stored block whose four length bytes are cut after two, so the failure comes from unpacking.
	std::vector<byte> body = {1, 0, 5, 0x78, 0x9C, 1, 2, 3};
	return f.Chunk("RAMP", body).d;
}

class SzxRefusal : public testing::TestWithParam<eRefusal>
{
};

TEST_P(SzxRefusal, SaysWhyAndLeavesTheMachine)
{
	auto m = Machine(false);
	// With a busy machine, a partial load shows: several of the refused files hold good registers
	// before the bad chunk, and applying them early would move PC from 6F10 to 1234.
	MakeBusy(*m, false, false);
	const eMoment before = eMoment::Of(*m);
	const std::vector<byte> ay = AyOf(*m);
	eLoadError why;
	const std::vector<byte>& d = GetParam().file;
	EXPECT_FALSE(xSnapshot::Load(m.get(), "szx", d.data(), d.size(), &why));
	EXPECT_TRUE(OneComplaint(why));
	EXPECT_NE(why.text.find(GetParam().reason), std::string::npos) << why.text;
	EXPECT_TRUE(Equals(*m, before));
	EXPECT_EQ(AyOf(*m), ay);
}

// The cuts are counted from the end. One byte off leaves 36 of the 37 register bytes declared.
// Twelve off the 16-byte SPCR chunk leave its id without a length.
INSTANTIATE_TEST_SUITE_P(Files, SzxRefusal,
	testing::Values(eRefusal{"NoMagic", {'Z', 'X', 'S', 'X', 1, 4, 7, 0}, "ZXST"},
		eRefusal{"Major2", {'Z', 'X', 'S', 'T', 2, 0, 7, 0}, "version 2.0"},
		eRefusal{"Scorpion", eSzxFile(10).Registers().d, "machine 10"},
		eRefusal{"NoRegisters", eSzxFile(7).Paging(0, 0).d, "Z80R"},
		eRefusal{"ChunkPastEnd", Cut(eSzxFile(7).Registers().d, 1), "past the end"},
		eRefusal{"CutHeader", Cut(eSzxFile(7).Registers().Paging(0, 0).d, 12), "chunk header"},
		eRefusal{"ShortRegisters", eSzxFile(7).Chunk("Z80R", std::vector<byte>(20)).d, "register chunk"},
		eRefusal{"Page9", eSzxFile(7).Registers().RawPage(9, 1).d, "page 9"},
		eRefusal{"ShortRawPage", eSzxFile(7).Registers().Chunk("RAMP", {0, 0, 5, 1, 2}).d, "16384"},
		eRefusal{"BadPackedPage", BadPackedPage(), "does not unpack"}),
	[](const testing::TestParamInfo<eRefusal>& p) { return p.param.name; });
} // namespace
