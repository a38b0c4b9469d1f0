// The floppy controller through its ports on a machine whose processor stands still
// (halted with interrupts off), so that only the test touches the ports, at exact T-states.

#include <gtest/gtest.h>

#include <climits>

#include "board/Rom.h"
#include "disk/DecodedTrack.h"
#include "disk/Fdd.h"
#include "disk/TrDosDisk.h"
#include "disk/WD1793.h"
#include "machine/Vazeze.h"
#include "tests/disk/DiskFiles.h"
#include "z80/Z80.h"

using namespace xTest;

namespace
{
constexpr std::uint64_t REV = 700000;
constexpr int TPB = 112;
constexpr byte SYS_A_SIDE0 = 0x3C; // drive A, side 0, head load, no reset
constexpr int SECTOR1_ID = 136 + 16;	// cylinder byte of the first slot's ID
enum ePort : word
{
	CMD = 0x1F,
	TRACK = 0x3F,
	SECTOR = 0x5F,
	DATA = 0x7F,
	SYSTEM = 0xFF,
};

class Fdc : public testing::Test
{
protected:
	void SetUp() override
	{
		m.CPU()->halted = 1;
		m.CPU()->iff1 = 0;
		m.Devices().Out(0x7FFD, 0x10, 0); // TR-DOS paged in: the ports are connected
		ASSERT_EQ(m.Device<eRom>(DEVICE_ROM)->Page(), ROM_TRDOS);
		fdc = m.Device<eWD1793>(DEVICE_WD1793);
	}

	std::uint64_t Now() const { return m.T() + tact; }
	// Moves time forward to an absolute T-state, frame by frame.
	void At(std::uint64_t t)
	{
		ASSERT_GE(t, Now());
		while(t - m.T() >= std::uint64_t(eVazeze::FRAME_TACTS))
			m.Update();
		tact = int(t - m.T());
	}
	void After(std::uint64_t dt) { At(Now() + dt); }
	void Out(word port, byte v) { m.Devices().Out(port, v, tact); }
	byte In(word port) { return m.Devices().In(port, tact); }
	bool Busy() { return In(CMD) & eWD1793::ST_BUSY; }

	void Insert(const eBytes& image, const char* type, int drive = 0)
	{
		ASSERT_TRUE(fdc->Open(type, drive, image.data(), unsigned(image.size())));
	}
	// A TRD whose logical sector w holds bytes w + i.
	static eBytes PatternTrd()
	{
		eBytes trd(655360);
		for(size_t i = 0; i < trd.size(); ++i)
			trd[i] = byte(i / 256 + i);
		return trd;
	}
	// Restore, to start the motor and bring the head to cylinder 0; returns when idle.
	void SpinUp()
	{
		Out(SYSTEM, SYS_A_SIDE0);
		Out(CMD, 0x08);
		RunToIdle();
	}
	// Serves the controller until its command ends: reads each offered byte, or writes the
	// next of `feed` (then `fill`) for write commands. Returns the bytes read.
	eBytes RunToIdle(const eBytes* feed = nullptr, byte fill = 0x4E, std::uint64_t limit = 20000000)
	{
		eBytes got;
		size_t next = 0;
		const std::uint64_t end = Now() + limit;
		while(Now() < end)
		{
			const byte rq = In(SYSTEM);
			if(rq & eWD1793::RQ_DRQ)
			{
				if(feed)
					Out(DATA, next < feed->size() ? (*feed)[next++] : fill);
				else
					got.push_back(In(DATA));
			}
			if((rq & eWD1793::RQ_INTRQ) && !(In(CMD) & eWD1793::ST_BUSY))
				break;
			After(16);
		}
		return got;
	}
	// Starts a type II command on cylinder 0, side 0 at time `t`.
	void Command(byte cmd, int sector, std::uint64_t t)
	{
		At(t);
		Out(TRACK, 0);
		Out(SECTOR, byte(sector));
		Out(CMD, cmd);
	}

	// The decoded sectors of a track, IDs and data.
	eBytes DecodedBytes(int cylinder, int side)
	{
		const xDisk::eDecodedTrack t(fdc->Drive(0)->Disk()->Track(cylinder, side));
		eBytes out = t.bytes;
		for(const xDisk::eDecodedSector& s : t.sectors)
			AppendBytes(out, eBytes{s.c, s.h, s.r, s.n, byte(s.data_crc_good)});
		return out;
	}

	eVazeze m;
	eWD1793* fdc = nullptr;
	int tact = 0;
};
} // namespace

TEST_F(Fdc, PortsAreDeadOutsideTrDos)
{
	m.Devices().Out(0x7FFD, 0x00, 0); // back to the service ROM
	Insert(PatternTrd(), "trd");
	Out(SYSTEM, SYS_A_SIDE0);
	Out(CMD, 0x80);
	EXPECT_EQ(In(TRACK), 0xFF);
	EXPECT_EQ(In(SYSTEM), 0xFF);
	m.Devices().Out(0x7FFD, 0x10, 0);
	EXPECT_FALSE(Busy()); // the command never reached the controller
	EXPECT_EQ(In(SYSTEM), 0xBF);
}

TEST_F(Fdc, IdleSystemPortReadsIntrqAndLowBits)
{
	EXPECT_EQ(In(SYSTEM), 0xBF);
	EXPECT_EQ(In(CMD) & eWD1793::ST_NOT_READY, eWD1793::ST_NOT_READY); // no disk
}

TEST_F(Fdc, RestoreFromCylinderOne)
{
	Insert(PatternTrd(), "trd");
	fdc->Drive(0)->Seek(1, 0);
	Out(SYSTEM, SYS_A_SIDE0);
	At(100000); // away from the index pulse
	const std::uint64_t t0 = Now();
	Out(CMD, 0x08);
	EXPECT_TRUE(Busy());
	At(t0 + 3499);
	EXPECT_EQ(In(TRACK), 0);
	EXPECT_EQ(fdc->Drive(0)->Cylinder(), 1);
	At(t0 + 3500); // 1 ms, then the first step
	EXPECT_EQ(In(TRACK), 254);
	EXPECT_EQ(fdc->Drive(0)->Cylinder(), 0);
	At(t0 + 3500 + 21000 - 1); // a 6 ms step
	EXPECT_TRUE(Busy());
	At(t0 + 3500 + 21000);
	EXPECT_EQ(In(CMD), 0x24); // head loaded, track 0
	EXPECT_EQ(In(TRACK), 0);
	EXPECT_EQ(In(SYSTEM), 0xBF);
}

TEST_F(Fdc, IndexPulseShowsInTypeOneStatus)
{
	Insert(PatternTrd(), "trd");
	SpinUp();
	At((Now() / REV + 1) * REV + 13999);
	EXPECT_EQ(In(CMD), 0x26);
	After(1);
	EXPECT_EQ(In(CMD), 0x24);
}

TEST_F(Fdc, ReadSectorWaitsForTheHeaderThenOffersAByteEvery112Tacts)
{
	Insert(PatternTrd(), "trd");
	SpinUp();
	// Start just after sector 1's header passed under the head.
	const std::uint64_t rev = (Now() / REV + 2) * REV;
	Command(0x80, 1, rev + (SECTOR1_ID + 1) * TPB);
	const std::uint64_t first = rev + REV + SECTOR1_ID * TPB;
	At(first - 1);
	EXPECT_FALSE(In(SYSTEM) & eWD1793::RQ_DRQ);
	EXPECT_TRUE(Busy());
	eBytes got;
	for(int k = 0; k < 256; ++k)
	{
		At(first + std::uint64_t(k) * TPB);
		ASSERT_TRUE(In(SYSTEM) & eWD1793::RQ_DRQ) << "byte " << k;
		got.push_back(In(DATA));
		EXPECT_FALSE(In(SYSTEM) & eWD1793::RQ_DRQ);
	}
	At(first + 256 * TPB);
	EXPECT_EQ(In(CMD), 0x00);
	const eBytes trd = PatternTrd();
	EXPECT_EQ(got, eBytes(trd.begin(), trd.begin() + 256));
}

TEST_F(Fdc, UnservedReadReportsLostData)
{
	Insert(PatternTrd(), "trd");
	SpinUp();
	Command(0x80, 2, Now());
	After(2 * REV);
	EXPECT_EQ(In(CMD) & (eWD1793::ST_LOST | eWD1793::ST_BUSY | eWD1793::ST_CRC), eWD1793::ST_LOST);
}

TEST_F(Fdc, MissingSectorIsNotFoundAfterOneSecond)
{
	Insert(PatternTrd(), "trd");
	SpinUp();
	const std::uint64_t t0 = Now();
	Command(0x80, 17, t0);
	At(t0 + 3500000 - 1);
	EXPECT_TRUE(Busy());
	At(t0 + 3500000);
	EXPECT_EQ(In(CMD), eWD1793::ST_NOT_FOUND);
}

TEST_F(Fdc, WrongIdCrcGivesNotFoundAndCrcError)
{
	Insert(PatternTrd(), "trd");
	SpinUp();
	eUdi::eTrack* t = fdc->Drive(0)->Disk()->Track(0, 0);
	t->Write(SECTOR1_ID + 4, byte(t->Read(SECTOR1_ID + 4) ^ 1), false);
	const std::uint64_t t0 = Now();
	Command(0x80, 1, t0);
	At(t0 + 3500000);
	EXPECT_EQ(In(CMD), eWD1793::ST_NOT_FOUND | eWD1793::ST_CRC);
}

TEST_F(Fdc, MultiSectorReadRunsUntilASectorIsMissing)
{
	Insert(PatternTrd(), "trd");
	SpinUp();
	Command(0x90, 15, Now());
	const eBytes got = RunToIdle();
	EXPECT_EQ(In(CMD), eWD1793::ST_NOT_FOUND);
	EXPECT_EQ(In(SECTOR), 17);
	const eBytes trd = PatternTrd();
	EXPECT_EQ(got, eBytes(trd.begin() + 14 * 256, trd.begin() + 16 * 256));
}

TEST_F(Fdc, WriteSectorWithDeletedMarkReadsBackAsDeleted)
{
	Insert(PatternTrd(), "trd");
	SpinUp();
	eBytes data(256);
	for(int i = 0; i < 256; ++i)
		data[i] = byte(255 - i);
	Command(0xA1, 3, Now());
	RunToIdle(&data);
	EXPECT_EQ(In(CMD), 0x00);
	const eUdi::eTrack::eHeader* h = fdc->Drive(0)->FindSector(0, 0, 3);
	ASSERT_TRUE(h);
	EXPECT_EQ(fdc->Drive(0)->Track()->Read(h->data - 1), 0xF8);
	Command(0x80, 3, Now());
	EXPECT_EQ(RunToIdle(), data);
	EXPECT_EQ(In(CMD), eWD1793::ST_DELETED);
}

TEST_F(Fdc, WriteTrackWithTheStandardLayoutReadsBack)
{
	Insert(eBytes(), "trd");
	SpinUp();
	// Seek to cylinder 5 and write its track as TR-DOS formats it.
	Out(0x7F, 5);
	Out(CMD, 0x18);
	RunToIdle();
	ASSERT_EQ(fdc->Drive(0)->Cylinder(), 5);
	eBytes feed(80, 0x4E);
	for(int s = 1; s <= 16; ++s)
	{
		feed.insert(feed.end(), 12, 0x00);
		feed.insert(feed.end(), {0xF5, 0xF5, 0xF5, 0xFE, 5, 0, byte(s), 1, 0xF7});
		feed.insert(feed.end(), 22, 0x4E);
		feed.insert(feed.end(), 12, 0x00);
		feed.insert(feed.end(), {0xF5, 0xF5, 0xF5, 0xFB});
		for(int i = 0; i < 256; ++i)
			feed.push_back(byte((s * 16 + i) & 0x7F)); // F5-F7 would be control codes
		feed.push_back(0xF7);
		feed.insert(feed.end(), 54, 0x4E);
	}
	Out(TRACK, 5);
	Out(CMD, 0xF0);
	RunToIdle(&feed);
	EXPECT_EQ(In(CMD) & (eWD1793::ST_LOST | eWD1793::ST_BUSY), 0);
	const eUdi::eTrack* t = fdc->Drive(0)->Disk()->Track(5, 0);
	EXPECT_EQ(t->HeaderCount(), 16);
	for(int s = 1; s <= 16; ++s)
	{
		SCOPED_TRACE(s);
		At(Now() + 1000);
		Out(TRACK, 5);
		Out(SECTOR, byte(s));
		Out(CMD, 0x80);
		const eBytes got = RunToIdle();
		EXPECT_EQ(In(CMD), 0x00); // found, good ID and data CRCs
		ASSERT_EQ(got.size(), 256u);
		EXPECT_EQ(got[0], byte((s * 16) & 0x7F));
		EXPECT_EQ(got[255], byte((s * 16 + 255) & 0x7F));
	}
}

TEST_F(Fdc, StepStaysWithinTheDiskModel)
{
	Insert(PatternTrd(), "trd");
	SpinUp();
	Out(CMD, 0x70); // Step Out, update the track register
	RunToIdle();
	EXPECT_EQ(fdc->Drive(0)->Cylinder(), 0);
	EXPECT_EQ(In(TRACK), 255);
	fdc->Drive(0)->Seek(85, 0);
	Out(CMD, 0x50); // Step In
	RunToIdle();
	EXPECT_EQ(fdc->Drive(0)->Cylinder(), 85);
	EXPECT_EQ(In(TRACK), 0);
}

TEST_F(Fdc, SystemPortResetAbortsTheCommandAndStopsTheMotor)
{
	Insert(PatternTrd(), "trd");
	SpinUp();
	Command(0x80, 17, Now());
	After(10000);
	ASSERT_TRUE(Busy());
	Out(SYSTEM, SYS_A_SIDE0 & ~0x04);
	EXPECT_FALSE(Busy());
	EXPECT_EQ(In(SYSTEM), 0xBF);
	EXPECT_FALSE(fdc->Drive(0)->MotorRuns());
}

TEST_F(Fdc, TypeTwoCommandOnAnEmptyDriveEndsAtOnce)
{
	Out(SYSTEM, SYS_A_SIDE0 | 1); // drive B, empty
	Out(CMD, 0x80);
	EXPECT_EQ(In(CMD), eWD1793::ST_NOT_READY);
	EXPECT_EQ(In(SYSTEM), 0xBF);
}

TEST_F(Fdc, ForceInterruptEndsASearch)
{
	Insert(PatternTrd(), "trd");
	SpinUp();
	Command(0x80, 17, Now());
	After(1000);
	Out(CMD, 0xD0);
	EXPECT_FALSE(Busy());
	EXPECT_EQ(In(SYSTEM), 0xBF);
}

// The ignored write must not end the wait for the header: the first DRQ still comes when
// the header is under the head, not one byte after the write.
TEST_F(Fdc, CommandWrittenWhileBusyIsIgnored)
{
	Insert(PatternTrd(), "trd");
	SpinUp();
	const std::uint64_t rev = (Now() / REV + 2) * REV;
	const std::uint64_t first = rev + SECTOR1_ID * TPB;
	Command(0x80, 1, first - 40 * TPB); // the header 4480 T-states away
	const std::uint64_t motor_stop = fdc->Drive(0)->MotorStop();
	After(1000);
	Out(CMD, 0x08); // a Restore
	EXPECT_EQ(fdc->Drive(0)->MotorStop(), motor_stop);
	At(first - 1);
	EXPECT_FALSE(In(SYSTEM) & eWD1793::RQ_DRQ) << "the ignored command ended the wait";
	At(first);
	ASSERT_TRUE(In(SYSTEM) & eWD1793::RQ_DRQ);
	eBytes got = RunToIdle();
	EXPECT_EQ(In(CMD), 0x00); // the Read Sector ran to its end
	EXPECT_EQ(got.size(), 256u);
	const eBytes trd = PatternTrd();
	EXPECT_EQ(got, eBytes(trd.begin(), trd.begin() + 256));
	EXPECT_EQ(In(TRACK), 0);
}

TEST_F(Fdc, ReadTrackGivesTheRawTrackFromTheIndex)
{
	Insert(PatternTrd(), "trd");
	SpinUp();
	const std::uint64_t index = (Now() / REV + 2) * REV;
	At(index - REV + 1000);
	Out(CMD, 0xE0);
	At(index - 1);
	EXPECT_FALSE(In(SYSTEM) & eWD1793::RQ_DRQ);
	const eBytes got = RunToIdle();
	EXPECT_EQ(In(CMD) & (eWD1793::ST_LOST | eWD1793::ST_BUSY), 0);
	const eUdi::eTrack* t = fdc->Drive(0)->Disk()->Track(0, 0);
	ASSERT_EQ(got.size(), size_t(t->Length()));
	int differ = 0;
	for(int i = 0; i < t->Length(); ++i)
		differ += got[size_t(i)] != t->Read(i);
	EXPECT_EQ(differ, 0);
	EXPECT_FALSE(fdc->Drive(0)->Changed());
}

// The head stands on cylinder 3 while the track register says 0: a seek to 2 with verify
// steps twice, lands on cylinder 5 and never finds an ID of cylinder 2.
TEST_F(Fdc, SeekWithVerifyOnTheWrongCylinderFails)
{
	Insert(PatternTrd(), "trd");
	SpinUp();
	fdc->Drive(0)->Seek(3, 0);
	Out(DATA, 2);
	const std::uint64_t t0 = Now();
	Out(CMD, 0x14);
	const std::uint64_t end = t0 + 3500 + 2 * 21000 + 4200000;
	At(end - 1);
	EXPECT_TRUE(Busy());
	At(end);
	EXPECT_EQ(In(CMD) & (eWD1793::ST_NOT_FOUND | eWD1793::ST_BUSY), eWD1793::ST_NOT_FOUND);
	EXPECT_EQ(fdc->Drive(0)->Cylinder(), 5);
	EXPECT_EQ(In(TRACK), 2);
	// With the register right the same verify finds its ID within a revolution.
	Out(TRACK, 5);
	Out(DATA, 6);
	const std::uint64_t t1 = Now();
	Out(CMD, 0x14);
	RunToIdle();
	EXPECT_EQ(In(CMD) & (eWD1793::ST_NOT_FOUND | eWD1793::ST_CRC), 0);
	EXPECT_LT(Now(), t1 + 3500 + 21000 + REV + 1000);
}

TEST_F(Fdc, StepRatesOfTheFourRateCodes)
{
	Insert(PatternTrd(), "trd");
	SpinUp();
	const std::uint64_t rates[4] = {21000, 42000, 70000, 105000}; // 6, 12, 20, 30 ms
	for(int r = 0; r < 4; ++r)
	{
		SCOPED_TRACE(r);
		const int cylinder = fdc->Drive(0)->Cylinder();
		const std::uint64_t t0 = Now();
		Out(CMD, byte(0x40 | r)); // Step In
		At(t0 + 3500 + rates[r] - 1);
		EXPECT_TRUE(Busy());
		At(t0 + 3500 + rates[r]);
		EXPECT_FALSE(Busy());
		EXPECT_EQ(fdc->Drive(0)->Cylinder(), cylinder + 1);
	}
}

// Sector 1's header passes 90 bytes after the command: without the 15 ms delay it is
// read at once, with it the search starts after the header went by and waits a revolution
// (from 52500 T-states on, which is no whole number of byte times).
TEST_F(Fdc, FifteenMillisecondDelayOfBitTwo)
{
	Insert(PatternTrd(), "trd");
	SpinUp();
	for(const byte cmd : {0x80, 0x84})
	{
		SCOPED_TRACE(int(cmd));
		const std::uint64_t header = (Now() / REV + 2) * REV + SECTOR1_ID * TPB;
		Command(cmd, 1, header - 90 * TPB);
		const std::uint64_t first = header + (cmd & 0x04 ? REV + 52500 % TPB : 0);
		At(first - 1);
		EXPECT_FALSE(In(SYSTEM) & eWD1793::RQ_DRQ);
		At(first);
		EXPECT_TRUE(In(SYSTEM) & eWD1793::RQ_DRQ);
		EXPECT_EQ(RunToIdle().size(), 256u);
	}
}

TEST_F(Fdc, SideCompareBitChecksTheHeadByte)
{
	Insert(PatternTrd(), "trd"); // head byte 0 on side 0, 1 on side 1
	SpinUp();
	struct
	{
		byte system;
		byte cmd;
		bool found;
	} cases[] = {
		{SYS_A_SIDE0, 0x80, true},
		{SYS_A_SIDE0, 0x82, true},	// compare with head 0
		{SYS_A_SIDE0, 0x8A, false}, // compare with head 1
		{SYS_A_SIDE0 & ~0x10, 0x88, true},
		{SYS_A_SIDE0 & ~0x10, 0x8A, true},
		{SYS_A_SIDE0 & ~0x10, 0x82, false},
	};
	for(const auto& c : cases)
	{
		SCOPED_TRACE(int(c.cmd));
		Out(SYSTEM, c.system);
		Command(c.cmd, 5, Now());
		const eBytes got = RunToIdle();
		EXPECT_EQ(got.size(), c.found ? 256u : 0u);
		EXPECT_EQ(In(CMD) & eWD1793::ST_NOT_FOUND, c.found ? 0 : eWD1793::ST_NOT_FOUND);
	}
}

// A write whose first byte never comes writes nothing and leaves the disk unchanged.
TEST_F(Fdc, WritesWithoutTheirFirstByteEndWithLostData)
{
	for(const byte cmd : {0xA0, 0xF0})
	{
		SCOPED_TRACE(int(cmd));
		Insert(PatternTrd(), "trd");
		SpinUp();
		const eBytes before = DecodedBytes(0, 0);
		Command(cmd, 3, Now());
		After(2 * REV);
		EXPECT_EQ(In(CMD) & (eWD1793::ST_LOST | eWD1793::ST_BUSY), eWD1793::ST_LOST);
		EXPECT_EQ(DecodedBytes(0, 0), before);
		EXPECT_FALSE(fdc->Drive(0)->Changed());
	}
}

TEST_F(Fdc, MultiSectorWriteRunsUntilASectorIsMissing)
{
	Insert(PatternTrd(), "trd");
	SpinUp();
	eBytes data(3 * 256);
	for(size_t i = 0; i < data.size(); ++i)
		data[i] = byte(i * 3 + 1);
	Command(0xB0, 14, Now());
	RunToIdle(&data, 0xEE);
	EXPECT_EQ(In(CMD), eWD1793::ST_NOT_FOUND);
	EXPECT_EQ(In(SECTOR), 17);
	for(int s = 14; s <= 16; ++s)
	{
		Command(0x80, s, Now());
		EXPECT_EQ(RunToIdle(), eBytes(data.begin() + (s - 14) * 256, data.begin() + (s - 13) * 256)) << s;
		EXPECT_EQ(In(CMD), 0x00) << s; // good data CRC
	}
	EXPECT_TRUE(fdc->Drive(0)->Changed());
}

TEST_F(Fdc, MotorStopsAfterItsTimeOnlyWithSystemBitThree)
{
	Insert(PatternTrd(), "trd");
	for(const byte system : {SYS_A_SIDE0, byte(SYS_A_SIDE0 & ~0x08)})
	{
		SCOPED_TRACE(int(system));
		Out(SYSTEM, system);
		Out(CMD, 0x08);
		RunToIdle();
		const std::uint64_t stop = fdc->Drive(0)->MotorStop();
		ASSERT_NE(stop, 0u);
		At(stop - 1);
		EXPECT_TRUE(fdc->Drive(0)->MotorRuns());
		At(stop);
		const byte st = In(CMD);
		if(system & 0x08)
		{
			EXPECT_FALSE(fdc->Drive(0)->MotorRuns());
			EXPECT_EQ(st & eWD1793::ST_HEAD, 0);
			EXPECT_EQ(st & eWD1793::ST_INDEX, 0) << "no index pulse without the motor";
		}
		else
			EXPECT_TRUE(fdc->Drive(0)->MotorRuns());
		After(REV);
	}
}

// FDI sectors: one with a bad data CRC, one with a good one, one without a data field.
class FdcFdi : public Fdc
{
protected:
	void SetUp() override
	{
		Fdc::SetUp();
		Insert(FdiImage(1, 1, {{{0, 0, 1, 1, 0x00, eBytes(256, 1)}, {0, 0, 2, 1, 0x02, eBytes(256, 2)}, {0, 0, 3, 1, 0x40, {}}}}),
			"fdi");
		SpinUp();
	}
};

TEST_F(FdcFdi, DataCrcFlagDecidesTheCrcError)
{
	Command(0x80, 1, Now());
	EXPECT_EQ(RunToIdle(), eBytes(256, 1));
	EXPECT_EQ(In(CMD), eWD1793::ST_CRC);
	Command(0x80, 2, Now());
	EXPECT_EQ(RunToIdle(), eBytes(256, 2));
	EXPECT_EQ(In(CMD), 0x00);
}

TEST_F(FdcFdi, SectorWithoutDataIsFoundByReadAddressOnly)
{
	Command(0x80, 3, Now());
	EXPECT_TRUE(RunToIdle().empty());
	EXPECT_EQ(In(CMD), eWD1793::ST_NOT_FOUND);
	// Read Address returns the next ID to come: read them until sector 3's.
	bool seen = false;
	for(int i = 0; i < 3 && !seen; ++i)
	{
		Command(0xC0, 0, Now());
		const eBytes id = RunToIdle();
		ASSERT_EQ(id.size(), 6u);
		EXPECT_EQ(In(CMD), 0x00);
		seen = id[2] == 3;
	}
	EXPECT_TRUE(seen);
}

TEST_F(FdcFdi, TrackTheImageLacksIsUnformatted)
{
	// Cylinder 3 and side 1 are not in the image: nothing is ever found there.
	Out(DATA, 3);
	Out(CMD, 0x18);
	RunToIdle();
	ASSERT_EQ(fdc->Drive(0)->Cylinder(), 3);
	const std::uint64_t t0 = Now();
	At(t0);
	Out(TRACK, 3);
	Out(SECTOR, 1);
	Out(CMD, 0x80);
	At(t0 + 3500000);
	EXPECT_EQ(In(CMD), eWD1793::ST_NOT_FOUND);
	Out(CMD, 0xE0); // Read Track gives nothing and ends
	EXPECT_TRUE(RunToIdle().empty());
	const eBytes feed(100, 0x4E);
	Out(CMD, 0xF0); // Write Track writes nothing
	RunToIdle(&feed);
	EXPECT_FALSE(Busy());
	Out(SYSTEM, SYS_A_SIDE0 & ~0x10); // side 1 of cylinder 3
	Out(CMD, 0xC0);
	RunToIdle();
	EXPECT_EQ(In(CMD) & eWD1793::ST_NOT_FOUND, eWD1793::ST_NOT_FOUND);
}
