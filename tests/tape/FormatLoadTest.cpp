// munchkin in the formats beyond the classic ones, loaded with fast tape on.

#include "platform/FileType.h"
#include "tests/support/ZipBuilder.h"
#include "tests/tape/FormatLoad.h"

using namespace xTest;

// Loads the same tape through the ROM once per conversion, changing only the image and its type
// string, then checks that PZX data reaches the tape device by file name, both directly and from
// inside a zip.
class FastFormatLoad : public testing::TestWithParam<eConversion>
{
};

TEST_P(FastFormatLoad, MunchkinReachesItsTitleScreen)
{
	MUNCHKIN_CONVERSION_LOADS(GetParam(), true, 2000);
}

INSTANTIATE_TEST_SUITE_P(Formats, FastFormatLoad,
	testing::Values(eConversion::GENERAL_TZX, eConversion::CSW_TZX, eConversion::ZRLE_TZX, eConversion::PZX), ConversionTestName);

TEST(PzxFileType, APzxFileOrZipMemberGoesToTheTape)
{
	ZORVEXA_REQUIRE_TESTDATA(munchkin_file, "media/munchkin.tap");
	std::string data;
	ASSERT_TRUE(ReadFile(munchkin_file, &data));
	const eBytes pzx = TapToPzx(eBytes(data.begin(), data.end()));
	ASSERT_NE(xPlatform::eFileType::FindByName("GAME.PZX"), nullptr);
	EXPECT_STREQ(xPlatform::eFileType::FindByName("game.pzx")->Extension(), "pzx");
	ZORVEXA_ROM_ROOT(root, eRomSet::Shared);
	xTools::eHeadless h;
	eTape* tape = h.Machine().Device<eTape>(DEVICE_TAPE);
	ASSERT_TRUE(h.Handler().OpenFile("munchkin.pzx", pzx.data(), pzx.size()));
	EXPECT_EQ(tape->BlockCount(), 6);
	// The text file comes first, so opening the zip has to pass over a member that is no tape
	// image.
	const std::string zip = MakeZip({{"readme.txt", "x"}, {"games/munchkin.pzx", std::string(pzx.begin(), pzx.end())}});
	// The plain file left six blocks on the tape; if they stayed, the count below would match even
	// with nothing loaded from the zip.
	tape->Init();
	ASSERT_TRUE(h.Handler().OpenFile("munchkin.zip", zip.data(), zip.size()));
	EXPECT_EQ(tape->BlockCount(), 6);
	EXPECT_EQ(tape->BlockName(0), "disk"); // the name in its first header
}
