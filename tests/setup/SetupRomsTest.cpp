// The set-up's provisioning of ROM images: the open replacement when nothing better is
// given, replaced by the images of a ROM folder given later; images put there by hand are
// never replaced. The script runs from a copy in a folder of its own, as in a fresh clone.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "tests/support/TestData.h"

namespace fs = std::filesystem;

namespace
{
const std::string OPEN_ROMS = "/usr/share/spectrum-roms";

class SetupRoms : public testing::Test
{
protected:
	void SetUp() override
	{
		if(!fs::exists(OPEN_ROMS + "/opense.rom"))
			GTEST_SKIP() << "the open replacement ROMs (Debian package opense-basic) are not installed";
		rom_dir = xTest::TestDataFile("roms");
		if(rom_dir.empty() || !fs::exists(rom_dir + "/sos48.rom"))
			GTEST_SKIP() << "no ROM folder in the shared test data";
		std::string templ = (fs::temp_directory_path() / "zorvexa-setup-XXXXXX").string();
		ASSERT_NE(mkdtemp(templ.data()), nullptr);
		root = templ;
		fs::create_directories(root / "tools");
		fs::copy_file(xTest::SourceDir() + "/tools/setup.sh", root / "tools/setup.sh");
	}
	void TearDown() override
	{
		if(!root.empty())
			fs::remove_all(root);
	}
	// Runs the set-up's ROM step, with $ZORVEXA_ROM_DIR set to `dir` unless it is empty.
	int Provision(const std::string& dir)
	{
		const std::string env = dir.empty() ? "env -u ZORVEXA_ROM_DIR" : "env ZORVEXA_ROM_DIR='" + dir + "'";
		return std::system((env + " bash '" + (root / "tools/setup.sh").string() + "' roms >/dev/null 2>&1").c_str());
	}
	std::string Rom(const std::string& name) const
	{
		std::string data;
		xTest::ReadFile((root / "res/rom" / name).string(), &data);
		return data;
	}
	static std::string File(const std::string& path)
	{
		std::string data;
		xTest::ReadFile(path, &data);
		return data;
	}

	fs::path root;
	std::string rom_dir;
};
} // namespace

TEST_F(SetupRoms, OpenFallbackIsReplacedOnceARomFolderIsGiven)
{
	ASSERT_EQ(Provision(""), 0);
	EXPECT_EQ(Rom("sos48.rom"), File(OPEN_ROMS + "/opense.rom"));
	EXPECT_EQ(Rom("sos128.rom"), File(OPEN_ROMS + "/opense-stub.rom"));
	EXPECT_FALSE(fs::exists(root / "res/rom/dos513f.rom"));

	ASSERT_EQ(Provision(rom_dir), 0);
	EXPECT_EQ(Rom("sos48.rom"), File(rom_dir + "/sos48.rom"));
	EXPECT_EQ(Rom("sos128.rom"), File(rom_dir + "/sos128.rom"));
	EXPECT_EQ(Rom("dos513f.rom"), File(rom_dir + "/dos513f.rom"));

	ASSERT_EQ(Provision(""), 0);
	EXPECT_EQ(Rom("sos48.rom"), File(rom_dir + "/sos48.rom")) << "a better image is never taken back";
}

TEST_F(SetupRoms, FallbackCopiedBeforeAnyRecordIsReplacedToo)
{
	fs::create_directories(root / "res/rom");
	fs::copy_file(OPEN_ROMS + "/opense.rom", root / "res/rom/sos48.rom");
	ASSERT_EQ(Provision(rom_dir), 0);
	EXPECT_EQ(Rom("sos48.rom"), File(rom_dir + "/sos48.rom"));
}

TEST_F(SetupRoms, ImagesPutThereByHandStay)
{
	fs::create_directories(root / "res/rom");
	const std::string mine(16384, '\x5A');
	ASSERT_TRUE(xTest::WriteTextFile((root / "res/rom/sos48.rom").string(), mine));
	ASSERT_EQ(Provision(rom_dir), 0);
	EXPECT_EQ(Rom("sos48.rom"), mine);
	EXPECT_EQ(Rom("sos128.rom"), File(rom_dir + "/sos128.rom"));
}
