// The image loaders: the blank TR-DOS disk, TRD, SCL and FDI, their limits and failures,
// and the boot program test.

#include <gtest/gtest.h>

#include <cstring>

#include "disk/Crc16.h"
#include "disk/DiskImage.h"
#include "disk/Fdd.h"
#include "disk/TrDosDisk.h"
#include "tests/disk/DiskFiles.h"

using namespace xTest;

namespace
{
// Gives back an empty vector when the read fails, so a comparison with 256 expected bytes fails
// too. Indexing the result is another matter: a test that does so needs the sector to exist.
eBytes Sector(eFdd& d, int cylinder, int side, int sector)
{
	eBytes s(256);
	if(!d.ReadSector(cylinder, side, sector, s.data()))
		s.clear();
	return s;
}

// Sectors are counted through the whole disk, 16 to a track, side 0 of a cylinder before side 1,
// from zero: w = 17 is cylinder 0, side 1, sector 2.
eBytes LogicalSector(eFdd& d, int w)
{
	return Sector(d, xDisk::LogicalCylinder(w), xDisk::LogicalSide(w), xDisk::LogicalSectorNumber(w));
}

// Low byte first: 2544 is stored as 0xF0, 0x09. There is no bounds check, so the sector must have
// been read successfully.
int Word(const eBytes& s, int offset)
{
	return s[offset] | s[offset + 1] << 8;
}

bool Load(eFdd& d, const char* type, const eBytes& image)
{
	return d.Open(type, image.data(), unsigned(image.size()));
}

// Whether the data CRC behind a sector is right.
bool DataCrcGood(eFdd& d, int cylinder, int side, int sector)
{
	// FindSector has to come first: it brings the drive to the track that Track() then returns.
	// Its result is used unchecked, so the sector must exist and have a data field.
	const eUdi::eTrack::eHeader* h = d.FindSector(cylinder, side, sector);
	const eUdi::eTrack* t = d.Track();
	// The CRC covers the data mark, the byte just before the data, as well as the data itself.
	word crc = xDisk::Crc16(xDisk::CRC_AFTER_SYNC, t->Read(h->data - 1));
	for(int i = 0; i < 256; ++i)
		crc = xDisk::Crc16(crc, t->Read(h->data + i));
	// The stored CRC follows the data high byte first. The offsets 256 and 257 hold only for
	// sectors of 256 bytes.
	return (t->Read(h->data + 256) << 8 | t->Read(h->data + 257)) == crc;
}

// Each sector is filled with its number within the file, from 1, so a misplaced sector shows by
// its value. Up to 255 sectors the fill neither wraps nor is zero, the value of a blank sector.
eTrDosFile Sectors(const std::string& name, int count)
{
	eBytes body(size_t(count) * 256);
	for(size_t i = 0; i < body.size(); ++i)
		body[i] = byte(i / 256 + 1);
	return CodeFile(name, 32768, body);
}
} // namespace

TEST(Images, EmptyTrdGivesTheBlankDisk)
{
	eFdd d;
	ASSERT_TRUE(Load(d, "trd", {}));
	const eBytes sys = Sector(d, 0, 0, 9);
	ASSERT_EQ(sys.size(), 256u);
	EXPECT_EQ(sys[0xE1], 0);
	EXPECT_EQ(sys[0xE2], 1);
	EXPECT_EQ(sys[0xE3], 0x16);
	EXPECT_EQ(sys[0xE4], 0);
	// Of 2560 sectors (80 cylinders × 2 sides × 16), the first track's 16 are not free.
	EXPECT_EQ(Word(sys, 0xE5), 2544);
	EXPECT_EQ(sys[0xE7], 0x10);
	int other = 0;
	// Counts the nonzero bytes outside the fields checked above; the rest of the system sector
	// must be zero.
	for(int i = 0; i < 256; ++i)
		other += (i < 0xE1 || i > 0xE7) && sys[i];
	EXPECT_EQ(other, 0);
	EXPECT_TRUE(DataCrcGood(d, 0, 0, 9));
	// All 86 cylinders are formatted.
	EXPECT_EQ(Sector(d, 85, 1, 16), eBytes(256, 0));
}

TEST(Images, FullTrdFillsEightyCylinders)
{
	// 655360 bytes are 80 × 2 × 16 sectors of 256; the extra 4096 are one more track, which would
	// land on cylinder 80.
	eBytes trd(655360 + 4096); // a longer file is cut
	for(size_t i = 0; i < trd.size(); ++i)
		trd[i] = byte(i / 256 * 7 + i % 256);
	eFdd d;
	ASSERT_TRUE(Load(d, "trd", trd));
	// Checked before the reads below, since they move the head.
	EXPECT_EQ(d.Cylinder(), 79); // the head stays on the last sector written
	EXPECT_EQ(d.Head(), 1);
	// The first and last sectors of the image, the system sector (8), one on side 1 (17) and one
	// in the middle.
	for(int w : {0, 8, 17, 1000, 2559})
	{
		EXPECT_EQ(LogicalSector(d, w), eBytes(trd.begin() + w * 256, trd.begin() + w * 256 + 256)) << w;
		EXPECT_TRUE(DataCrcGood(d, xDisk::LogicalCylinder(w), xDisk::LogicalSide(w), xDisk::LogicalSectorNumber(w)));
	}
	EXPECT_EQ(LogicalSector(d, 2560), eBytes(256, 0)); // cylinder 80 stays blank
}

TEST(Images, ShortTrdSectorIsPadded)
{
	eFdd d;
	ASSERT_TRUE(Load(d, "trd", eBytes(300, 0xAA)));
	eBytes second(256, 0);
	// 300 bytes are one full sector and 44 bytes of the second; zeros fill the rest.
	std::fill(second.begin(), second.begin() + 44, 0xAA);
	EXPECT_EQ(Sector(d, 0, 0, 2), second);
}

TEST(Images, SclWithOneFileOfTenSectors)
{
	eFdd d;
	ASSERT_TRUE(Load(d, "scl", SclImage({Sectors("game", 10)})));
	const eBytes cat = Sector(d, 0, 0, 1);
	EXPECT_EQ(std::string(cat.begin(), cat.begin() + 9), "game    C");
	// Catalogue entry bytes 13 to 15: length in sectors, first sector, first track. Sectors count
	// from 0 here, and track 1 is side 1 of cylinder 0.
	EXPECT_EQ(cat[13], 10);
	EXPECT_EQ(cat[14], 0);
	EXPECT_EQ(cat[15], 1);
	const eBytes sys = Sector(d, 0, 0, 9);
	EXPECT_EQ(sys[0xE1], 10);
	EXPECT_EQ(sys[0xE2], 1);
	EXPECT_EQ(sys[0xE4], 1);
	// 2544 free sectors less the file's 10.
	EXPECT_EQ(Word(sys, 0xE5), 2534);
	for(int s = 1; s <= 10; ++s)
		EXPECT_EQ(Sector(d, 0, 1, s), eBytes(256, byte(s))) << s;
	EXPECT_EQ(Sector(d, 0, 1, 11), eBytes(256, 0));
}

TEST(Images, SclOf2600SectorsUsesTheCylindersBeyond80)
{
	std::vector<eTrDosFile> files;
	for(int i = 0; i < 10; ++i)
		files.push_back(Sectors(std::string("f").append(std::to_string(i)), 255));
	files.push_back(Sectors("last", 50));
	eFdd d;
	ASSERT_TRUE(Load(d, "scl", SclImage(files)));
	const eBytes sys = Sector(d, 0, 0, 9);
	EXPECT_EQ(sys[0xE4], 11);
	// 10 × 255 + 50 = 2600 sectors exceed the 2544 a standard disk has free, so the count stops at
	// 0 instead of going negative.
	EXPECT_EQ(Word(sys, 0xE5), 0);
	// The last file's last sector is logical sector 16 + 2599.
	EXPECT_EQ(LogicalSector(d, 16 + 2599), eBytes(256, 50));
	// 2615 / 32 gives cylinder 81.
	EXPECT_GE(xDisk::LogicalCylinder(16 + 2599), 80);
}

struct eBadImage
{
	const char* name;
	const char* type;
	eBytes (*make)();
};

// GoogleTest finds this overload by the argument's type and prints the case name in place of the
// raw bytes of the struct.
void PrintTo(const eBadImage& b, std::ostream* os)
{
	*os << b.name;
}

class BadImage : public testing::TestWithParam<eBadImage>
{
};

// A rejected image leaves the drive's disk as it was.
TEST_P(BadImage, FailsAndKeepsThePreviousDisk)
{
	eFdd d;
	// A good disk goes in first, so there is something for the failed load to spoil.
	ASSERT_TRUE(Load(d, "scl", SclImage({Sectors("keep", 3)})));
	const eUdi* before = d.Disk();
	testing::internal::CaptureStderr();
	EXPECT_FALSE(Load(d, GetParam().type, GetParam().make()));
	const std::string said = testing::internal::GetCapturedStderr();
	EXPECT_NE(said.find("disk image"), std::string::npos);
	// One failure reports exactly one line.
	EXPECT_EQ(std::count(said.begin(), said.end(), '\n'), 1) << said;
	// The pointer shows that the disk was not replaced, the catalogue below that it was not
	// overwritten in place.
	EXPECT_EQ(d.Disk(), before);
	const eBytes catalogue = Sector(d, 0, 0, 1);
	EXPECT_EQ(std::string(catalogue.begin(), catalogue.begin() + 4), "keep");
}

// Makes one sector of 128 << n bytes, then drops cut_data bytes from the end of the image.
// cut_data must not exceed the image size, or the subtraction wraps.
eBytes FdiWithSector(byte n, size_t cut_data)
{
	eBytes fdi = FdiImage(1, 1, {{{0, 0, 1, n, 0x02, eBytes(size_t(128) << n, 7)}}});
	fdi.resize(fdi.size() - cut_data);
	return fdi;
}

// In scl_ends_inside_a_file, 9 skips the signature and file count, and 13 is the length byte of
// the first entry: it claims 200 sectors where the two files bring 2. 129 files are one more than
// the catalogue's 8 sectors of 16 entries hold. 11 × 255 sectors plus the system track make 2821,
// beyond the 86 × 32 = 2752 of the disk.
INSTANTIATE_TEST_SUITE_P(Images, BadImage,
	testing::Values(eBadImage{"scl_signature", "scl", [] { eBytes s = SclImage({Sectors("a", 1)}); s[0] = 'X'; return s; }},
		eBadImage{"scl_too_short", "scl", [] { return eBytes{'S', 'I', 'N', 'C', 'L', 'A', 'I', 'R', 2, 0}; }},
		eBadImage{"scl_ends_inside_a_file", "scl", [] { eBytes s = SclImage({Sectors("a", 1), Sectors("b", 1)}); s[9 + 13] = 200; return s; }},
		eBadImage{"scl_129_files", "scl", [] { std::vector<eTrDosFile> f(129, Sectors("x", 1)); return SclImage(f); }},
		eBadImage{"scl_past_cylinder_85", "scl", [] { std::vector<eTrDosFile> f(11, Sectors("x", 255)); return SclImage(f); }},
		eBadImage{"fdi_header", "fdi", [] { return eBytes(10, 0); }},
		eBadImage{"fdi_no_tracks", "fdi", [] { return FdiImage(0, 2, {}); }},
		eBadImage{"fdi_track_headers_cut", "fdi", [] { eBytes f = FdiImage(2, 1, {{}, {}}); f.resize(f.size() - 3); return f; }},
		eBadImage{"fdi_data_past_end", "fdi", [] { return FdiWithSector(1, 1); }}),
	[](const testing::TestParamInfo<eBadImage>& info) { return std::string(info.param.name); });

TEST(Images, UnknownTypeIsRefused)
{
	eFdd d;
	testing::internal::CaptureStderr();
	EXPECT_FALSE(d.Open("dsk", "x", 1));
	EXPECT_FALSE(testing::internal::GetCapturedStderr().empty());
	// A refused first image leaves the drive empty, and the next line shows that it still accepts
	// a good one.
	EXPECT_EQ(d.Disk(), nullptr);
	EXPECT_TRUE(d.Open("trd", "", 0));
}

TEST(Images, FdiBuildsItsSectorsWithTheirFlags)
{
	eFdd d;
	// Bit n of the flags says the data CRC is good for size code n: 0x02 suits 256 bytes, 0x01
	// suits 128, and 0x00 means a bad CRC. 0x40 means no data field. Tracks are listed by
	// cylinder, then head.
	const eBytes fdi = FdiImage(2, 2,
		{{{0, 0, 1, 1, 0x00, eBytes(256, 1)}, {0, 0, 2, 1, 0x02, eBytes(256, 2)}, {0, 0, 3, 1, 0x40, {}}, {0, 0, 4, 0, 0x01, eBytes(128, 4)}},
			{}, {{1, 0, 9, 1, 0x02, eBytes(256, 9)}}, {}});
	ASSERT_TRUE(Load(d, "fdi", fdi));
	// A bad data CRC does not stop the sector from being read.
	EXPECT_EQ(Sector(d, 0, 0, 1), eBytes(256, 1));
	EXPECT_FALSE(DataCrcGood(d, 0, 0, 1));
	EXPECT_TRUE(DataCrcGood(d, 0, 0, 2));
	d.Seek(0, 0);
	const eUdi::eTrack* t = d.Track();
	ASSERT_EQ(t->HeaderCount(), 4);
	// -1 marks a header without a data field, so this offset must not be used for reading.
	EXPECT_EQ(t->Header(2).data, -1);
	EXPECT_EQ(t->Read(t->Header(3).data - 1), 0xFB);
	EXPECT_EQ(t->Read(t->Header(3).data + 127), 4);
	EXPECT_EQ(t->Read(6249), 0x00);
	// The index the loader filled is the one a rebuild finds.
	eUdi::eTrack copy = *t;
	// Update rebuilds the index from the track's bytes; it runs on a copy to leave the loader's
	// own index for comparison.
	copy.Update();
	ASSERT_EQ(copy.HeaderCount(), 4);
	for(int i = 0; i < 4; ++i)
		EXPECT_EQ(copy.Header(i).data, t->Header(i).data);
	EXPECT_EQ(Sector(d, 1, 0, 9), eBytes(256, 9));
	EXPECT_EQ(d.Disk()->Track(0, 1)->HeaderCount(), 0);
}

TEST(Images, FdiBeyondTheDiskModelIsCut)
{
	// 90 cylinders, 3 heads: cylinders from 86 and head 2 are not built.
	std::vector<std::vector<eFdiSector>> tracks(90 * 3);
	for(int c = 0; c < 90; ++c)
		for(int h = 0; h < 3; ++h)
			tracks[size_t(c * 3 + h)] = {{byte(c), byte(h), 1, 1, 0x02, eBytes(256, byte(c + h))}};
	// 40 sectors of 128 bytes do not fit on a 6250-byte track, nor into the index.
	for(int s = 0; s < 40; ++s)
		tracks[0].push_back({0, 0, byte(10 + s), 0, 0x01, eBytes(128, 1)});
	eFdd d;
	ASSERT_TRUE(Load(d, "fdi", FdiImage(90, 3, tracks)));
	EXPECT_EQ(d.Disk()->Cylinders(), 86);
	EXPECT_EQ(d.Disk()->Sides(), 2);
	// The fill is cylinder plus head, 85 + 1, so a track built from the wrong place in the image
	// would differ.
	EXPECT_EQ(Sector(d, 85, 1, 1), eBytes(256, 86));
	// The track asks for 41 sectors, but the index holds at most 32.
	EXPECT_LE(d.Disk()->Track(0, 0)->HeaderCount(), 32);
	EXPECT_GT(d.Disk()->Track(0, 0)->HeaderCount(), 20);
	EXPECT_EQ(d.Disk()->Track(0, 0)->Read(6249), 0x00);
}

TEST(Images, BootExistLooksForABasicBoot)
{
	eFdd d;
	ASSERT_TRUE(Load(d, "scl", SclImage({BasicFile("boot", PrintLine(10, "X"), 10)})));
	EXPECT_TRUE(d.BootExist());
	EXPECT_EQ(d.Cylinder(), 0);
	// The name alone is not enough: a code file called boot does not count.
	ASSERT_TRUE(Load(d, "scl", SclImage({CodeFile("boot", 0, eBytes(10))})));
	EXPECT_FALSE(d.BootExist());
	ASSERT_TRUE(Load(d, "scl", SclImage({BasicFile("game", PrintLine(10, "X"), 10)})));
	EXPECT_FALSE(d.BootExist());
	// The 17th file's entry lies in catalogue sector 2.
	std::vector<eTrDosFile> files(16, Sectors("other", 1));
	// A catalogue sector holds 256 / 16 = 16 entries, and the other files fill the first one.
	files.push_back(BasicFile("boot", PrintLine(10, "X"), 10));
	ASSERT_TRUE(Load(d, "scl", SclImage(files)));
	EXPECT_TRUE(d.BootExist());
}

// The blank disk's tracks are each the standard track of their cylinder and side, bytes,
// marks and index alike.
TEST(Images, BlankDiskTracksAreStandardTracks)
{
	eFdd d;
	ASSERT_TRUE(Load(d, "trd", {}));
	// A single track serves as the reference and is rewritten for each cylinder and side.
	eUdi reference(1, 1);
	eUdi::eTrack* expected = reference.Track(0, 0);
	const int system = d.FindSector(0, 0, 9)->data; // holds its values, with its CRC
	int differ = 0;
	for(int c = 0; c < eUdi::MAX_CYLINDERS; ++c)
	{
		for(int s = 0; s < eUdi::MAX_SIDES; ++s)
		{
			xDisk::WriteStandardTrack(expected, c, s);
			const eUdi::eTrack* t = d.Disk()->Track(c, s);
			// Equal counts are required before the loop below indexes both tracks with the same i.
			ASSERT_EQ(t->HeaderCount(), expected->HeaderCount());
			for(int i = 0; i < t->HeaderCount(); ++i)
				differ += t->Header(i).id != expected->Header(i).id || t->Header(i).data != expected->Header(i).data;
			for(int p = 0; p < t->Length(); ++p)
			{
				// 258 bytes are the system sector's data and its two CRC bytes, which differ from
				// a standard track's by design.
				const bool in_system = c == 0 && s == 0 && p >= system && p < system + 258;
				differ += !in_system && (t->Read(p) != expected->Read(p) || t->Marked(p) != expected->Marked(p));
			}
		}
	}
	EXPECT_EQ(differ, 0);
}
