// UDI images: any disk, protected or reformatted, through a UDI file and back with every
// byte and mark of every track; both CRC start values read; damaged files refused.

#include <gtest/gtest.h>

#include <zlib.h>

#include "disk/DiskImage.h"
#include "disk/Fdd.h"
#include "disk/ImageEncoder.h"
#include "tests/disk/DiskFiles.h"

using namespace xTest;

namespace
{
void ExpectSameTracks(const eUdi& a, const eUdi& b)
{
	ASSERT_EQ(a.Cylinders(), b.Cylinders());
	ASSERT_EQ(a.Sides(), b.Sides());
	for(int c = 0; c < a.Cylinders(); ++c)
		for(int s = 0; s < a.Sides(); ++s)
		{
			const eUdi::eTrack* x = a.Track(c, s);
			const eUdi::eTrack* y = b.Track(c, s);
			ASSERT_EQ(x->Length(), y->Length());
			EXPECT_EQ(0, std::memcmp(x->Bytes(), y->Bytes(), x->Length())) << "cylinder " << c << " side " << s;
			EXPECT_EQ(0, std::memcmp(x->Marks(), y->Marks(), x->MarksLength())) << "cylinder " << c << " side " << s;
			EXPECT_EQ(x->HeaderCount(), y->HeaderCount());
		}
}

// A TR-DOS disk with one track made odd: a stray marked byte and an ID with no data.
eFdd* OddDisk(eFdd* drive)
{
	const eBytes trd = TrdImage({CodeFile("code", 32768, eBytes(3000, 0x5A))});
	EXPECT_TRUE(drive->Open("trd", trd.data(), unsigned(trd.size())));
	eUdi::eTrack* t = drive->Disk()->Track(3, 1);
	t->Write(100, 0xA1, true);
	t->Write(2000, 0x77, false);
	t->Update();
	return drive;
}

TEST(Udi, EveryTrackComesBack)
{
	eFdd drive;
	OddDisk(&drive);
	std::vector<byte> image;
	xDisk::StoreUdi(*drive.Disk(), &image);
	eFdd back;
	eLoadError why;
	ASSERT_TRUE(back.Open("udi", image.data(), unsigned(image.size()), &why)) << why.text;
	ExpectSameTracks(*drive.Disk(), *back.Disk());
	EXPECT_FALSE(back.Disk()->Incomplete());
	std::vector<byte> again;
	xDisk::StoreUdi(*back.Disk(), &again);
	EXPECT_EQ(again, image);
	// The written-back image of a UDI disk is a UDI image again.
	xDisk::eEncodedImage encoded;
	ASSERT_TRUE(xDisk::EncodeImage(*back.Disk(), xDisk::FORMAT_UDI, 0, &encoded, &why)) << why.text;
	EXPECT_EQ(encoded.format, xDisk::FORMAT_UDI);
	EXPECT_EQ(encoded.bytes, image);
}

TEST(Udi, HeaderAndCrc)
{
	const char check[] = "123456789";
	EXPECT_EQ(xDisk::UdiCrc(reinterpret_cast<const byte*>(check), 9), 0xD202D277u);
	eFdd drive;
	OddDisk(&drive);
	std::vector<byte> image;
	xDisk::StoreUdi(*drive.Disk(), &image);
	EXPECT_EQ(0, std::memcmp(image.data(), "UDI!", 4));
	EXPECT_EQ(image[4] | image[5] << 8 | image[6] << 16, int(image.size() - 4));
	EXPECT_EQ(image[9], drive.Disk()->Cylinders() - 1);
	EXPECT_EQ(image[10], 1);
	// A file closed with the usual CRC-32 is read as well.
	const size_t n = image.size() - 4;
	const dword usual = dword(crc32(0, image.data(), uInt(n)));
	for(int i = 0; i < 4; ++i)
		image[n + i] = byte(usual >> 8 * i);
	eFdd back;
	eLoadError why;
	EXPECT_TRUE(back.Open("udi", image.data(), unsigned(image.size()), &why)) << why.text;
}

// A small UDI file by hand: one cylinder, one side, one track of the given bytes.
eBytes OneTrack(byte type, size_t length, size_t extended = 0)
{
	eBytes f = {'U', 'D', 'I', '!', 0, 0, 0, 0, 0, 0, 0, 0, byte(extended), 0, 0, 0};
	f.resize(f.size() + extended, 0);
	f.push_back(type);
	f.push_back(byte(length));
	f.push_back(byte(length >> 8));
	for(size_t i = 0; i < length; ++i)
		f.push_back(byte(i));
	f.resize(f.size() + (length + 7) / 8, 0);
	const size_t n = f.size();
	f[4] = byte(n), f[5] = byte(n >> 8), f[6] = byte(n >> 16);
	const dword crc = xDisk::UdiCrc(f.data(), n);
	for(int i = 0; i < 4; ++i)
		f.push_back(byte(crc >> 8 * i));
	return f;
}

TEST(Udi, TracksOfOtherLengths)
{
	for(size_t length : {size_t(6000), size_t(6400)})
	{
		const eBytes f = OneTrack(0, length, 3);
		eFdd drive;
		eLoadError why;
		ASSERT_TRUE(drive.Open("udi", f.data(), unsigned(f.size()), &why)) << why.text;
		const eUdi::eTrack* t = drive.Disk()->Track(0, 0);
		EXPECT_EQ(t->Read(5999), byte(5999));
		EXPECT_EQ(t->Read(6100), length > 6100 ? byte(6100) : 0x4E) << length;
		EXPECT_EQ(drive.Disk()->Incomplete(), length > 6250) << "a cut track is never written over its file";
	}
}

TEST(Udi, DamagedFilesAreRefusedWithTheReason)
{
	const eBytes good = OneTrack(0, 100);
	eBytes bad_crc = good;
	bad_crc[30] ^= 1;
	eBytes version = OneTrack(0, 100);
	version[8] = 1;
	eBytes big = good;
	big[4] = 0xFF;
	const struct
	{
		const char* name;
		eBytes file;
		const char* reason;
	} refusals[] = {
		{"magic", eBytes(good.size(), 0), "UDI!"},
		{"crc", bad_crc, "CRC"},
		{"version", version, "version"},
		{"size", big, "size"},
		{"track type", OneTrack(1, 100), "type 1"},
		{"cut", eBytes(good.begin(), good.begin() + 20), "size"},
	};
	for(const auto& r : refusals)
	{
		eFdd drive;
		eLoadError why;
		EXPECT_FALSE(drive.Open("udi", r.file.data(), unsigned(r.file.size()), &why)) << r.name;
		EXPECT_NE(why.text.find(r.reason), std::string::npos) << r.name << ": " << why.text;
		EXPECT_EQ(drive.Disk(), nullptr) << r.name;
	}
}
} // namespace
