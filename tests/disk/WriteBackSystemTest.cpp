// Disk write-back end to end, with the real TR-DOS: a program saved from TR-DOS in one run
// of zorvexa-run is loaded and run in the next; SCL disks go beside the SCL; a formatted
// disk comes back blank; a disk only read stays as it was, to its modification time; and
// in the running program a quiet drive is written back before the program ends, or not at
// all with "disk write" off.

#include <gtest/gtest.h>

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <set>
#include <string>

#include "disk/TrDosDisk.h"
#include "disk/WD1793.h"
#include "machine/Vazeze.h"
#include "base/Report.h"
#include "options/OptionB.h"
#include "platform/VazezeHandler.h"
#include "tests/disk/DiskFiles.h"
#include "tests/support/RomRoot.h"
#include "tests/support/TestData.h"
#include "tools/runner/Headless.h"
#include "tools/runner/ScreenText.h"
#include "io/AtomicFile.h"

using namespace xTest;

namespace
{
const char boot_text[] = "HELLO FROM THE DISK";
// Typed in 48K BASIC after the boot program, which is done 300 frames after the disk
// was opened, and at TR-DOS's prompt.
const char line_20[] = "2,0,P,SYM+P,S,A,V,E,D,SYM+P,ENTER"; // 20 PRINT "saved"
const char enter_trdos[] = "T,CAPS+SYM,L,1,5,6,1,6,ENTER";	// RANDOMIZE USR 15616
const char save_copy[] = "S,SYM+P,C,O,P,Y,SYM+P,ENTER";	// SAVE "copy"
const char load_copy[] = "J,SYM+P,C,O,P,Y,SYM+P,ENTER";	// LOAD "copy"
const char back_to_basic[] = "Y,ENTER";						// RETURN
const char run[] = "R,ENTER";

// A key sequence at a frame, for the runner's command line or eHeadless::Schedule.
std::string At(int frame, const char* chords)
{
	return std::to_string(frame) + ":" + chords;
}

std::string Keys(int frame, const char* chords)
{
	return " --keys " + At(frame, chords);
}

std::vector<eTrDosFile> BootFiles()
{
	return {BasicFile("boot", PrintLine(10, boot_text), 10), CodeFile("data", 32768, eBytes(700, 0x55))};
}

std::string RunRunner(const std::string& root, const std::string& args)
{
	std::string out;
	FILE* p = popen((std::string(ZORVEXA_TARGET_EMULATOR ZORVEXA_RUNNER) + " --root " + root + " " + args + " 2>&1").c_str(), "r");
	if(!p)
		return "cannot start the runner";
	char buf[4096];
	size_t n;
	while((n = std::fread(buf, 1, sizeof(buf), p)) > 0)
		out.append(buf, n);
	const int status = pclose(p);
	if(!WIFEXITED(status) || WEXITSTATUS(status) != 0)
		out += "\n(exit status " + std::to_string(status) + ")";
	return out;
}

// Boots the disk, adds line 20 to its program and saves it as "copy" from TR-DOS, then
// lets the runner end.
std::string SaveCopy(const std::string& root, const std::string& disk)
{
	return RunRunner(root, "--open " + disk + " --frames 900 --text" + Keys(300, line_20) + Keys(420, enter_trdos) + Keys(600, save_copy));
}

// Boots the disk, loads "copy" from TR-DOS, returns to BASIC and runs it.
std::string LoadAndRunCopy(const std::string& root, const std::string& disk)
{
	return RunRunner(root, "--open " + disk + " --frames 1000 --text" + Keys(300, enter_trdos) + Keys(450, load_copy) + Keys(700, back_to_basic) +
		Keys(850, run));
}

eBytes Read(const std::string& path)
{
	std::string data;
	if(!ReadFile(path, &data))
		return {};
	return eBytes(data.begin(), data.end());
}

void Write(const std::string& path, const eBytes& bytes)
{
	FILE* f = std::fopen(path.c_str(), "wb");
	ASSERT_NE(f, nullptr) << path;
	ASSERT_EQ(std::fwrite(bytes.data(), 1, bytes.size(), f), bytes.size());
	std::fclose(f);
}

std::set<std::string> Files(const std::string& dir)
{
	std::set<std::string> names;
	DIR* d = opendir(dir.c_str());
	while(dirent* e = d ? readdir(d) : nullptr)
	{
		if(e->d_name[0] != '.' && std::string(e->d_name) != "res")
			names.insert(e->d_name);
	}
	if(d)
		closedir(d);
	return names;
}

std::string Catalogue(const eBytes& trd)
{
	std::string names;
	for(size_t k = 0; k < 128 && trd.size() >= 2048 && trd[k * 16]; ++k)
		names += std::string(trd.begin() + long(k * 16), trd.begin() + long(k * 16 + 8)) + "|";
	return names;
}

testing::AssertionResult Shows(const std::string& screen, const std::string& what)
{
	if(screen.find(what) != std::string::npos)
		return testing::AssertionSuccess();
	return testing::AssertionFailure() << "no \"" << what << "\" in:\n" << screen;
}

// Opens the disk in the running program, then has TR-DOS save "copy" on it; `frames` later
// the save is done (its last write comes about 780 frames after the open).
void OpenAndSaveCopy(xTools::eHeadless& h, const std::string& path, int frames)
{
	ASSERT_TRUE(h.Handler().OpenFile(path.c_str(), nullptr, 0));
	ASSERT_TRUE(h.Schedule(At(h.Frame() + 300, line_20)));
	ASSERT_TRUE(h.Schedule(At(h.Frame() + 420, enter_trdos)));
	ASSERT_TRUE(h.Schedule(At(h.Frame() + 600, save_copy)));
	h.RunFrames(frames);
}

struct eOwnImage
{
	const char* name;
	eBytes (*make)();
};

void PrintTo(const eOwnImage& i, std::ostream* os)
{
	*os << i.name;
}
} // namespace

class SavedFromTrDos : public testing::TestWithParam<eOwnImage>
{
};

TEST_P(SavedFromTrDos, LoadsAndRunsAfterARestart)
{
	ZORVEXA_ROM_ROOT(root, eRomSet::Shared);
	const std::string disk = GetParam().name;
	const eBytes original = GetParam().make();
	Write(root.Dir() + "/" + disk, original);
	const std::string first = SaveCopy(root.Dir(), disk);
	ASSERT_TRUE(Shows(first, "A>"));
	const eBytes written = Read(root.Dir() + "/" + disk);
	ASSERT_NE(written, original) << "the disk was not written back at exit";
	EXPECT_EQ(written.size() >= 3 && std::equal(written.begin(), written.begin() + 3, "FDI"), disk == "disk.fdi");
	EXPECT_EQ(Files(root.Dir()), std::set<std::string>{disk});
	const std::string second = LoadAndRunCopy(root.Dir(), disk);
	EXPECT_TRUE(Shows(second, "saved"));
	EXPECT_TRUE(Shows(second, "0 OK, 20:1"));
}

INSTANTIATE_TEST_SUITE_P(Images, SavedFromTrDos,
	testing::Values(eOwnImage{"disk.trd", [] { return TrdImage(BootFiles()); }},
		eOwnImage{"disk.fdi", [] { return FdiFromTrd(TrdImage(BootFiles())); }}),
	[](const testing::TestParamInfo<eOwnImage>& info) { return std::string(info.param.name).substr(5); });

TEST(WriteBackSystem, SclGivesATrdBesideItAndStaysAsItWas)
{
	ZORVEXA_ROM_ROOT(root, eRomSet::Shared);
	const eBytes scl = SclImage(BootFiles());
	Write(root.Dir() + "/disk.scl", scl);
	ASSERT_TRUE(Shows(SaveCopy(root.Dir(), "disk.scl"), "A>"));
	EXPECT_EQ(Read(root.Dir() + "/disk.scl"), scl);
	EXPECT_EQ(Files(root.Dir()), (std::set<std::string>{"disk.scl", "disk.trd"}));
	const eBytes trd = Read(root.Dir() + "/disk.trd");
	EXPECT_EQ(trd.size(), xDisk::TRD_MAX_SIZE);
	EXPECT_EQ(Catalogue(trd), "boot    |data    |copy    |");
	EXPECT_TRUE(Shows(LoadAndRunCopy(root.Dir(), "disk.trd"), "0 OK, 20:1"));
}

TEST(WriteBackSystem, FormattedDiskComesBackBlankWithItsLabel)
{
	ZORVEXA_ROM_ROOT(root, eRomSet::Shared);
	Write(root.Dir() + "/disk.trd", TrdImage(BootFiles(), "OLDLABEL"));
	// FORMAT "blank" (FORMAT is SYMBOL SHIFT 0 in extended mode) takes about 11000 frames.
	const std::string out =
		RunRunner(root.Dir(), "--open disk.trd --frames 13000 --text" + Keys(300, enter_trdos) + Keys(450, "CAPS+SYM,SYM+0,SYM+P,B,L,A,N,K,SYM+P,ENTER"));
	ASSERT_TRUE(Shows(out, "2544/2544"));
	const eBytes trd = Read(root.Dir() + "/disk.trd");
	ASSERT_EQ(trd.size(), xDisk::TRD_MAX_SIZE);
	EXPECT_EQ(std::count(trd.begin(), trd.begin() + 8 * 256, 0), 8 * 256) << "the catalogue is empty";
	const byte* system = &trd[8 * 256];
	EXPECT_EQ(system[xDisk::SYS_FILES], 0);
	EXPECT_EQ(system[xDisk::SYS_FREE_SECTORS] | system[xDisk::SYS_FREE_SECTORS + 1] << 8, 2544);
	EXPECT_EQ(system[xDisk::SYS_FIRST_FREE_TRACK], 1);
	EXPECT_EQ(system[xDisk::SYS_FIRST_FREE_SECTOR], 0);
	EXPECT_EQ(system[xDisk::SYS_DISK_TYPE], xDisk::DISK_TYPE_80_DS);
	EXPECT_EQ(std::string(reinterpret_cast<const char*>(system + 0xF5), 8), "blank   ");
	EXPECT_EQ(std::count(trd.begin() + 16 * 256, trd.end(), 0x55), 0) << "the old files' bytes are gone";
	EXPECT_EQ(Files(root.Dir()), std::set<std::string>{"disk.trd"});
}

TEST(WriteBackSystem, DiskOnlyReadIsNeverRewritten)
{
	ZORVEXA_ROM_ROOT(root, eRomSet::Shared);
	for(const std::string disk : {"disk.trd", "disk.fdi"})
	{
		SCOPED_TRACE(disk);
		const std::string path = root.Dir() + "/" + disk;
		const eBytes image = disk == "disk.trd" ? TrdImage(BootFiles()) : FdiFromTrd(TrdImage(BootFiles()));
		Write(path, image);
		const timespec old[2] = {{1000000000, 0}, {1000000000, 0}}; // 2001
		ASSERT_EQ(utimensat(AT_FDCWD, path.c_str(), old, 0), 0);
		// Boot (TR-DOS loads and runs "boot"), then CAT and LOAD "data" CODE from TR-DOS.
		const std::string out = RunRunner(root.Dir(), "--open " + disk + " --frames 1200 --text" + Keys(300, enter_trdos) +
			Keys(450, "CAPS+SYM,SYM+9,ENTER") + Keys(700, "J,SYM+P,D,A,T,A,SYM+P,CAPS+SYM,I,ENTER"));
		EXPECT_TRUE(Shows(out, "A>"));
		struct stat st;
		ASSERT_EQ(stat(path.c_str(), &st), 0);
		EXPECT_EQ(st.st_mtim.tv_sec, 1000000000);
		EXPECT_EQ(Read(path), image);
		EXPECT_EQ(Files(root.Dir()), std::set<std::string>{disk});
		std::remove(path.c_str());
	}
}

// The program itself: a save reaches the file a few seconds after the drive fell quiet,
// while the program still runs; with "disk write" off nothing reaches it, not even at exit.
TEST(WriteBackSystem, QuietDriveIsWrittenBackWhileTheProgramRuns)
{
	ZORVEXA_ROM_ROOT(root, eRomSet::Shared);
	for(const char* setting : {"on", "off"})
	{
		SCOPED_TRACE(setting);
		const std::string path = root.Dir() + "/disk.trd";
		const eBytes original = TrdImage(BootFiles());
		Write(path, original);
		xOptions::eOptionB* option = xOptions::eOptionB::Find("disk write");
		ASSERT_NE(option, nullptr);
		option->Value(setting);
		{
			xTools::eHeadless h;
			OpenAndSaveCopy(h, path, 700);
			ASSERT_EQ(Read(path), original) << "written while TR-DOS was still saving";
			const bool written = h.RunUntil([&] { return Read(path) != original; }, 400);
			EXPECT_EQ(written, std::string(setting) == "on");
			if(written)
			{
				EXPECT_STREQ(LastReport().text, "disk A saved: disk.trd");
				EXPECT_EQ(Catalogue(Read(path)), "boot    |data    |copy    |");
			}
		}
		EXPECT_EQ(Read(path) == original, std::string(setting) == "off");
	}
	xOptions::eOptionB::Find("disk write")->Value("on");
}

// The drive is due about 150 frames after TR-DOS's last write: a program that ends before
// writes the disk back at its end.
TEST(WriteBackSystem, ExitWritesBackADiskNotYetDue)
{
	ZORVEXA_ROM_ROOT(root, eRomSet::Shared);
	const std::string path = root.Dir() + "/disk.trd";
	Write(path, TrdImage(BootFiles()));
	{
		xTools::eHeadless h;
		OpenAndSaveCopy(h, path, 900);
		ASSERT_EQ(Catalogue(Read(path)), "boot    |data    |");
	}
	EXPECT_EQ(Catalogue(Read(path)), "boot    |data    |copy    |");
}

// Opening another image into the drive writes the changed disk back first; opening the
// same file again reads the saved disk.
TEST(WriteBackSystem, ReplacedDiskIsWrittenBackFirst)
{
	ZORVEXA_ROM_ROOT(root, eRomSet::Shared);
	const std::string path = root.Dir() + "/disk.trd", other = root.Dir() + "/other.trd";
	Write(path, TrdImage(BootFiles()));
	Write(other, TrdImage({}));
	xTools::eHeadless h;
	for(const std::string& next : {path, other})
	{
		SCOPED_TRACE(next);
		OpenAndSaveCopy(h, path, 900);
		ASSERT_EQ(Catalogue(Read(path)), "boot    |data    |") << "written back before the drive was replaced";
		ASSERT_TRUE(h.Handler().OpenFile(next.c_str(), nullptr, 0));
		EXPECT_NE(Catalogue(Read(path)).find("copy"), std::string::npos) << Catalogue(Read(path));
		// The drive holds what was opened: the saved disk, or the other one.
		byte catalogue[256];
		ASSERT_TRUE(h.Machine().Device<eWD1793>(DEVICE_WD1793)->Drive(0)->ReadSector(0, 0, 1, catalogue));
		EXPECT_EQ(std::string(reinterpret_cast<char*>(catalogue + 32), 4) == "copy", next == path);
		std::remove(path.c_str());
		Write(path, TrdImage(BootFiles()));
	}
}

// The temporary file a write-back killed halfway leaves is gone after the next start.
template<class T> constexpr bool removes_stale_temporaries = requires { T::RemoveStale(""); };

TEST(WriteBackSystem, NextStartRemovesWhatAKilledWriteBackLeft)
{
	if constexpr(!removes_stale_temporaries<xIo::eAtomicFile>)
		GTEST_SKIP() << "this atomic store removes no stale temporary files at start-up";
	else
	{
		ZORVEXA_ROM_ROOT(root, eRomSet::Shared);
		const std::string path = root.Dir() + "/disk.trd";
		Write(path, TrdImage(BootFiles()));
		const pid_t child = fork();
		ASSERT_GE(child, 0);
		if(child == 0)
		{
			xIo::eAtomicFile f(path.c_str());
			raise(SIGKILL);
			_exit(0);
		}
		int status = 0;
		waitpid(child, &status, 0);
		ASSERT_EQ(Files(root.Dir()).size(), 2u) << "the killed store left its temporary file";
		const std::string options = "<?xml version=\"1.0\" ?>\n<Zorvexa>\n<Options>\n<last_file>" + path +
			"</last_file>\n</Options>\n</Zorvexa>\n";
		Write(root.Dir() + "/zorvexa.xml", eBytes(options.begin(), options.end()));
		{
			xTools::eHeadless next_start(false, true);
		}
		EXPECT_EQ(Files(root.Dir()), (std::set<std::string>{"disk.trd", "zorvexa.xml"}));
	}
}
