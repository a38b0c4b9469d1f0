// Raw tracks: the field CRC, the header index rebuilt from bytes and marks, and the drive's
// sector helpers on a standard TR-DOS track.

#include <gtest/gtest.h>

#include "disk/Crc16.h"
#include "disk/Fdd.h"
#include "disk/TrDosDisk.h"
#include "disk/Udi.h"

namespace
{
// Starts from CRC_AFTER_SYNC, so a field is passed from its mark byte on (0xFE, 0xFB), without the
// three 0xA1 sync bytes.
word FieldCrc(std::initializer_list<byte> field)
{
	word crc = xDisk::CRC_AFTER_SYNC;
	for(byte b : field)
		crc = xDisk::Crc16(crc, b);
	return crc;
}

// Writes bytes at a position, marked or not; returns the position behind them.
int Put(eUdi::eTrack* t, int pos, std::initializer_list<byte> bytes, bool marked = false)
{
	for(byte b : bytes)
		t->Write(pos++, b, marked);
	return pos;
}

// An ID (sync, mark, CHRN, CRC) at `pos`; returns the position behind it.
int PutId(eUdi::eTrack* t, int pos, byte sector, bool good_crc = true)
{
	pos = Put(t, pos, {0xA1, 0xA1, 0xA1}, true);
	const word crc = FieldCrc({0xFE, 0, 0, sector, 1});
	// The CRC goes high byte first. A bad one differs in the lowest bit of the low byte alone, so
	// the CHRN stays readable. The field ends 10 bytes behind the start: 3 sync, mark, 4 CHRN, 2
	// CRC.
	return Put(t, pos, {0xFE, 0, 0, sector, 1, byte(crc >> 8), byte(good_crc ? crc : crc ^ 1)});
}
} // namespace

TEST(Crc, KnownFieldValues)
{
	EXPECT_EQ(FieldCrc({0xFE, 0x00, 0x00, 0x01, 0x01}), 0xFA0C);
	word crc = xDisk::Crc16(xDisk::CRC_AFTER_SYNC, 0xFB);
	for(int i = 0; i < 256; ++i)
		crc = xDisk::Crc16(crc, 0);
	EXPECT_EQ(crc, 0xE122);
}

class Track : public testing::Test
{
protected:
	eUdi disk{1, 1};
	eUdi::eTrack* t = disk.Track(0, 0);
};

TEST_F(Track, NewDiskHasZeroTracksWithoutHeaders)
{
	EXPECT_EQ(t->Length(), 6250);
	EXPECT_EQ(t->Read(100), 0);
	EXPECT_FALSE(t->Marked(100));
	t->Update();
	EXPECT_EQ(t->HeaderCount(), 0);
	// Outside cylinders × sides the tracks are empty, and writes there go nowhere.
	eUdi::eTrack* missing = disk.Track(1, 0);
	EXPECT_FALSE(missing->HasData());
	missing->Write(0, 0xA1, true);
	EXPECT_EQ(missing->Read(0), 0);
	// Cylinder 1 of this one-cylinder disk still gives an empty track object, but 86 gives a null
	// pointer, which a caller has to check for.
	EXPECT_EQ(disk.Track(86, 0), nullptr);
}

TEST_F(Track, StandardTrackIndexesSixteenSectorsWithData)
{
	xDisk::WriteStandardTrack(t, 0, 0);
	// Taken before Update(), to show that WriteStandardTrack leaves a filled index and that the
	// rebuild from the raw bytes agrees with it.
	const int direct = t->HeaderCount();
	t->Update();
	ASSERT_EQ(direct, 16);
	ASSERT_EQ(t->HeaderCount(), 16);
	const byte order[16] = {1, 9, 2, 10, 3, 11, 4, 12, 5, 13, 6, 14, 7, 15, 8, 16};
	for(int i = 0; i < 16; ++i)
	{
		const eUdi::eTrack::eHeader& h = t->Header(i);
		// `id` is the position of the cylinder byte, `data` that of the first data byte. Slots are
		// 358 bytes apart: slot 0 has its ID at 152 and data at 196, slot 1 its ID at 510.
		EXPECT_EQ(h.id, 136 + 358 * i + 16);
		EXPECT_EQ(h.data, h.id + 44);
		EXPECT_EQ(t->Read(h.id + 2), order[i]);
		EXPECT_EQ(t->Read(h.data - 1), 0xFB);
	}
	EXPECT_EQ(t->Read(6249), 0x00);
	EXPECT_EQ(t->Read(6248), 0x4E);
	EXPECT_TRUE(t->Marked(92));
	EXPECT_EQ(t->Read(95), 0xFC);
}

TEST_F(Track, IdWithoutDataMarkInTheWindowHasNoData)
{
	int p = PutId(t, 100, 1);
	// A data sync beyond the 43-byte window behind the ID's CRC is not this ID's.
	Put(t, p + 50, {0xA1, 0xA1, 0xA1}, true);
	Put(t, p + 53, {0xFB});
	t->Update();
	ASSERT_EQ(t->HeaderCount(), 1);
	EXPECT_EQ(t->Header(0).id, 104);
	EXPECT_EQ(t->Header(0).data, -1);
}

TEST_F(Track, UnmarkedSyncIsOrdinaryData)
{
	// Only the missing marks matter here: the zero CRC would not keep the ID out of the index, as
	// BadIdCrcIsStillIndexed shows.
	Put(t, 100, {0xA1, 0xA1, 0xA1, 0xFE, 0, 0, 1, 1, 0, 0});
	t->Update();
	EXPECT_EQ(t->HeaderCount(), 0);
}

TEST_F(Track, BadIdCrcIsStillIndexed)
{
	PutId(t, 100, 1, false);
	t->Update();
	EXPECT_EQ(t->HeaderCount(), 1);
}

TEST_F(Track, DeletedDataMarkIsAttached)
{
	const int p = PutId(t, 100, 1);
	// The inner Put runs first: with p = 110 the sync fills 120 to 122, 0xF8 lands on 123 and the
	// data starts at 124.
	Put(t, Put(t, p + 10, {0xA1, 0xA1, 0xA1}, true), {0xF8});
	t->Update();
	ASSERT_EQ(t->HeaderCount(), 1);
	EXPECT_EQ(t->Header(0).data, p + 14);
}

TEST_F(Track, IndexKeepsTheFirst32Headers)
{
	for(int i = 0; i < 40; ++i)
		PutId(t, 20 + i * 100, byte(i));
	t->Update();
	ASSERT_EQ(t->HeaderCount(), eUdi::eTrack::MAX_HEADERS);
	// Sector bytes count from 0, so 31 in the last entry shows that the later eight IDs were
	// dropped and no earlier one was displaced.
	EXPECT_EQ(t->Read(t->Header(31).id + 2), 31);
}

TEST(Fdd, FindAndWriteSector)
{
	eFdd drive;
	xDisk::FormatTrDos(&drive);
	byte data[256];
	for(int i = 0; i < 256; ++i)
		data[i] = byte(i);
	ASSERT_TRUE(drive.WriteSector(3, 1, 7, data));
	EXPECT_EQ(drive.Cylinder(), 3);
	EXPECT_EQ(drive.Head(), 1);
	const eUdi::eTrack::eHeader* h = drive.FindSector(3, 1, 7);
	ASSERT_TRUE(h);
	const eUdi::eTrack* t = drive.Track();
	// The data CRC covers the 0xFB mark as well as the 256 bytes.
	word crc = xDisk::Crc16(xDisk::CRC_AFTER_SYNC, 0xFB);
	crc = xDisk::Crc16(crc, data, 256);
	EXPECT_EQ(t->Read(h->data + 255), 255);
	EXPECT_EQ(t->Read(h->data + 256) << 8 | t->Read(h->data + 257), crc);
	EXPECT_FALSE(drive.FindSector(3, 1, 17));
	EXPECT_FALSE(drive.WriteSector(3, 1, 0, data));
	EXPECT_FALSE(drive.WriteSector(86, 0, 1, data));
	// A revolution of 700000 T-states over 6250 bytes gives 112.
	EXPECT_EQ(drive.TPerByte(), 112);
}

TEST(Fdd, EmptyDriveFindsNothing)
{
	eFdd drive;
	byte data[256] = {};
	EXPECT_FALSE(drive.FindSector(0, 0, 1));
	EXPECT_FALSE(drive.WriteSector(0, 0, 1, data));
	EXPECT_FALSE(drive.BootExist());
	EXPECT_EQ(drive.Track(), nullptr);
}
