// Where a changed disk goes: never over an image that was replaced on disk while it was
// open; into a file of a name near the limit; a TRD with bytes after its end back at its
// proper length; and after an SCL or a ZIP member, into the NAME.trd that resume then
// reopens with the changes.

#include <gtest/gtest.h>

#include <unistd.h>

#include <string>

#include "disk/DiskWriteBack.h"
#include "disk/Fdd.h"
#include "disk/TrDosDisk.h"
#include "disk/WD1793.h"
#include "machine/Vazeze.h"
#include "tests/disk/DiskFiles.h"
#include "tests/robust/RobustKit.h"
#include "tests/support/ZipBuilder.h"

using namespace xTest;

namespace
{
class DiskStore : public eSystemFixture
{
protected:
	eFdd* DriveA() { return Machine().Device<eWD1793>(DEVICE_WD1793)->Drive(0); }
	// Saves a TR-DOS file on drive A as TR-DOS would.
	void Save(const std::string& name, byte fill)
	{
		const eTrDosFile f = CodeFile(name, 40000, eBytes(512, fill));
		ASSERT_TRUE(xDisk::AddTrDosFile(DriveA(), f.Description().data(), f.PaddedBody().data(), nullptr));
		DriveA()->MarkChanged(Machine().T());
	}
	static bool Holds(const std::string& image, const std::string& file)
	{
		const eBytes bytes = ReadBytes(image);
		const std::string padded = (file + "        ").substr(0, 8);
		for(size_t k = 0; k < 128 && bytes.size() >= 2048 && bytes[k * 16]; ++k)
		{
			if(std::string(bytes.begin() + long(k * 16), bytes.begin() + long(k * 16 + 8)) == padded)
				return true;
		}
		return false;
	}
	static std::vector<eTrDosFile> Files() { return {CodeFile("data", 32768, eBytes(700, 0x55))}; }
};
} // namespace

TEST_F(DiskStore, AnImageReplacedOnDiskIsNotOverwritten)
{
	WriteFile("game.trd", AsText(TrdImage(Files())));
	ASSERT_TRUE(Handler().OpenFile(Path("game.trd").c_str(), nullptr, 0));
	Save("saved", 1);
	// A download put over the image while the game runs.
	const std::string download = AsText(TrdImage({CodeFile("new", 32768, eBytes(300, 7))}));
	WriteFile("incoming", download);
	ASSERT_EQ(rename("incoming", "game.trd"), 0);
	EXPECT_EQ(xDisk::WriteBack(DriveA(), 0), xDisk::WRITE_BACK_SAVED);
	std::string now;
	ASSERT_TRUE(ReadFile("game.trd", &now));
	EXPECT_EQ(now, download) << "the file put there is kept";
	EXPECT_TRUE(Holds("game-2.trd", "saved")) << "the changes go beside it";
	EXPECT_NE(std::string(LastReport().text).find("game-2.trd"), std::string::npos) << LastReport().text;
	EXPECT_NE(std::string(LastReport().text).find("changed on disk"), std::string::npos) << LastReport().text;
	// The disk belongs to its new file now: the next write-back goes there again.
	Save("again", 2);
	EXPECT_EQ(xDisk::WriteBack(DriveA(), 0), xDisk::WRITE_BACK_SAVED);
	EXPECT_TRUE(Holds("game-2.trd", "again"));
	ASSERT_TRUE(ReadFile("game.trd", &now));
	EXPECT_EQ(now, download);
}

TEST_F(DiskStore, ALongNameIsWrittenBack)
{
	const std::string name = std::string(246, 'g') + ".trd"; // 250 bytes
	WriteFile(name, AsText(TrdImage(Files())));
	ASSERT_TRUE(Handler().OpenFile(Path(name).c_str(), nullptr, 0));
	Save("saved", 1);
	EXPECT_EQ(xDisk::WriteBack(DriveA(), 0), xDisk::WRITE_BACK_SAVED) << LastReport().text;
	EXPECT_TRUE(Holds(name, "saved"));
	EXPECT_EQ(FolderContents(".").count(name), 1u);
}

TEST_F(DiskStore, ATrdWithTrailingBytesIsWrittenBackAtItsProperLength)
{
	eBytes image = TrdImage(Files());
	image.resize(xDisk::TRD_MAX_SIZE, 0);
	image.push_back(0x1A); // a copying tool's end mark
	WriteFile("game.trd", AsText(image));
	ASSERT_TRUE(Handler().OpenFile(Path("game.trd").c_str(), nullptr, 0));
	Save("saved", 1);
	EXPECT_EQ(xDisk::WriteBack(DriveA(), 0), xDisk::WRITE_BACK_SAVED) << LastReport().text;
	EXPECT_EQ(ReadBytes(Path("game.trd")).size(), xDisk::TRD_MAX_SIZE);
	EXPECT_TRUE(Holds("game.trd", "saved"));
	EXPECT_TRUE(Holds("game.trd", "data"));
	EXPECT_NE(std::string(LastReport().text).find("the 1 bytes after the disk's end were left out"), std::string::npos)
		<< LastReport().text;
}

// Quitting writes the disk into NAME.trd beside the SCL or ZIP; the next start resumes
// with NAME.trd in the drive, the saved file on it, and a later save goes there too.
TEST_F(DiskStore, ResumeReopensTheImageThatHoldsTheChanges)
{
	const struct
	{
		const char* file;
		std::string bytes;
		const char* holder;
	} cases[] = {
		{"work.scl", AsText(SclImage(Files())), "work.trd"},
		{"pack.zip", MakeZip({{"inside.trd", AsText(TrdImage(Files()))}}), "pack.trd"},
	};
	for(const auto& c : cases)
	{
		WriteFile(c.file, c.bytes);
		Option("resume")->Value("on");
		ASSERT_TRUE(Handler().OpenFile(Path(c.file).c_str(), nullptr, 0)) << c.file;
		system->RunFrames(10);
		Save("saved", 1);
		system.reset(); // quit
		EXPECT_TRUE(Holds(c.holder, "saved")) << c.file;
		EXPECT_EQ(std::string(xPlatform::OpLastFile()), Path(c.holder)) << c.file;
		system = std::make_unique<xTools::eHeadless>(); // the next start resumes
		EXPECT_EQ(std::string(LastReport().text), std::string("resumed ") + c.holder) << c.file;
		EXPECT_EQ(DriveA()->File().path, Path(c.holder)) << c.file;
		Save("later", 2);
		EXPECT_EQ(xDisk::WriteBack(DriveA(), 0), xDisk::WRITE_BACK_SAVED);
		EXPECT_TRUE(Holds(c.holder, "later")) << c.file << ": no fork into another name";
		EXPECT_TRUE(Holds(c.holder, "saved")) << c.file;
		EXPECT_EQ(FolderContents(".").count(std::string(c.holder).insert(std::string(c.holder).size() - 4, "-2")), 0u) << c.file;
		std::string original;
		ASSERT_TRUE(ReadFile(c.file, &original));
		EXPECT_EQ(original, c.bytes) << c.file << ": the original stays as it was";
		Option("resume")->Value("off");
		system.reset();
		system = std::make_unique<xTools::eHeadless>();
	}
}
