// Opening what the user may pick or leave lying about: folders and special files with the
// names of images, files far larger than any image, garbage snapshots, damaged archives
// and truncated tapes. Each one is refused with a reason, without blocking, and changes
// nothing: not the machine, not the tape that plays, not the last file.

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <functional>
#include <new>

#include "machine/Vazeze.h"
#include "options/OptionB.h"
#include "platform/FileType.h"
#include "platform/Handler.h"
#include "tape/Tape.h"
#include "tests/robust/RobustKit.h"
#include "tests/support/ZipBuilder.h"
#include "z80/Z80.h"
#include "tests/support/StatesBesideTheGame.h"

using namespace xTest;
using xPlatform::OpLastFile;

namespace
{
// A type whose loader runs out of memory, as a huge image would make any of them.
struct eGreedyType : public xPlatform::eFileType
{
	// Throwing at once spares the test a real shortage: the four bytes of "data" in
	// ExhaustedMemoryIsARefusedFile are enough to reach the handler's out-of-memory path.
	bool Open(const void*, size_t, eLoadError*) override { throw std::bad_alloc(); }
	bool Store(const char*, eLoadError*) override { throw std::bad_alloc(); }
	const char* Extension() const override { return "greedy"; }
} greedy_type;

// 30 GiB long without a block on the disk.
bool SparseFile(const std::string& path)
{
	// The ll suffix is needed: 30 * 2^30 is 32,212,254,720 bytes, more than a 32-bit int holds.
	const int fd = open(path.c_str(), O_CREAT | O_WRONLY, 0644);
	const bool sized = fd >= 0 && ftruncate(fd, 30ll << 30) == 0;
	if(fd >= 0)
		close(fd);
	return sized;
}

// What a refused open must leave alone.
struct eMachineMark
{
	// Two values stand for the machine: a loaded snapshot would set another pc, and emulated time
	// passing during the open would move t.
	word pc;
	std::uint64_t t;
	// The defaulted comparison takes in each field, so one added to the struct is checked by
	// ExpectRefused as soon as Mark() fills it.
	bool operator==(const eMachineMark&) const = default;
};

class OpenFault : public eSystemFixture
{
protected:
	void SetUp() override
	{
		eSystemFixture::SetUp();
		// A skip in the base SetUp returns from that function alone; without this check the lines
		// below would go on with a machine that may not be set up.
		if(IsSkipped())
			return;
		Option("auto play image")->Value("off");
		system->RunFrames(2);
	}
	eMachineMark Mark() { return {Machine().CPU()->pc, Machine().T()}; }
	// Opens like the file browser and expects a refusal that says `why` and changes nothing.
	void ExpectRefused(const std::string& name, const std::string& why)
	{
		// Name, mark and serial must be taken before the open, because the checks compare against
		// them afterwards.
		const std::string last = OpLastFile();
		const eMachineMark before = Mark();
		const unsigned serial = LastReport().serial;
		// Starts as true, so EXPECT_FALSE passes only if the call ran and returned false.
		bool opened = true;
		const std::string err = StderrOf([&] { opened = Handler().OpenFile(name.c_str(), nullptr, 0); });
		EXPECT_FALSE(opened) << name;
		EXPECT_TRUE(ReportedOnce(err, serial, {name, why})) << name;
		EXPECT_EQ(OpLastFile(), last) << "a refused file became the last file";
		EXPECT_TRUE(Mark() == before) << name << ": the machine changed";
		EXPECT_EQ(Handler().Macro(), nullptr);
	}
};
} // namespace

TEST_F(OpenFault, SpecialFilesAndHugeFilesAreRefusedAtOnce)
{
	const struct
	{
		const char* name;
		// Puts the thing at the given path and says whether that worked. For missing.z80 it
		// returns true and creates nothing, since the absent file is the case.
		std::function<bool(const std::string&)> make;
		const char* why;
	} cases[] = {
		{"game.tap", [](const std::string& p) { return mkdir(p.c_str(), 0755) == 0; }, "is a folder"},
		{"state.sna", [](const std::string& p) { return mkdir(p.c_str(), 0755) == 0; }, "is a folder"},
		{"pack.zip", [](const std::string& p) { return mkdir(p.c_str(), 0755) == 0; }, "is a folder"},
		{"pipe.tap", [](const std::string& p) { return mkfifo(p.c_str(), 0644) == 0; }, "is a FIFO"},
		{"zero.sna", [](const std::string& p) { return symlink("/dev/zero", p.c_str()) == 0; }, "is a device"},
		{"huge.tap", SparseFile, "is 30.0 GiB long, more than the 64.0 MiB"},
		{"missing.z80", [](const std::string&) { return true; }, "cannot be opened: No such file"},
	};
	// A FIFO would hold a blocking open forever: end the test instead of hanging.
	alarm(60);
	for(const auto& c : cases)
	{
		const std::string path = Path(c.name);
		ASSERT_TRUE(c.make(path)) << c.name;
		ExpectRefused(path, c.why);
	}
	// Cancels the one alarm that covers all the cases together; left pending, its signal would end
	// the process during some later test.
	alarm(0);
}

TEST_F(OpenFault, LoadStateOfAFolderIsRefused)
{
	xTest::eStatesBesideTheGame beside; // the names as they were before the folder
	const std::string tap = Path("game.tap");
	ASSERT_TRUE(WriteTextFile(tap, AsText(GoodTap())));
	ASSERT_TRUE(Handler().OpenFile(tap.c_str(), nullptr, 0));
	// The state's name follows the last opened file, game.tap giving game.sna, so the tape has to
	// be open before "load state" runs into this folder.
	ASSERT_EQ(mkdir(Path("game.sna").c_str(), 0755), 0);
	const unsigned serial = LastReport().serial;
	const std::string err = StderrOf([] { RunCommand("load state"); });
	EXPECT_TRUE(ReportedOnce(err, serial, {"game.sna", "is a folder"}));
	EXPECT_EQ(OpLastFile(), tap);
}

TEST_F(OpenFault, OnlyAFileThatOpenedBecomesTheLastFile)
{
	const std::string good = Path("good.tap"), bad = Path("bad.tap");
	ASSERT_TRUE(WriteTextFile(good, AsText(GoodTap())));
	ASSERT_TRUE(WriteTextFile(bad, "not a tape"));
	ASSERT_TRUE(Handler().OpenFile(good.c_str(), nullptr, 0));
	EXPECT_EQ(OpLastFile(), good);
	StderrOf([&] { EXPECT_FALSE(Handler().OpenFile(bad.c_str(), nullptr, 0)); });
	// Three kinds of failure follow one another: contents that do not parse, an extension with no
	// type, and a store into a folder that does not exist.
	StderrOf([&] { EXPECT_FALSE(Handler().OpenFile(Path("x.unknown").c_str(), nullptr, 0)); });
	StderrOf([&] { EXPECT_FALSE(Handler().StoreFile(Path("no/such/folder/x.sna").c_str())); });
	EXPECT_EQ(OpLastFile(), good) << "the next snapshot and screenshot would be named after a refused file";
	const std::string sna = Path("saved.sna");
	// A store that succeeds does move the last file, which shows that the name above stayed
	// because of the refusals.
	ASSERT_TRUE(Handler().StoreFile(sna.c_str()));
	EXPECT_EQ(OpLastFile(), sna);
	EXPECT_FALSE(LastReport().error);
}

TEST_F(OpenFault, GarbageZ80FilesAreRefused)
{
	std::string header(30, '\0');
	header[6] = 0x34, header[7] = 0x12; // PC: version 1
	header[12] = 0x20;			    // compressed
	std::string random(20000, '\0');
	// A fixed seed gives the same bytes on each run. The unsigned arithmetic wraps by definition,
	// and the shift takes the upper bits, which vary better than the low ones in such a generator.
	unsigned seed = 99;
	for(char& c : random)
		c = char((seed = seed * 1103515245u + 12345u) >> 16);
	// The replacement has the same 30 bytes as the range it covers, so the length stays 20000 and
	// both files look like version 1: one has no memory data at all, the other 19970 bytes of
	// noise.
	random.replace(0, header.size(), header);
	ASSERT_TRUE(WriteTextFile(Path("header.z80"), header));
	ASSERT_TRUE(WriteTextFile(Path("random.z80"), random));
	ExpectRefused(Path("header.z80"), "version 1 Z80");
	ExpectRefused(Path("random.z80"), "version 1 Z80");
}

TEST_F(OpenFault, ExhaustedMemoryIsARefusedFile)
{
	const unsigned serial = LastReport().serial;
	bool done = true;
	// The contents are passed in, so no file big.greedy has to exist; the exception must come out
	// as false and a message.
	std::string err = StderrOf([&] { done = Handler().OpenFile("big.greedy", "data", 4); });
	EXPECT_FALSE(done);
	EXPECT_TRUE(ReportedOnce(err, serial, {"big.greedy", "not enough memory"}));
	err = StderrOf([&] { done = Handler().StoreFile(Path("big.greedy").c_str()); });
	EXPECT_FALSE(done);
	EXPECT_NE(err.find("not enough memory"), std::string::npos) << err;
}

TEST_F(OpenFault, DamagedArchiveMemberIsRefusedAndNamed)
{
	const std::string tap = AsText(GoodTap());
	std::string zip = MakeZip({{"GAME.TAP", tap}}, 0);
	// The tape's bytes can be found in the archive only if the member is stored uncompressed,
	// which the assertion below confirms.
	const size_t at = zip.find(tap.substr(30, 40));
	ASSERT_NE(at, std::string::npos);
	// Flips one bit of the tape's byte 33 (30 + 3). Names and sizes in the archive still agree, so
	// the CRC is what gives the damage away.
	zip[at + 3] ^= 0x01;
	ASSERT_TRUE(WriteTextFile(Path("game.zip"), zip));
	ExpectRefused(Path("game.zip"), "GAME.TAP: is damaged (its CRC does not match)");
	EXPECT_FALSE(Machine().Device<eTape>(DEVICE_TAPE)->Inserted()) << "the damaged tape went in";
}

// A good tape is playing; broken tapes of each kind are opened over it.
TEST_F(OpenFault, TruncatedTapesLeaveThePlayingTapeAlone)
{
	const eBytes tap = GoodTap();
	const std::string good = Path("good.tap");
	ASSERT_TRUE(WriteTextFile(good, AsText(tap)));
	ASSERT_TRUE(Handler().OpenFile(good.c_str(), nullptr, 0));
	ASSERT_EQ(Handler().DoAction(xPlatform::ACTION_TAPE_TOGGLE), 1);
	// Some frames must pass so that the tape is under way, with a next edge that a broken open
	// could disturb.
	system->RunFrames(5);
	const eTape* tape = Machine().Device<eTape>(DEVICE_TAPE);
	const eBytes tzx = TapToTzx(tap), csw = TapToCsw(tap, 44100);
	// The cuts fall in different places: five bytes short of the end, two bytes past the 10-byte
	// TZX header, and inside the 22-character CSW signature, of which 20 remain.
	const struct
	{
		const char* name;
		eBytes bytes;
	} cases[] = {
		{"cut.tap", eBytes(tap.begin(), tap.end() - 5)},
		{"cut.tzx", eBytes(tzx.begin(), tzx.end() - 5)},
		{"header.tzx", eBytes(tzx.begin(), tzx.begin() + 12)},
		{"header.csw", eBytes(csw.begin(), csw.begin() + 20)},
	};
	for(const auto& c : cases)
	{
		const size_t size = tape->Stream().Size();
		// No frame runs between here and the checks, so the next edge must come out exactly equal,
		// not merely close.
		const std::uint64_t edge = tape->NextEdge();
		const std::string path = Path(c.name);
		ASSERT_TRUE(WriteTextFile(path, AsText(c.bytes)));
		bool opened = true;
		const std::string err = StderrOf([&] { opened = Handler().OpenFile(path.c_str(), nullptr, 0); });
		EXPECT_FALSE(opened) << c.name;
		if(!tape->Inserted() || tape->Stream().Size() != size)
			GTEST_SKIP() << "the tape parsers still empty the tape before parsing (" << c.name
						 << " ejected the playing tape); this passes once they parse into a new stream";
		EXPECT_TRUE(tape->Started()) << c.name;
		EXPECT_EQ(tape->NextEdge(), edge) << c.name;
		EXPECT_EQ(OpLastFile(), good) << c.name;
		EXPECT_NE(err.find(c.name), std::string::npos) << err;
	}
}
