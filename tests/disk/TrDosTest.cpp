// Real TR-DOS on the whole machine, driven as a user would: disks made here boot their
// BASIC program named boot, list their catalogue, take a program saved from BASIC that a
// fresh machine loads back, and get formatted.

#include <gtest/gtest.h>

#include "board/Memory.h"
#include "board/Rom.h"
#include "disk/Fdd.h"
#include "disk/TrDosDisk.h"
#include "disk/WD1793.h"
#include "machine/Vazeze.h"
#include "tests/disk/DiskFiles.h"
#include "tests/support/RomRoot.h"
#include "tools/runner/Headless.h"
#include "tools/runner/ScreenText.h"

using namespace xTest;

namespace
{
std::string Text(xTools::eHeadless& h)
{
	return xTools::ScreenTextJoined(h.Machine());
}

testing::AssertionResult RunUntilText(xTools::eHeadless& h, const std::string& what, int limit)
{
	if(h.RunUntil([&] { return Text(h).find(what) != std::string::npos; }, limit))
		return testing::AssertionSuccess();
	return testing::AssertionFailure() << "no \"" << what << "\" after " << limit << " frames; screen:\n" << Text(h);
}

// Types a key sequence a few frames from now and lets it finish.
void Type(xTools::eHeadless& h, const std::string& keys, int frames)
{
	ASSERT_TRUE(h.Schedule(std::to_string(h.Frame() + 2) + ":" + keys));
	h.RunFrames(frames);
}

eWD1793* Controller(xTools::eHeadless& h)
{
	return h.Machine().Device<eWD1793>(DEVICE_WD1793);
}

eFdd* DriveA(xTools::eHeadless& h)
{
	return Controller(h)->Drive(0);
}

// The BASIC program in memory, from PROG up to VARS.
eBytes Program(xTools::eHeadless& h)
{
	const eMemory* m = h.Machine().Memory();
	auto peek16 = [m](word a) { return word(m->ReadByte(a) | m->ReadByte(word(a + 1)) << 8); };
	eBytes program;
	for(word a = peek16(23635); a < peek16(23627); ++a)
		program.push_back(m->ReadByte(a));
	return program;
}

// The sectors of cylinders 0-79 as a TRD image.
eBytes DiskAsTrd(eFdd* drive)
{
	eBytes trd(655360, 0);
	for(int w = 0; w < 2560; ++w)
		drive->ReadSector(xDisk::LogicalCylinder(w), xDisk::LogicalSide(w), xDisk::LogicalSectorNumber(w), &trd[size_t(w) * 256]);
	return trd;
}

const char boot_text[] = "HELLO FROM THE DISK";
const char trdos_prompt[] = "A>";
// In keyword mode: RANDOMIZE, then USR in extended mode: TR-DOS's command line.
const char enter_trdos[] = "T,CAPS+SYM,L,1,5,6,1,6,ENTER";
const char cat[] = "CAPS+SYM,SYM+9,ENTER";

std::vector<eTrDosFile> BootFiles()
{
	return {BasicFile("boot", PrintLine(10, boot_text), 10), CodeFile("data", 32768, eBytes(700, 0x55))};
}

struct eBootImage
{
	const char* name;
	const char* type;
	eBytes (*make)();
};

void PrintTo(const eBootImage& i, std::ostream* os)
{
	*os << i.name;
}

const eBootImage boot_images[] = {
	{"trd", "trd", [] { return TrdImage(BootFiles()); }},
	{"scl", "scl", [] { return SclImage(BootFiles()); }},
	{"fdi", "fdi", [] { return FdiFromTrd(TrdImage(BootFiles())); }},
};

// Inserts an image into drive A and resets into TR-DOS.
void Insert(xTools::eHeadless& h, const eBytes& image, const char* type)
{
	ASSERT_TRUE(Controller(h)->Open(type, 0, image.data(), unsigned(image.size())));
	h.Machine().ResetIntoTrDos();
}
} // namespace

class TrDosBoot : public testing::TestWithParam<eBootImage>
{
};

TEST_P(TrDosBoot, ResetIntoTrDosRunsTheBootProgram)
{
	ZORVEXA_ROM_ROOT(root, eRomSet::Shared);
	xTools::eHeadless h;
	const eBytes image = GetParam().make();
	ASSERT_TRUE(Controller(h)->Open(GetParam().type, 0, image.data(), unsigned(image.size())));
	EXPECT_TRUE(Controller(h)->BootExist(0));
	h.Machine().ResetIntoTrDos();
	EXPECT_EQ(h.Machine().Device<eRom>(DEVICE_ROM)->Page(), ROM_TRDOS);
	EXPECT_TRUE(RunUntilText(h, boot_text, 1500));
	// The program ran in 48K BASIC, which TR-DOS left for when it jumped into RAM.
	EXPECT_TRUE(RunUntilText(h, "0 OK, 10:1", 100));
	EXPECT_EQ(h.Machine().Device<eRom>(DEVICE_ROM)->Page(), ROM_48);
}

INSTANTIATE_TEST_SUITE_P(Images, TrDosBoot, testing::ValuesIn(boot_images),
	[](const testing::TestParamInfo<eBootImage>& info) { return std::string(info.param.name); });

TEST(TrDos, BootsIn48kModeToo)
{
	ZORVEXA_ROM_ROOT(root, eRomSet::Shared);
	xTools::eHeadless h(true);
	Insert(h, TrdImage(BootFiles()), "trd");
	EXPECT_TRUE(RunUntilText(h, boot_text, 1500));
}

TEST(TrDos, CatListsTheFiles)
{
	ZORVEXA_ROM_ROOT(root, eRomSet::Shared);
	xTools::eHeadless h;
	const eBytes trd = TrdImage({CodeFile("alpha", 32768, eBytes(700, 0x55)), CodeFile("beta", 40000, eBytes(300, 1))});
	ASSERT_TRUE(Controller(h)->Open("trd", 0, trd.data(), unsigned(trd.size())));
	EXPECT_FALSE(Controller(h)->BootExist(0));
	h.Machine().ResetIntoTrDos();
	ASSERT_TRUE(RunUntilText(h, trdos_prompt, 500));
	Type(h, cat, 10);
	ASSERT_TRUE(RunUntilText(h, "Free", 300));
	const std::string screen = Text(h);
	for(const char* shows : {"Title: TESTDISK", "alpha   <C>  3", "beta    <C>  2", "2539 Free"})
		EXPECT_NE(screen.find(shows), std::string::npos) << shows << " not in\n" << screen;
}

TEST(TrDos, ProgramSavedFromBasicLoadsBackOnAFreshMachine)
{
	ZORVEXA_ROM_ROOT(root, eRomSet::Shared);
	eBytes saved_disk, program;
	{
		xTools::eHeadless h;
		Insert(h, TrdImage(BootFiles()), "trd");
		ASSERT_TRUE(RunUntilText(h, "0 OK, 10:1", 1500));
		// 20 PRINT "saved", typed into 48K BASIC, then SAVE "copy" at TR-DOS's prompt.
		Type(h, "2,0,P,SYM+P,S,A,V,E,D,SYM+P,ENTER", 100);
		program = Program(h);
		eBytes expected = PrintLine(10, boot_text);
		const eBytes line20 = PrintLine(20, "saved");
		expected.insert(expected.end(), line20.begin(), line20.end());
		ASSERT_EQ(program, expected) << Text(h);
		Type(h, enter_trdos, 10);
		ASSERT_TRUE(RunUntilText(h, trdos_prompt, 300));
		Type(h, "S,SYM+P,C,O,P,Y,SYM+P,ENTER", 400);
		Type(h, cat, 10);
		ASSERT_TRUE(RunUntilText(h, "Free", 300));
		EXPECT_NE(Text(h).find("3 File(s)"), std::string::npos) << Text(h);
		EXPECT_NE(Text(h).find("copy    <B>  1"), std::string::npos) << Text(h);
		saved_disk = DiskAsTrd(DriveA(h));
	}
	xTools::eHeadless fresh;
	Insert(fresh, saved_disk, "trd");
	ASSERT_TRUE(RunUntilText(fresh, "0 OK, 10:1", 1500));
	ASSERT_NE(Program(fresh), program); // only the boot program so far
	Type(fresh, enter_trdos, 10);
	ASSERT_TRUE(RunUntilText(fresh, trdos_prompt, 300));
	Type(fresh, "J,SYM+P,C,O,P,Y,SYM+P,ENTER", 400);
	EXPECT_EQ(Program(fresh), program) << Text(fresh);
}

struct eFormatCase
{
	const char* name;
	std::vector<eTrDosFile> files; // on the disk before FORMAT
};

void PrintTo(const eFormatCase& c, std::ostream* os)
{
	*os << c.name;
}

class TrDosFormat : public testing::TestWithParam<eFormatCase>
{
};

TEST_P(TrDosFormat, MakesAnEmptyTrDosDisk)
{
	ZORVEXA_ROM_ROOT(root, eRomSet::Shared);
	xTools::eHeadless h;
	Insert(h, TrdImage(GetParam().files, "OLDLABEL"), "trd");
	ASSERT_TRUE(RunUntilText(h, trdos_prompt, 1500));
	// FORMAT "blank" (FORMAT is SYMBOL SHIFT 0 in extended mode).
	Type(h, "CAPS+SYM,SYM+0,SYM+P,B,L,A,N,K,SYM+P,ENTER", 10);
	ASSERT_TRUE(RunUntilText(h, "2544/2544", 12000));
	h.RunFrames(100);

	eFdd* drive = DriveA(h);
	byte system[256];
	ASSERT_TRUE(drive->ReadSector(0, 0, xDisk::TRDOS_SYSTEM_SECTOR, system));
	EXPECT_EQ(system[xDisk::SYS_FILES], 0);
	EXPECT_EQ(system[xDisk::SYS_FREE_SECTORS] | system[xDisk::SYS_FREE_SECTORS + 1] << 8, 2544);
	EXPECT_EQ(system[xDisk::SYS_DISK_TYPE], xDisk::DISK_TYPE_80_DS);
	EXPECT_EQ(system[xDisk::SYS_TRDOS_ID], xDisk::TRDOS_ID);
	EXPECT_EQ(system[xDisk::SYS_FIRST_FREE_TRACK], 1);
	EXPECT_EQ(system[xDisk::SYS_FIRST_FREE_SECTOR], 0);
	EXPECT_EQ(std::string(reinterpret_cast<const char*>(system + 0xF5), 5), "blank");
	// Every track of the 80 cylinders was written anew by Write Track: 16 sectors with this
	// cylinder in their IDs (TR-DOS writes head 0 on both sides), good CRCs, and none of the
	// old files' bytes.
	int good = 0, old_bytes = 0;
	for(int c = 0; c < 80; ++c)
	{
		for(int s = 0; s < 2; ++s)
		{
			drive->Seek(c, s);
			const eUdi::eTrack* t = drive->Track();
			for(int i = 0; i < t->HeaderCount(); ++i)
			{
				const eUdi::eTrack::eHeader& hd = t->Header(i);
				if(hd.data < 0)
					continue;
				byte id[5] = {0xFE};
				for(int k = 0; k < 4; ++k)
					id[k + 1] = t->Read(hd.id + k);
				const word id_crc = xDisk::Crc16(xDisk::CRC_AFTER_SYNC, id, 5);
				word data_crc = xDisk::Crc16(xDisk::CRC_AFTER_SYNC, t->Read(hd.data - 1));
				for(int k = 0; k < 256; ++k)
				{
					data_crc = xDisk::Crc16(data_crc, t->Read(hd.data + k));
					old_bytes += c > 0 && t->Read(hd.data + k) == 0x55;
				}
				good += id[1] == c && id[3] >= 1 && id[3] <= 16 && id_crc == (t->Read(hd.id + 4) << 8 | t->Read(hd.id + 5)) &&
					data_crc == (t->Read(hd.data + 256) << 8 | t->Read(hd.data + 257));
			}
		}
	}
	EXPECT_EQ(good, 80 * 2 * 16);
	EXPECT_EQ(old_bytes, 0);
	Type(h, cat, 10);
	EXPECT_TRUE(RunUntilText(h, "2544 Free", 300));
	EXPECT_NE(Text(h).find("0 File(s)"), std::string::npos) << Text(h);
	EXPECT_NE(Text(h).find("Title: blank"), std::string::npos) << Text(h);
}

INSTANTIATE_TEST_SUITE_P(Disks, TrDosFormat,
	testing::Values(eFormatCase{"blank", {}}, eFormatCase{"with_files", {CodeFile("data", 32768, eBytes(5000, 0x55))}}),
	[](const testing::TestParamInfo<eFormatCase>& info) { return std::string(info.param.name); });
