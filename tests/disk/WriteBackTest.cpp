// Changed disks written back to files: where each kind of image goes, what is never
// touched, what the status line says, when a quiet drive is due, and a write-back killed
// at random moments.

#include <gtest/gtest.h>

#include <dirent.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <random>
#include <set>
#include <thread>
#include <vector>

#include "disk/DiskWriteBack.h"
#include "disk/Fdd.h"
#include "disk/TrDosDisk.h"
#include "base/Report.h"
#include "tests/disk/DiskFiles.h"
#include "tests/support/TestData.h"

using namespace xTest;

namespace
{
std::vector<eTrDosFile> SomeFiles()
{
	return {BasicFile("boot", PrintLine(10, "HELLO"), 10), CodeFile("data", 32768, eBytes(700, 0x55))};
}

class WriteBack : public testing::Test
{
protected:
	void SetUp() override
	{
		char tmpl[] = "/tmp/zorvexa-writeback-XXXXXX";
		ASSERT_NE(mkdtemp(tmpl), nullptr);
		dir = tmpl;
	}
	void TearDown() override { std::system(("chmod -R u+w '" + dir + "'; rm -rf '" + dir + "'").c_str()); }

	std::string Path(const std::string& name) const { return dir + "/" + name; }
	void Write(const std::string& name, const eBytes& bytes) const
	{
		FILE* f = std::fopen(Path(name).c_str(), "wb");
		ASSERT_NE(f, nullptr);
		ASSERT_EQ(std::fwrite(bytes.data(), 1, bytes.size(), f), bytes.size());
		std::fclose(f);
	}
	eBytes Read(const std::string& path) const
	{
		std::string data;
		if(!ReadFile(path, &data))
			return {};
		return eBytes(data.begin(), data.end());
	}
	std::set<std::string> Files() const
	{
		std::set<std::string> names;
		DIR* d = opendir(dir.c_str());
		while(dirent* e = d ? readdir(d) : nullptr)
		{
			if(std::string(e->d_name) != "." && std::string(e->d_name) != "..")
				names.insert(e->d_name);
		}
		if(d)
			closedir(d);
		return names;
	}
	// Opens a file into the drive as the file types do: `own` when the disk may be written
	// into that file.
	void Open(eFdd& d, const std::string& name, const char* type, bool own)
	{
		const eBytes bytes = Read(Path(name));
		ASSERT_TRUE(d.Open(type, bytes.data(), unsigned(bytes.size())));
		xDisk::FormatByName(type, &d.File().format);
		d.File().path = Path(name);
		d.File().own = own;
		d.File().size = bytes.size();
	}
	// Puts a file of `sectors` sectors on the disk as TR-DOS would: a catalogue entry and
	// its sectors, all marked as written.
	static void Save(eFdd& d, const std::string& name, int sectors, byte fill)
	{
		const eTrDosFile f = CodeFile(name, 40000, eBytes(size_t(sectors) * 256, fill));
		const eBytes description = f.Description();
		ASSERT_TRUE(xDisk::AddTrDosFile(&d, description.data(), f.PaddedBody().data(), nullptr));
		d.MarkChanged(1);
	}
	static std::string Catalogue(const eBytes& trd)
	{
		std::string names;
		for(size_t k = 0; k < 128 && trd.size() >= 2048 && trd[k * 16]; ++k)
			names += std::string(trd.begin() + long(k * 16), trd.begin() + long(k * 16 + 8)) + "|";
		return names;
	}
	static std::string Status() { return LastReport().text; }
	std::string dir;
};
} // namespace

TEST_F(WriteBack, UnchangedDiskIsLeftAlone)
{
	Write("game.trd", TrdImage(SomeFiles()));
	eFdd d;
	Open(d, "game.trd", "trd", true);
	EXPECT_EQ(xDisk::WriteBack(&d, 0), xDisk::WRITE_BACK_UNCHANGED);
	EXPECT_EQ(Files(), (std::set<std::string>{"game.trd"}));
}

TEST_F(WriteBack, OwnTrdAndFdiAreWrittenInTheirFormat)
{
	struct
	{
		const char* name;
		const char* type;
		eBytes image;
	} cases[] = {
		{"game.trd", "trd", TrdImage(SomeFiles())},
		{"game.fdi", "fdi", FdiFromTrd(TrdImage(SomeFiles()))},
	};
	for(const auto& c : cases)
	{
		SCOPED_TRACE(c.name);
		Write(c.name, c.image);
		eFdd d;
		Open(d, c.name, c.type, true);
		Save(d, "new", 3, 0x77);
		ASSERT_EQ(xDisk::WriteBack(&d, 1), xDisk::WRITE_BACK_SAVED);
		EXPECT_EQ(Status(), std::string("disk B saved: ") + c.name);
		EXPECT_FALSE(d.Changed());
		eFdd back;
		Open(back, c.name, c.type, true);
		byte catalogue[256];
		ASSERT_TRUE(back.ReadSector(0, 0, 1, catalogue));
		EXPECT_EQ(std::string(reinterpret_cast<char*>(catalogue + 32), 8), "new     ");
		const eBytes written = Read(Path(c.name));
		EXPECT_EQ(written.size() > 3 && std::equal(written.begin(), written.begin() + 3, "FDI"), std::string(c.type) == "fdi");
	}
	EXPECT_EQ(Files(), (std::set<std::string>{"game.trd", "game.fdi"}));
}

// An SCL or a ZIP member goes beside the original under a name no file has, and stays
// there; the original is never written.
TEST_F(WriteBack, SclAndZipMembersGoBesideTheOriginal)
{
	const eBytes scl = SclImage(SomeFiles());
	Write("game.scl", scl);
	Write("game.trd", eBytes(10, 1)); // someone else's file of that name
	eFdd d;
	Open(d, "game.scl", "scl", false);
	Save(d, "first", 2, 1);
	ASSERT_EQ(xDisk::WriteBack(&d, 0), xDisk::WRITE_BACK_SAVED);
	EXPECT_EQ(Status(), "disk A saved: game-2.trd");
	EXPECT_EQ(Catalogue(Read(Path("game-2.trd"))), "boot    |data    |first   |");
	Save(d, "second", 2, 2);
	ASSERT_EQ(xDisk::WriteBack(&d, 0), xDisk::WRITE_BACK_SAVED);
	EXPECT_EQ(Catalogue(Read(Path("game-2.trd"))), "boot    |data    |first   |second  |");
	EXPECT_EQ(Read(Path("game.scl")), scl);
	EXPECT_EQ(Read(Path("game.trd")), eBytes(10, 1));

	Write("pack.zip", eBytes(100, 0));
	eFdd z;
	const eBytes trd = TrdImage(SomeFiles());
	ASSERT_TRUE(z.Open("trd", trd.data(), unsigned(trd.size())));
	z.File() = {Path("pack.zip"), xDisk::FORMAT_TRD, false, trd.size(), {}};
	Save(z, "third", 1, 3);
	ASSERT_EQ(xDisk::WriteBack(&z, 0), xDisk::WRITE_BACK_SAVED);
	EXPECT_EQ(Catalogue(Read(Path("pack.trd"))), "boot    |data    |third   |");
	EXPECT_EQ(Files(), (std::set<std::string>{"game.scl", "game.trd", "game-2.trd", "pack.zip", "pack.trd"}));
}

TEST_F(WriteBack, TrdThatNoLongerFitsBecomesAUdiBesideIt)
{
	const eBytes trd = TrdImage(SomeFiles());
	Write("game.trd", trd);
	eFdd d;
	Open(d, "game.trd", "trd", true);
	const eBytes sector(256, 9);
	ASSERT_TRUE(d.WriteSector(82, 1, 3, sector.data())); // beyond what a TRD holds
	d.MarkChanged(1);
	ASSERT_EQ(xDisk::WriteBack(&d, 0), xDisk::WRITE_BACK_SAVED);
	EXPECT_EQ(Status(), "disk A saved: game.udi");
	EXPECT_EQ(Read(Path("game.trd")), trd);
	eFdd back;
	Open(back, "game.udi", "udi", true);
	byte got[256];
	ASSERT_TRUE(back.ReadSector(82, 1, 3, got));
	EXPECT_EQ(eBytes(got, got + 256), sector);
	EXPECT_EQ(d.File().path, Path("game.udi"));
}

// A sector whose data CRC no longer matches (a copy-protection's doing) cannot be held by a
// TRD: the disk goes into a UDI beside it, the damage kept as found, the TRD unchanged.
TEST_F(WriteBack, DamagedDiskGoesIntoAUdiAndTheOriginalStays)
{
	const eBytes trd = TrdImage(SomeFiles());
	Write("game.trd", trd);
	eFdd d;
	Open(d, "game.trd", "trd", true);
	const eUdi::eTrack::eHeader* h = d.FindSector(1, 0, 2);
	d.Track()->Write(h->data, 0x99, false); // the data CRC no longer matches
	d.MarkChanged(1);
	EXPECT_EQ(xDisk::WriteBack(&d, 0), xDisk::WRITE_BACK_SAVED);
	EXPECT_EQ(Status(), "disk A saved: game.udi");
	EXPECT_EQ(Read(Path("game.trd")), trd);
	eFdd back;
	Open(back, "game.udi", "udi", true);
	const eUdi::eTrack::eHeader* b = back.FindSector(1, 0, 2);
	ASSERT_NE(b, nullptr);
	EXPECT_EQ(back.Track()->Read(b->data), 0x99);
	EXPECT_FALSE(d.Changed());
}

TEST_F(WriteBack, ReadOnlyFileKeepsTheChangesInMemory)
{
	const eBytes trd = TrdImage(SomeFiles());
	Write("game.trd", trd);
	chmod(Path("game.trd").c_str(), 0444);
	eFdd d;
	Open(d, "game.trd", "trd", true);
	Save(d, "new", 1, 1);
	EXPECT_EQ(xDisk::WriteBack(&d, 2), xDisk::WRITE_BACK_KEPT);
	EXPECT_EQ(Status(), "disk C: game.trd is read-only, changes stay in memory");
	EXPECT_FALSE(LastReport().error);
	EXPECT_EQ(Read(Path("game.trd")), trd);
	EXPECT_TRUE(d.Changed());
	EXPECT_EQ(Files(), (std::set<std::string>{"game.trd"}));
}

TEST_F(WriteBack, UnwritableFolderFailsAndSaysSo)
{
	if(geteuid() == 0)
		GTEST_SKIP() << "a read-only folder does not bind root";
	Write("game.scl", SclImage(SomeFiles()));
	eFdd s;
	Open(s, "game.scl", "scl", false);
	Save(s, "new", 1, 1);
	chmod(dir.c_str(), 0555);
	testing::internal::CaptureStderr();
	EXPECT_EQ(xDisk::WriteBack(&s, 0), xDisk::WRITE_BACK_FAILED);
	EXPECT_NE(testing::internal::GetCapturedStderr().find("disk A not saved: cannot write"), std::string::npos);
	chmod(dir.c_str(), 0755);
	EXPECT_EQ(Files(), (std::set<std::string>{"game.scl"}));
}

TEST(WriteBackDue, AfterTheLastWriteAndTheMotorStop)
{
	constexpr std::uint64_t DELAY = eFdd::WRITE_BACK_DELAY;
	eFdd d;
	EXPECT_FALSE(d.WriteBackDue(1000000000));
	d.MarkChanged(5000);
	d.MotorStop(5000 + 7000000);
	struct
	{
		std::uint64_t now;
		bool due;
	} cases[] = {{5000 + DELAY - 1, false}, {5000 + DELAY, true}, {5000 + 2 * DELAY, true}};
	for(const auto& c : cases)
		EXPECT_EQ(d.WriteBackDue(c.now), c.due) << c.now;
	d.MotorStop(5000 + DELAY + 10); // a later command keeps the drive busy
	EXPECT_FALSE(d.WriteBackDue(5000 + DELAY));
	EXPECT_TRUE(d.WriteBackDue(5000 + DELAY + 10));
	d.WriteBackTried(); // tried (and refused, say): not again before the next write
	EXPECT_FALSE(d.WriteBackDue(5000 + 3 * DELAY));
	EXPECT_TRUE(d.Changed());
	d.MarkChanged(5000 + 3 * DELAY);
	EXPECT_TRUE(d.WriteBackDue(5000 + 4 * DELAY));
	d.Saved();
	EXPECT_FALSE(d.Changed());
	EXPECT_FALSE(d.WriteBackDue(5000 + 5 * DELAY));
}

TEST(BesideName, KeepsTheFolderAndSkipsTakenNames)
{
	EXPECT_EQ(xDisk::BesideName("/nonexistent-folder/a.b/game.scl", "trd"), "/nonexistent-folder/a.b/game.trd");
	EXPECT_EQ(xDisk::BesideName("/nonexistent-folder/a.b/game", "trd"), "/nonexistent-folder/a.b/game.trd");
	EXPECT_EQ(xDisk::BesideName("relative.zip", "fdi"), "relative.fdi");
}

// A write-back killed at any moment leaves the image whole, old or new, byte for byte. The
// kills come after write-backs the writer announced, so that the new image is there to see.
TEST_F(WriteBack, KilledAtRandomMomentsLeavesAWholeImage)
{
	const eBytes original = TrdImage(SomeFiles());
	Write("game.trd", original);
	// The two images the writer alternates between: sector 1 of logical track 5 all ones
	// or all twos.
	std::vector<eBytes> whole = {original};
	for(byte fill : {1, 2})
	{
		eBytes image = original;
		std::fill(image.begin() + 5 * 16 * 256, image.begin() + 5 * 16 * 256 + 256, fill);
		whole.push_back(image);
	}
	std::mt19937 random(1234);
	constexpr int KILLS = 60;
	int saw_new = 0;
	int killed_while_storing = 0;
	for(int k = 0; k < KILLS; ++k)
	{
		// The writer announces every write-back it finished through a pipe.
		int done[2];
		ASSERT_EQ(pipe(done), 0);
		const pid_t child = fork();
		ASSERT_GE(child, 0);
		if(child == 0)
		{
			close(done[0]);
			eFdd d;
			Open(d, "game.trd", "trd", true);
			for(int i = 0; i < 100000; ++i)
			{
				const eBytes sector(256, byte(1 + i % 2));
				d.WriteSector(2, 1, 1, sector.data());
				d.MarkChanged(1);
				xDisk::WriteBack(&d, 0);
				if(write(done[1], "w", 1) != 1)
					_exit(3);
			}
			_exit(0);
		}
		close(done[1]);
		// After the n-th write-back, at a random moment within the next one: as long after
		// as the last one took, times a fraction.
		const int after = std::uniform_int_distribution<int>(2, 5)(random);
		const double within = std::uniform_real_distribution<double>(0, 1)(random);
		std::vector<std::chrono::steady_clock::time_point> finished;
		char c;
		while(int(finished.size()) < after && read(done[0], &c, 1) == 1)
			finished.push_back(std::chrono::steady_clock::now());
		ASSERT_EQ(int(finished.size()), after) << "the writer stopped";
		std::this_thread::sleep_for((finished[after - 1] - finished[after - 2]) * within);
		kill(child, SIGKILL);
		int status = 0;
		waitpid(child, &status, 0);
		close(done[0]);
		const eBytes now = Read(Path("game.trd"));
		ASSERT_TRUE(std::find(whole.begin(), whole.end(), now) != whole.end()) << "kill " << k << ": an image of " << now.size() << " bytes that is neither old nor new";
		saw_new += now != original;
		// A kill during a store leaves its temporary file until the next store cleans up.
		killed_while_storing += Files().size() > 1;
	}
	EXPECT_EQ(saw_new, KILLS) << "every kill came after a write-back";
	// Nothing else but the temporary file of the last kill's store, if it came during one.
	const std::set<std::string> left = Files();
	for(const std::string& name : left)
		EXPECT_TRUE(name == "game.trd" || name.rfind("game.trd.", 0) == 0) << name;
	EXPECT_LE(left.size(), 2u) << "each store removes what the stores killed before it left";
	EXPECT_GT(killed_while_storing, 0) << "no kill came while the image was being stored";
	RecordProperty("kills_while_storing", killed_while_storing);
}
