// Raw tracks back into images: the round trip of every kind of test disk, the choice
// between TRD and FDI, and what no image can hold.

#include <gtest/gtest.h>

#include <functional>

#include "disk/DecodedTrack.h"
#include "disk/Fdd.h"
#include "disk/ImageEncoder.h"
#include "disk/TrDosDisk.h"
#include "disk/TrackWriter.h"
#include "tests/disk/DiskFiles.h"

using namespace xTest;

namespace
{
struct eDisk
{
	const char* name;
	const char* type; // of the image the disk is opened from
	eBytes (*make)();
};

void PrintTo(const eDisk& d, std::ostream* os)
{
	*os << d.name;
}

std::vector<eTrDosFile> SomeFiles()
{
	return {BasicFile("boot", PrintLine(10, "HELLO"), 10), CodeFile("data", 32768, eBytes(700, 0x55))};
}

eBytes PatternTrd()
{
	eBytes trd(xDisk::TRD_MAX_SIZE);
	for(size_t i = 0; i < trd.size(); ++i)
		trd[i] = byte(i / 256 * 7 + i);
	return trd;
}

eTrDosFile Sectors(const std::string& name, int count)
{
	eBytes body(size_t(count) * 256);
	for(size_t i = 0; i < body.size(); ++i)
		body[i] = byte(i / 256 + 1);
	return CodeFile(name, 32768, body);
}

std::vector<eTrDosFile> FilesOf2600Sectors()
{
	std::vector<eTrDosFile> files(10, Sectors("f", 255));
	files.push_back(Sectors("last", 50));
	return files;
}

// Sectors of every kind an FDI describes: bad data CRC, no data field, 128 and 1024 bytes,
// a deleted data mark, a head byte other than the side, an empty track and a missing side.
eBytes FdiWithFlags()
{
	return FdiImage(3, 2,
		{{{0, 0, 1, 1, 0x00, eBytes(256, 1)}, {0, 0, 2, 1, 0x02, eBytes(256, 2)}, {0, 0, 3, 1, 0x40, {}}, {0, 0, 4, 0, 0x01, eBytes(128, 4)}},
			{}, {{1, 7, 9, 3, 0x08, eBytes(1024, 9)}, {1, 0, 9, 1, 0x82, eBytes(256, 5)}}, {{1, 1, 1, 2, 0x00, eBytes(512, 3)}},
			{{2, 0, 0xF0, 1, 0x02, eBytes(256, 0xF7)}}, {}});
}

const eDisk disks[] = {
	{"trd_with_files", "trd", [] { return TrdImage(SomeFiles()); }},
	{"trd_pattern", "trd", PatternTrd},
	{"trd_empty", "trd", [] { return eBytes(); }},
	{"trd_short", "trd", [] { return eBytes(300, 0xAA); }},
	{"scl_with_files", "scl", [] { return SclImage(SomeFiles()); }},
	{"scl_beyond_80_cylinders", "scl", [] { return SclImage(FilesOf2600Sectors()); }},
	{"fdi_from_trd", "fdi", [] { return FdiFromTrd(TrdImage(SomeFiles())); }},
	{"fdi_with_flags", "fdi", FdiWithFlags},
};

xDisk::eFormat Wanted(const char* type)
{
	return std::string(type) == "fdi" ? xDisk::FORMAT_FDI : xDisk::FORMAT_TRD;
}

bool SameDisk(const eUdi& a, const eUdi& b)
{
	for(int c = 0; c < eUdi::MAX_CYLINDERS; ++c)
		for(int h = 0; h < eUdi::MAX_SIDES; ++h)
			if(!xDisk::SameSectors(xDisk::eDecodedTrack(a.Track(c, h)), xDisk::eDecodedTrack(b.Track(c, h))))
				return false;
	return true;
}

// Encodes the disk in the drive as its image would be written back; fails the test when
// that is refused.
xDisk::eEncodedImage Encode(eFdd& d, xDisk::eFormat wanted, size_t trd_size = xDisk::TRD_MAX_SIZE)
{
	xDisk::eEncodedImage out;
	eLoadError why;
	EXPECT_TRUE(xDisk::EncodeImage(*d.Disk(), wanted, trd_size, &out, &why)) << why.text;
	return out;
}

std::string Refusal(eFdd& d, xDisk::eFormat wanted)
{
	xDisk::eEncodedImage out;
	eLoadError why;
	EXPECT_FALSE(xDisk::EncodeImage(*d.Disk(), wanted, xDisk::TRD_MAX_SIZE, &out, &why));
	return why.text;
}

bool Open(eFdd& d, const char* type, const eBytes& image)
{
	return d.Open(type, image.data(), unsigned(image.size()));
}

// Replaces the track with one laid out by `layout`, its index rebuilt from the bytes.
void Reformat(eFdd& d, int cylinder, int side, const std::function<void(xDisk::eTrackWriter&)>& layout)
{
	eUdi::eTrack* t = d.Disk()->Track(cylinder, side);
	t->Clear();
	xDisk::eTrackWriter w{t};
	w.IndexPreamble();
	layout(w);
	w.Put(0x4E, t->Length() - w.pos);
	t->Update();
}

void Sector(xDisk::eTrackWriter& w, byte c, byte h, byte r, byte n, byte fill, byte mark = 0xFB)
{
	w.Put(0x4E, 40);
	w.Put(0x00, 12);
	w.Mark(0xFE);
	w.Put(c);
	w.Put(h);
	w.Put(r);
	w.Put(n);
	w.PutCrc();
	w.Put(0x4E, 22);
	w.Put(0x00, 12);
	w.Mark(mark);
	w.Put(fill, 128 << (n & 3));
	w.PutCrc();
}
} // namespace

class RoundTrip : public testing::TestWithParam<eDisk>
{
};

// Raw tracks → image → raw tracks → image: the same bytes, and the same sectors on both
// disks.
TEST_P(RoundTrip, ImageOfTheReloadedImageIsTheSame)
{
	const eBytes original = GetParam().make();
	eFdd first;
	ASSERT_TRUE(Open(first, GetParam().type, original));
	const xDisk::eEncodedImage image = Encode(first, Wanted(GetParam().type), original.size());
	eFdd second;
	ASSERT_TRUE(Open(second, xDisk::FormatName(image.format), image.bytes));
	EXPECT_TRUE(SameDisk(*first.Disk(), *second.Disk()));
	const xDisk::eEncodedImage again = Encode(second, image.format, image.bytes.size());
	EXPECT_EQ(again.format, image.format);
	EXPECT_EQ(again.bytes, image.bytes);
}

INSTANTIATE_TEST_SUITE_P(Disks, RoundTrip, testing::ValuesIn(disks),
	[](const testing::TestParamInfo<eDisk>& info) { return std::string(info.param.name); });

TEST(ImageEncoder, TrdComesBackAsItsOwnBytes)
{
	for(const eBytes& trd : {PatternTrd(), TrdImage(SomeFiles())})
	{
		eFdd d;
		ASSERT_TRUE(Open(d, "trd", trd));
		const xDisk::eEncodedImage image = Encode(d, xDisk::FORMAT_TRD, trd.size());
		EXPECT_EQ(image.format, xDisk::FORMAT_TRD);
		EXPECT_EQ(image.bytes, trd);
	}
}

TEST(ImageEncoder, TrdKeepsItsSizeUnlessLaterSectorsHoldData)
{
	eFdd d;
	ASSERT_TRUE(Open(d, "trd", eBytes(300, 0xAA)));
	// The blank disk under the short file has its system sector, the ninth.
	EXPECT_EQ(Encode(d, xDisk::FORMAT_TRD, 300).bytes.size(), 9u * 256);
	EXPECT_EQ(Encode(d, xDisk::FORMAT_TRD, 4000).bytes.size(), 16u * 256);
	const eBytes sector(256, 0x11);
	ASSERT_TRUE(d.WriteSector(2, 1, 5, sector.data())); // logical sector 5 × 16 + 4
	const xDisk::eEncodedImage grown = Encode(d, xDisk::FORMAT_TRD, 300);
	ASSERT_EQ(grown.bytes.size(), size_t(5 * 16 + 5) * 256);
	EXPECT_EQ(eBytes(grown.bytes.end() - 256, grown.bytes.end()), sector);
}

TEST(ImageEncoder, SclDiskWithinEightyCylindersBecomesATrd)
{
	eFdd d;
	ASSERT_TRUE(Open(d, "scl", SclImage(SomeFiles())));
	const xDisk::eEncodedImage image = Encode(d, xDisk::FORMAT_TRD);
	EXPECT_EQ(image.format, xDisk::FORMAT_TRD);
	EXPECT_EQ(image.bytes, TrdImage(SomeFiles(), ""));
}

// TR-DOS formats both sides with head byte 0 and its own interleave; a TRD keeps neither,
// and loses nothing the software reads by sector number.
TEST(ImageEncoder, HeadBytesAndSectorOrderDoNotKeepATrdFromBeingOne)
{
	eFdd d;
	ASSERT_TRUE(Open(d, "trd", PatternTrd()));
	for(int c = 0; c < 80; ++c)
	{
		Reformat(d, c, 1, [c](xDisk::eTrackWriter& w) {
			for(int r = 16; r >= 1; --r)
				Sector(w, byte(c), 0, byte(r), 1, byte(c + r));
		});
	}
	const xDisk::eEncodedImage image = Encode(d, xDisk::FORMAT_TRD);
	ASSERT_EQ(image.format, xDisk::FORMAT_TRD);
	EXPECT_EQ(image.bytes[(size_t(7 * 2 + 1) * 16 + 4) * 256], byte(7 + 5)); // cylinder 7, side 1, sector 5
	EXPECT_EQ(image.bytes[5 * 256], PatternTrd()[5 * 256]);
}

struct eLayoutCase
{
	const char* name;
	std::function<void(eFdd&)> change;
};

void PrintTo(const eLayoutCase& c, std::ostream* os)
{
	*os << c.name;
}

class NoLongerTrd : public testing::TestWithParam<eLayoutCase>
{
};

// A change a TRD cannot carry turns the disk into a UDI that holds it as found.
TEST_P(NoLongerTrd, BecomesAUdiThatHoldsTheDisk)
{
	eFdd d;
	ASSERT_TRUE(Open(d, "trd", TrdImage(SomeFiles())));
	GetParam().change(d);
	const xDisk::eEncodedImage image = Encode(d, xDisk::FORMAT_TRD);
	ASSERT_EQ(image.format, xDisk::FORMAT_UDI);
	eFdd back;
	ASSERT_TRUE(Open(back, "udi", image.bytes));
	EXPECT_TRUE(SameDisk(*d.Disk(), *back.Disk()));
	EXPECT_EQ(back.Disk()->Cylinders(), d.Disk()->Cylinders());
}

INSTANTIATE_TEST_SUITE_P(Changes, NoLongerTrd,
	testing::Values(eLayoutCase{"five_sectors_of_1024",
						[](eFdd& d) {
							Reformat(d, 5, 0, [](xDisk::eTrackWriter& w) {
								for(int r = 1; r <= 5; ++r)
									Sector(w, 5, 0, byte(r), 3, byte(r));
							});
						}},
		eLayoutCase{"seventeen_sectors",
			[](eFdd& d) {
				Reformat(d, 3, 1, [](xDisk::eTrackWriter& w) {
					for(int r = 1; r <= 17; ++r)
						Sector(w, 3, 1, byte(r), 1, byte(r));
				});
			}},
		eLayoutCase{"other_cylinder_byte",
			[](eFdd& d) { Reformat(d, 9, 0, [](xDisk::eTrackWriter& w) { for(int r = 1; r <= 16; ++r) Sector(w, 19, 0, byte(r), 1, 0); }); }},
		eLayoutCase{"deleted_data_mark",
			[](eFdd& d) { Reformat(d, 2, 0, [](xDisk::eTrackWriter& w) { for(int r = 1; r <= 16; ++r) Sector(w, 2, 0, byte(r), 1, 0, r == 4 ? 0xF8 : 0xFB); }); }},
		eLayoutCase{"data_on_cylinder_80",
			[](eFdd& d) {
				const eBytes s(256, 1);
				d.WriteSector(80, 0, 1, s.data());
			}},
		eLayoutCase{"unformatted_track", [](eFdd& d) { Reformat(d, 40, 1, [](xDisk::eTrackWriter&) {}); }}),
	[](const testing::TestParamInfo<eLayoutCase>& info) { return std::string(info.param.name); });

struct eDamageCase
{
	const char* name;
	const char* type; // of the disk
	std::function<void(eFdd&)> damage;
	xDisk::eFormat carried_as; // FDI where its flags say so, else UDI
};

void PrintTo(const eDamageCase& c, std::ostream* os)
{
	*os << c.name;
}

void BreakDataCrc(eFdd& d, int c, int h, int r)
{
	const eUdi::eTrack::eHeader* hd = d.FindSector(c, h, r);
	eUdi::eTrack* t = d.Track();
	t->Write(hd->data + 10, byte(t->Read(hd->data + 10) ^ 0x40), false);
}

void BreakIdCrc(eFdd& d, int c, int h, int r)
{
	const eUdi::eTrack::eHeader* hd = d.FindSector(c, h, r);
	eUdi::eTrack* t = d.Track();
	t->Write(hd->id + 4, byte(t->Read(hd->id + 4) ^ 1), false);
}

void RemoveDataMark(eFdd& d, int c, int h, int r)
{
	const eUdi::eTrack::eHeader* hd = d.FindSector(c, h, r);
	eUdi::eTrack* t = d.Track();
	t->Write(hd->data - 1, 0x00, false);
	t->Update();
}

class DamagedTrack : public testing::TestWithParam<eDamageCase>
{
};

// A damaged sector is written as found: in an FDI where its flags can say so, else in a
// UDI, which keeps the track's bytes as they are.
TEST_P(DamagedTrack, IsCarriedAsFound)
{
	const eDamageCase& c = GetParam();
	eFdd d;
	const eBytes image = std::string(c.type) == "fdi" ? FdiFromTrd(TrdImage(SomeFiles())) : TrdImage(SomeFiles());
	ASSERT_TRUE(Open(d, c.type, image));
	c.damage(d);
	const xDisk::eEncodedImage out = Encode(d, Wanted(c.type));
	ASSERT_EQ(out.format, c.carried_as);
	eFdd back;
	ASSERT_TRUE(Open(back, c.carried_as == xDisk::FORMAT_FDI ? "fdi" : "udi", out.bytes));
	EXPECT_TRUE(SameDisk(*d.Disk(), *back.Disk()));
}

INSTANTIATE_TEST_SUITE_P(Damage, DamagedTrack,
	testing::Values(eDamageCase{"trd_data_crc", "trd", [](eFdd& d) { BreakDataCrc(d, 3, 1, 5); }, xDisk::FORMAT_UDI},
		eDamageCase{"trd_id_crc", "trd", [](eFdd& d) { BreakIdCrc(d, 3, 1, 5); }, xDisk::FORMAT_UDI},
		eDamageCase{"trd_no_data_mark", "trd", [](eFdd& d) { RemoveDataMark(d, 3, 1, 5); }, xDisk::FORMAT_UDI},
		eDamageCase{"fdi_data_crc", "fdi", [](eFdd& d) { BreakDataCrc(d, 3, 1, 5); }, xDisk::FORMAT_FDI},
		eDamageCase{"fdi_no_data_mark", "fdi", [](eFdd& d) { RemoveDataMark(d, 3, 1, 5); }, xDisk::FORMAT_FDI},
		eDamageCase{"fdi_id_crc", "fdi", [](eFdd& d) { BreakIdCrc(d, 3, 1, 5); }, xDisk::FORMAT_UDI}),
	[](const testing::TestParamInfo<eDamageCase>& info) { return std::string(info.param.name); });

// A track whose sectors overlap cannot be rebuilt by the FDI layout: the disk becomes a UDI.
TEST(ImageEncoder, SectorsTheFdiLayoutCannotRebuildGoIntoAUdi)
{
	eFdd d;
	ASSERT_TRUE(Open(d, "fdi", FdiWithFlags()));
	Reformat(d, 2, 0, [](xDisk::eTrackWriter& w) {
		for(int r = 1; r <= 9; ++r)
			Sector(w, 2, 0, byte(r), 1, byte(r));
	});
	// Nine sectors of 256 bytes fit the track; claiming 1024 bytes each, they do not.
	eUdi::eTrack* t = d.Disk()->Track(2, 0);
	for(int i = 0; i < t->HeaderCount(); ++i)
	{
		const int id = t->Header(i).id;
		word crc = xDisk::Crc16(xDisk::CRC_AFTER_SYNC, 0xFE);
		t->Write(id + 3, 3, false);
		for(int k = 0; k < 4; ++k)
			crc = xDisk::Crc16(crc, t->Read(id + k));
		t->Write(id + 4, byte(crc >> 8), false);
		t->Write(id + 5, byte(crc), false);
	}
	const xDisk::eEncodedImage out = Encode(d, xDisk::FORMAT_FDI);
	ASSERT_EQ(out.format, xDisk::FORMAT_UDI);
	eFdd back;
	ASSERT_TRUE(Open(back, "udi", out.bytes));
	EXPECT_TRUE(SameDisk(*d.Disk(), *back.Disk()));
}

TEST(ImageEncoder, DiskOfAnImageThatWasCutIsRefused)
{
	std::vector<std::vector<eFdiSector>> tracks(90);
	for(int c = 0; c < 90; ++c)
		tracks[size_t(c)] = {{byte(c), 0, 1, 1, 0x02, eBytes(256, byte(c))}};
	eFdd fdi;
	ASSERT_TRUE(Open(fdi, "fdi", FdiImage(90, 1, tracks)));
	EXPECT_NE(Refusal(fdi, xDisk::FORMAT_FDI).find("holds more than"), std::string::npos);
}

// Bytes after a TRD's 80th cylinder were never part of the disk: the image comes back at
// its proper length, every sector of the disk in it.
TEST(ImageEncoder, TrdWithTrailingBytesIsEncodedAtItsProperLength)
{
	for(size_t trailing : {size_t(1), size_t(256), size_t(5000)})
	{
		eBytes image(xDisk::TRD_MAX_SIZE + trailing, 0);
		for(size_t i = 0; i < image.size(); ++i)
			image[i] = byte(i * 7 + i / 256);
		eFdd trd;
		ASSERT_TRUE(Open(trd, "trd", image));
		xDisk::eEncodedImage out;
		eLoadError why;
		ASSERT_TRUE(xDisk::EncodeImage(*trd.Disk(), xDisk::FORMAT_TRD, image.size(), &out, &why)) << trailing << ": " << why.text;
		EXPECT_EQ(out.bytes, eBytes(image.begin(), image.begin() + xDisk::TRD_MAX_SIZE)) << trailing;
	}
}

TEST(ImageEncoder, FdiDeletedFlagGivesADeletedDataMark)
{
	eFdd d;
	ASSERT_TRUE(Open(d, "fdi", FdiImage(1, 1, {{{0, 0, 1, 1, 0x82, eBytes(256, 6)}, {0, 0, 2, 1, 0x02, eBytes(256, 7)}}})));
	const eUdi::eTrack* t = d.Disk()->Track(0, 0);
	ASSERT_EQ(t->HeaderCount(), 2);
	EXPECT_EQ(t->Read(t->Header(0).data - 1), 0xF8);
	EXPECT_EQ(t->Read(t->Header(1).data - 1), 0xFB);
}
