// The rewind ring: a state taken comes back exactly (registers, RAM, map, border, picture,
// and the machine then runs on as it did), with the tape's position and the disks' tracks;
// unchanged parts are shared and the memory stays bounded however long it runs.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <vector>

#include "board/Ula.h"
#include "disk/WD1793.h"
#include "machine/Vazeze.h"
#include "snapshot/RewindRing.h"
#include "tape/FastTapeEmul.h"
#include "tape/Tape.h"
#include "tests/disk/DiskFiles.h"
#include "tests/snapshot/SnapshotKit.h"
#include "tests/support/RomRoot.h"
#include "tests/tape/ImageBuilder.h"
#include "tools/runner/Headless.h"
#include "z80/Z80.h"

using xSnapshot::eRewindRing;

namespace
{
// Fills the screen memory with the refresh register's values plus a count of the passes,
// and sets the border from them as it goes, without end and with interrupts off: every
// frame the RAM, the picture and the border change, in the middle of the frame too.
const byte scribbler[] = {
	0x21, 0x00, 0x40, // 8000 LD HL,4000h
	0xED, 0x5F,		  // 8003 LD A,R
	0x82,			  // ADD A,D
	0x77,			  // LD (HL),A
	0x23,			  // INC HL
	0xD3, 0xFE,		  // OUT (FEh),A
	0x7C,			  // LD A,H
	0xFE, 0x5B,		  // CP 5Bh
	0x20, 0xF4,		  // JR NZ,8003h
	0x14,			  // INC D
	0x18, 0xEE,		  // JR 8000h
};
const byte idler[] = {0x18, 0xFE}; // 8000 JR 8000h

class RewindRing : public testing::Test
{
protected:
	void SetUp() override
	{
		root = std::make_unique<xTest::eRomRoot>(xTest::eRomSet::Shared);
		if(!root->Missing().empty())
			GTEST_SKIP() << root->Missing();
		headless = std::make_unique<xTools::eHeadless>();
		headless->RunFrames(5);
	}
	template<size_t N> void Run(const byte (&program)[N])
	{
		eVazeze& m = Machine();
		std::memcpy(m.Memory()->PagePtr(RAM_0 + 2), program, N);
		m.CPU()->pc = 0x8000;
		m.CPU()->iff1 = m.CPU()->iff2 = 0;
		m.CPU()->halted = 0;
	}
	eVazeze& Machine() { return headless->Machine(); }
	void Frames(int n) { headless->RunFrames(n); }

	std::unique_ptr<xTest::eRomRoot> root;
	std::unique_ptr<xTools::eHeadless> headless;
	eRewindRing ring;
};
} // namespace

TEST_F(RewindRing, AStateComesBackExactlyAndRunsOnAsItDid)
{
	Run(scribbler);
	Frames(1);
	ring.Capture(&Machine());
	const xTest::eMoment first = xTest::eMoment::Of(Machine());
	Frames(1);
	const xTest::eMoment first_next = xTest::eMoment::Of(Machine());
	Frames(10);
	ring.Capture(&Machine());
	const xTest::eMoment second = xTest::eMoment::Of(Machine());
	Frames(7);
	ASSERT_FALSE(xTest::eMoment::Of(Machine()) == second);

	ASSERT_TRUE(ring.Restore(&Machine(), 1));
	EXPECT_TRUE(xTest::Equals(Machine(), first)) << "the first state";
	Frames(1);
	EXPECT_TRUE(xTest::Equals(Machine(), first_next)) << "the frame after it is the frame that followed it";
	ASSERT_TRUE(ring.Restore(&Machine(), 0));
	EXPECT_TRUE(xTest::Equals(Machine(), second)) << "the newest state";

	const xTest::eMoment now = xTest::eMoment::Of(Machine());
	EXPECT_FALSE(ring.Restore(&Machine(), 2)) << "there are two states";
	EXPECT_FALSE(ring.Restore(&Machine(), -1));
	EXPECT_TRUE(xTest::eMoment::Of(Machine()) == now) << "a state that is not there changes nothing";
}

TEST_F(RewindRing, FramesCaptureOnceASecondAndDropForgetsTheNewest)
{
	Run(idler);
	for(int f = 0; f < 3 * eRewindRing::FRAMES_PER_STATE - 1; ++f)
	{
		Frames(1);
		ring.Frame(&Machine());
	}
	EXPECT_EQ(ring.Count(), 2);
	Frames(1);
	ring.Frame(&Machine());
	ASSERT_EQ(ring.Count(), 3);
	EXPECT_EQ(ring.Serial(0), 3u);
	EXPECT_EQ(ring.Serial(2), 1u);
	EXPECT_EQ(ring.Serial(3), 0u);
	ring.Drop(2);
	EXPECT_EQ(ring.Count(), 1);
	EXPECT_EQ(ring.Serial(0), 1u);
	for(int f = 0; f < eRewindRing::FRAMES_PER_STATE; ++f)
		ring.Frame(&Machine());
	EXPECT_EQ(ring.Count(), 2) << "a second after the drop";
	EXPECT_EQ(ring.Serial(0), 4u) << "serials go on counting";
	for(int i = 0; i < eRewindRing::CAPACITY + 5; ++i)
		ring.Capture(&Machine());
	EXPECT_EQ(ring.Count(), eRewindRing::CAPACITY) << "the oldest go";
	EXPECT_EQ(ring.Serial(eRewindRing::CAPACITY - 1), 4u + 5 + 1);
	ring.Clear();
	EXPECT_EQ(ring.Count(), 0);
	EXPECT_FALSE(ring.Restore(&Machine(), 0));
}

TEST_F(RewindRing, UnchangedPartsAreSharedAndTheMemoryStaysBounded)
{
	Run(idler);
	Frames(1);
	ring.Capture(&Machine());
	const size_t one = ring.MemoryBytes();
	for(int i = 0; i < eRewindRing::CAPACITY; ++i)
		ring.Capture(&Machine());
	EXPECT_LT(ring.MemoryBytes(), one + 16384) << "a machine that stands still costs nothing more";

	Run(scribbler);
	size_t full = 0;
	for(int i = 0; i < 4 * eRewindRing::CAPACITY; ++i)
	{
		Frames(3);
		ring.Capture(&Machine());
		if(i == 2 * eRewindRing::CAPACITY)
			full = ring.MemoryBytes();
	}
	const size_t later = ring.MemoryBytes();
	EXPECT_LT(later, size_t(4) << 20) << "a few MB at most, with the screen changing all the time";
	EXPECT_LE(later, full + full / 10) << "no growth once the ring is full";
	ASSERT_TRUE(ring.Restore(&Machine(), eRewindRing::CAPACITY - 1));
}

TEST_F(RewindRing, TheTapeGoesOnFromWhereItWas)
{
	xTest::eBytes tap;
	for(int b = 0; b < 4; ++b)
	{
		const xTest::eBytes block = xTest::TapEntry(xTest::RomBlock(0xFF, xTest::eBytes(200, byte(b))));
		tap.insert(tap.end(), block.begin(), block.end());
	}
	eTape* tape = Machine().Device<eTape>(DEVICE_TAPE);
	ASSERT_TRUE(tape->Open("tap", tap.data(), tap.size()));
	Machine().FastTape(true);
	tape->Start();
	Run(idler);
	// The processor reads the port now and then: each read takes the edges that are due.
	for(int f = 0; f < 30; ++f)
	{
		Frames(1);
		tape->SignalAt(100);
	}
	ring.Capture(&Machine());
	const eTape::ePosition was = tape->Position();
	ASSERT_TRUE(was.playing);
	tape->Select(1);
	ASSERT_FALSE(tape->Started());
	ASSERT_TRUE(ring.Restore(&Machine(), 0));
	const eTape::ePosition is = tape->Position();
	EXPECT_TRUE(is.playing);
	EXPECT_EQ(is.block, was.block);
	EXPECT_EQ(Machine().CPU()->step_hook, FastTapeEmul) << "fast loading goes on with the tape";
}

TEST_F(RewindRing, DisksComeBackAsTheyWere)
{
	eWD1793* fdc = Machine().Device<eWD1793>(DEVICE_WD1793);
	const xTest::eBytes trd = xTest::TrdImage({xTest::CodeFile("data", 0x8000, xTest::eBytes(600, 0x55))});
	ASSERT_TRUE(fdc->Open("trd", 1, trd.data(), unsigned(trd.size())));
	eFdd* drive = fdc->Drive(1);
	byte before[256], after[256];
	ASSERT_TRUE(drive->ReadSector(1, 0, 3, before));
	Run(idler);
	ring.Capture(&Machine());
	const size_t one = ring.MemoryBytes();
	ring.Capture(&Machine());
	EXPECT_LT(ring.MemoryBytes(), one + 16384) << "an unchanged disk is shared";

	const byte written[256] = {1, 2, 3};
	ASSERT_TRUE(drive->WriteSector(1, 0, 3, written));
	ring.Capture(&Machine());
	ASSERT_TRUE(ring.Restore(&Machine(), 1));
	ASSERT_TRUE(drive->ReadSector(1, 0, 3, after));
	EXPECT_EQ(std::memcmp(after, before, 256), 0) << "the write is undone";
	ASSERT_TRUE(ring.Restore(&Machine(), 0));
	ASSERT_TRUE(drive->ReadSector(1, 0, 3, after));
	EXPECT_EQ(std::memcmp(after, written, 256), 0) << "and comes back with the newer state";

	const int cylinders = drive->Disk()->Cylinders(), sides = drive->Disk()->Sides();
	drive->Insert(new eUdi(40, 1)); // another disk of another shape in its place
	ASSERT_TRUE(ring.Restore(&Machine(), 1));
	ASSERT_NE(drive->Disk(), nullptr);
	EXPECT_EQ(drive->Disk()->Cylinders(), cylinders);
	EXPECT_EQ(drive->Disk()->Sides(), sides);
	ASSERT_TRUE(drive->ReadSector(1, 0, 3, after));
	EXPECT_EQ(std::memcmp(after, before, 256), 0);
}

// Frame takes the state at the capture's frame and deflates it over the frames after, while
// the machine runs on and rewrites what was taken: the state that comes back is the one of
// the capture's frame, whether its blocks were all deflated by then or not.
TEST_F(RewindRing, AStateTakenByFrameIsTheCaptureMomentsWhileItIsDeflated)
{
	Run(scribbler);
	for(int f = 0; f < eRewindRing::FRAMES_PER_STATE - 1; ++f)
	{
		Frames(1);
		ring.Frame(&Machine());
	}
	Frames(1);
	ring.Frame(&Machine());
	ASSERT_EQ(ring.Count(), 1);
	const xTest::eMoment taken = xTest::eMoment::Of(Machine());
	const int waiting = ring.Waiting();
	ASSERT_GT(waiting, 1) << "the first capture's blocks wait";
	for(int f = 0; f < 3; ++f)
	{
		Frames(1);
		ring.Frame(&Machine());
	}
	EXPECT_LT(ring.Waiting(), waiting) << "the frames after it deflate a share";
	EXPECT_GT(ring.Waiting(), 0) << "a share, not all at once";
	ASSERT_FALSE(xTest::eMoment::Of(Machine()) == taken);
	ASSERT_TRUE(ring.Restore(&Machine(), 0));
	EXPECT_EQ(ring.Waiting(), 0);
	EXPECT_TRUE(xTest::Equals(Machine(), taken));
	ring.Drop(0); // going on from the restored state: the frame count starts again

	// Run on to the next capture: all of the first is deflated by then, one frame at a time.
	for(int f = 0; f < eRewindRing::FRAMES_PER_STATE; ++f)
	{
		Frames(1);
		ring.Frame(&Machine());
		if(f == eRewindRing::FRAMES_PER_STATE - 2)
		{
			EXPECT_EQ(ring.Waiting(), 0) << "done before the next capture";
		}
	}
	const xTest::eMoment second = xTest::eMoment::Of(Machine());
	ASSERT_EQ(ring.Count(), 2);
	Frames(5);
	ASSERT_TRUE(ring.Restore(&Machine(), 0));
	EXPECT_TRUE(xTest::Equals(Machine(), second));
	ASSERT_TRUE(ring.Restore(&Machine(), 1));
	EXPECT_TRUE(xTest::Equals(Machine(), taken));
}

// The unchanged parts are found by comparing with the newest state's bytes: a block that
// changes and changes back, a restore (which puts another state's bytes in place), and a
// drop while blocks still wait must each leave every state as it was taken.
TEST_F(RewindRing, ChangesBackRestoresAndDropsKeepEveryStateAsTaken)
{
	Run(idler);
	Frames(1);
	struct eStep
	{
		int offset; // into RAM page 1; -1 restores the state `back`, -2 drops the newest
		byte value;
		int back;
	};
	const eStep steps[] = {
		{100, 0xAA, 0},	 // a block changes
		{100, 0x00, 0},	 // and changes back
		{100, 0xAA, 0},	 // and again
		{16383, 0x55, 0}, // the last byte of the page
		{-1, 0, 2},		 // back to the state with 0x00 at 100
		{5000, 0x11, 0}, // a change after the restore
		{-2, 0, 0},		 // dropped
		{5000, 0x22, 0},
	};
	std::vector<xTest::eMoment> held; // what each state of the ring holds, oldest first
	ring.Capture(&Machine());
	held.push_back(xTest::eMoment::Of(Machine()));
	for(const eStep& s : steps)
	{
		if(s.offset == -1)
		{
			ASSERT_TRUE(ring.Restore(&Machine(), s.back));
			ring.Drop(s.back);
			held.resize(held.size() - size_t(s.back));
			continue;
		}
		if(s.offset == -2)
		{
			ring.Drop(1);
			held.pop_back();
			ASSERT_TRUE(ring.Restore(&Machine(), 0)); // the machine as the newest state has it
			continue;
		}
		Machine().Memory()->PagePtr(RAM_0 + 1)[s.offset] = s.value;
		// Through Frame, so that the drop finds blocks still waiting.
		for(int f = 0; f < eRewindRing::FRAMES_PER_STATE; ++f)
			ring.Frame(&Machine());
		held.push_back(xTest::eMoment::Of(Machine()));
	}
	ASSERT_EQ(ring.Count(), int(held.size()));
	for(int back = 0; back < ring.Count(); ++back)
	{
		ASSERT_TRUE(ring.Restore(&Machine(), back));
		EXPECT_TRUE(xTest::Equals(Machine(), held[held.size() - 1 - size_t(back)])) << "state " << back << " back";
	}

	// States dropped before their blocks are deflated leave nothing behind.
	const size_t settled = ring.MemoryBytes();
	unsigned noise = 1;
	for(int i = 0; i < 50; ++i)
	{
		byte* block = Machine().Memory()->PagePtr(RAM_0 + 3);
		for(int k = 0; k < eRewindRing::RAM_BLOCK; ++k)
			block[k] = byte((noise = noise * 1103515245 + 12345) >> 16);
		for(int f = 0; f < eRewindRing::FRAMES_PER_STATE; ++f)
			ring.Frame(&Machine());
		ring.Drop(1);
	}
	EXPECT_LT(ring.MemoryBytes(), settled + 16384);
}

// A track written between captures is taken anew; one written back as it was (a restore
// writes it) and one not written at all are shared with the state before.
TEST_F(RewindRing, TracksAreTakenAnewOnlyWhenWritten)
{
	eWD1793* fdc = Machine().Device<eWD1793>(DEVICE_WD1793);
	const xTest::eBytes trd = xTest::TrdImage({xTest::CodeFile("data", 0x8000, xTest::eBytes(600, 0x55))});
	ASSERT_TRUE(fdc->Open("trd", 0, trd.data(), unsigned(trd.size())));
	eFdd* drive = fdc->Drive(0);
	Run(idler);
	ring.Capture(&Machine());
	byte sector[256], before[256];
	ASSERT_TRUE(drive->ReadSector(5, 1, 2, before));
	const unsigned writes = drive->Disk()->Track(5, 1)->Writes();
	std::memset(sector, 0xEE, sizeof(sector));
	ASSERT_TRUE(drive->WriteSector(5, 1, 2, sector));
	EXPECT_GT(drive->Disk()->Track(5, 1)->Writes(), writes) << "a sector write counts on its track";
	const size_t one = ring.MemoryBytes();
	ring.Capture(&Machine());
	const size_t two = ring.MemoryBytes();
	EXPECT_LT(two, one + 16384) << "one track taken anew, not the disk";

	ASSERT_TRUE(ring.Restore(&Machine(), 1));
	byte read[256];
	ASSERT_TRUE(drive->ReadSector(5, 1, 2, read));
	EXPECT_EQ(std::memcmp(read, before, 256), 0) << "the older track came back";
	ring.Drop(1);
	const size_t dropped = ring.MemoryBytes(); // with the inflate stream's window now
	ring.Capture(&Machine());
	EXPECT_LE(ring.MemoryBytes(), dropped) << "the track written back as it was is shared";
	ASSERT_TRUE(drive->WriteSector(5, 1, 2, sector));
	ring.Capture(&Machine());
	ASSERT_TRUE(ring.Restore(&Machine(), 0));
	ASSERT_TRUE(drive->ReadSector(5, 1, 2, read));
	EXPECT_EQ(std::memcmp(read, sector, 256), 0);
	ASSERT_TRUE(ring.Restore(&Machine(), 1));
	ASSERT_TRUE(drive->ReadSector(5, 1, 2, read));
	EXPECT_EQ(std::memcmp(read, before, 256), 0);
}
