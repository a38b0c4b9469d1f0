// Hobeta files: each type goes onto a blank TR-DOS disk with its catalogue entry and bytes,
// a BASIC program gets a boot beside it, and damaged headers are refused with the reason.

#include <gtest/gtest.h>

#include "disk/DiskImage.h"
#include "disk/Fdd.h"
#include "disk/TrDosDisk.h"
#include "tests/disk/DiskFiles.h"
#include "tests/formats/HobetaFile.h"

using namespace xTest;

namespace
{
// The catalogue entry of file k and its bytes, as the drive holds them.
eBytes Entry(eFdd& drive, int k)
{
	byte sector[256];
	// Catalogue entries are 16 bytes, so a 256-byte sector holds 16 of them and entry k sits in
	// sector 1 + k / 16. Entry 10, for example, is at offset 160 of sector 1.
	EXPECT_TRUE(drive.ReadSector(0, 0, 1 + k / 16, sector));
	return eBytes(sector + (k & 15) * 16, sector + (k & 15) * 16 + 16);
}
eBytes Body(eFdd& drive, const eBytes& entry)
{
	eBytes body;
	// Bytes 13, 14 and 15 of an entry are the length in sectors, the first sector and the first
	// logical track. With 16 sectors a track, track 1 and sector 0 give logical sector 16.
	const int first = entry[15] * 16 + entry[14];
	for(int w = first; w < first + entry[13]; ++w)
	{
		byte sector[256];
		EXPECT_TRUE(drive.ReadSector(xDisk::LogicalCylinder(w), xDisk::LogicalSide(w), xDisk::LogicalSectorNumber(w), sector));
		body.insert(body.end(), sector, sector + 256);
	}
	return body;
}

struct eHobetaCase
{
	// Becomes the suffix of the test's name, so it must be unique and made of letters and digits.
	const char* name;
	eTrDosFile file;
	size_t cut; // bytes missing from the last sector
	bool boot;	// a boot is added that runs it
};

// 7 is odd, so any 256 bytes in a row all differ, and a body shifted within a sector fails the
// comparison.
eBytes Pattern(size_t n)
{
	eBytes b(n);
	for(size_t i = 0; i < n; ++i)
		b[i] = byte(i * 7 + 3);
	return b;
}

// The 1000-byte case fills 4 sectors, 1024 bytes, so a cut of 24 drops exactly the padding. The
// 513-byte case spills one byte into a third sector.
const eHobetaCase cases[] = {
	{"Basic", BasicFile("prog", PrintLine(10, "HI"), 10), 0, true},
	{"BasicBoot", BasicFile("boot", PrintLine(10, "HI"), 10), 0, false},
	{"Code", CodeFile("game", 32768, Pattern(6912)), 0, false},
	{"CodeShortLastSector", CodeFile("game", 32768, Pattern(1000)), 24, false},
	{"Data", {"arr", 'D', 0x4100, 300, Pattern(300)}, 0, false},
	{"Print", {"text", '#', 0, 513, Pattern(513)}, 0, false},
};

class HobetaLoad : public testing::TestWithParam<eHobetaCase>
{
};

TEST_P(HobetaLoad, TheFileIsOnABlankDisk)
{
	const eHobetaCase& c = GetParam();
	const eBytes file = Hobeta(c.file, c.cut);
	eFdd drive;
	eLoadError why;
	// The same "$x" opens every case, so the type letter in the catalogue has to come from the
	// header.
	ASSERT_TRUE(drive.Open("$x", file.data(), unsigned(file.size()), &why)) << why.text;
	const eBytes entry = Entry(drive, 0);
	const eBytes description = c.file.Description();
	// Only the first 14 bytes come from the file; the last two are its place on the disk.
	EXPECT_EQ(eBytes(entry.begin(), entry.begin() + 14), description);
	EXPECT_EQ(Body(drive, entry), c.file.PaddedBody());
	EXPECT_EQ(drive.BootExist(), c.boot || c.file.name == "boot");
	const eBytes second = Entry(drive, 1);
	EXPECT_EQ(second[0] != 0, c.boot) << "a second catalogue entry";
}

INSTANTIATE_TEST_SUITE_P(Types, HobetaLoad, testing::ValuesIn(cases),
	[](const testing::TestParamInfo<eHobetaCase>& p) { return p.param.name; });

TEST(Hobeta, ChecksumOfTheFormatsExample)
{
	// "game    ", code, start 32768, length 6912, 27 sectors.
	const byte header[15] = {'g', 'a', 'm', 'e', ' ', ' ', ' ', ' ', 'C', 0x00, 0x80, 0x00, 0x1B, 0x00, 27};
	// The 15 bytes add up to 787; times 257, plus 0 + 1 + ... + 14 = 105, that is 202364, or
	// 0x167C in 16 bits.
	EXPECT_EQ(xDisk::HobetaChecksum(header), 0x167C);
}

TEST(Hobeta, DamagedFilesAreRefusedWithTheReason)
{
	const eBytes good = Hobeta(CodeFile("game", 32768, Pattern(600)));
	eBytes bad_sum = good;
	bad_sum[15] ^= 1;
	eBytes no_sectors = good;
	no_sectors[14] = 0;
	// The sector count is covered by the checksum, so it is computed again; otherwise the checksum
	// would be wrong as well and could be the reason given.
	const word sum = xDisk::HobetaChecksum(no_sectors.data());
	no_sectors[15] = byte(sum), no_sectors[16] = byte(sum >> 8);
	const struct
	{
		const char* name;
		eBytes file;
		const char* reason;
	} refusals[] = {
		{"checksum", bad_sum, "checksum"},
		{"short header", eBytes(good.begin(), good.begin() + 16), "17-byte header"},
		{"a sector missing", eBytes(good.begin(), good.end() - 256), "not the 3 sectors"},
		{"no sectors", no_sectors, "no sectors"},
	};
	// 600 bytes take 3 sectors, so the good file has 17 + 768 = 785 bytes. A whole missing sector
	// is refused, unlike the 24 missing bytes of CodeShortLastSector.
	for(const auto& r : refusals)
	{
		eFdd drive;
		eLoadError why;
		EXPECT_FALSE(drive.Open("$c", r.file.data(), unsigned(r.file.size()), &why)) << r.name;
		EXPECT_NE(why.text.find(r.reason), std::string::npos) << r.name << ": " << why.text;
		EXPECT_EQ(drive.Disk(), nullptr) << r.name << ": the drive stays empty";
	}
}

} // namespace

namespace
{
TEST(Hobeta, AddedToADiskThatHasRoom)
{
	const eBytes trd = TrdImage({BasicFile("boot", PrintLine(10, "HI"), 10), CodeFile("one", 32768, Pattern(700))});
	eFdd drive;
	ASSERT_TRUE(drive.Open("trd", trd.data(), unsigned(trd.size())));
	const eTrDosFile code = CodeFile("two", 40000, Pattern(900));
	const eBytes file = Hobeta(code);
	eLoadError why;
	ASSERT_TRUE(xDisk::AddHobeta(&drive, file.data(), file.size(), &why)) << why.text;
	// Entries 0 and 1 are taken by the image's own files, so the added one is entry 2.
	const eBytes entry = Entry(drive, 2);
	EXPECT_EQ(eBytes(entry.begin(), entry.begin() + 14), code.Description());
	EXPECT_EQ(Body(drive, entry), code.PaddedBody());
	EXPECT_EQ(Entry(drive, 3)[0], 0) << "the disk has a boot: none is added";
	EXPECT_EQ(Entry(drive, 0)[0], 'b');

	// A BASIC program added to a disk without a boot gets one.
	const eBytes plain = TrdImage({CodeFile("one", 32768, Pattern(700))});
	eFdd other;
	ASSERT_TRUE(other.Open("trd", plain.data(), unsigned(plain.size())));
	const eBytes basic = Hobeta(BasicFile("prog", PrintLine(10, "HI"), 10));
	ASSERT_TRUE(xDisk::AddHobeta(&other, basic.data(), basic.size(), &why)) << why.text;
	EXPECT_TRUE(other.BootExist());
}

TEST(Hobeta, NotAddedWhereItDoesNotFit)
{
	// A disk whose free space is smaller than the file: refused, the disk as it was.
	std::vector<eTrDosFile> files = {CodeFile("big", 0, Pattern(60000))};
	// The ten files take 235 + 9 * 254 = 2521 of a TRD's 2544 sectors. The 23 left are too few for
	// the 36 that 9000 bytes need.
	for(int i = 0; i < 9; ++i)
		files.push_back(CodeFile("big" + std::to_string(i), 0, Pattern(65000)));
	const eBytes trd = TrdImage(files);
	eFdd drive;
	ASSERT_TRUE(drive.Open("trd", trd.data(), unsigned(trd.size())));
	// The files fill entries 0 to 9, so an addition would show up in entry 10.
	const eBytes before = Entry(drive, 10);
	const eBytes file = Hobeta(CodeFile("two", 40000, Pattern(9000)));
	eLoadError why;
	EXPECT_FALSE(xDisk::AddHobeta(&drive, file.data(), file.size(), &why));
	EXPECT_NE(why.text.find("free"), std::string::npos) << why.text;
	EXPECT_EQ(Entry(drive, 10), before);
}
} // namespace
