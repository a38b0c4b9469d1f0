// The pictures of the boot screens, pixel for pixel, against reference PNGs committed with
// the test (tests/system/reference/). Set ZORVEXA_UPDATE_REFERENCES=1 to write them anew
// after a deliberate change of the picture, then look at them before committing.

#include <gtest/gtest.h>

#include <png.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "platform/ScreenPng.h"
#include "platform/VazezeHandler.h"
#include "tests/support/RomRoot.h"
#include "tests/support/TestData.h"
#include "tools/runner/Headless.h"

namespace
{
// Returns 320 * 240 * 3 = 230400 bytes, three per pixel, or an empty vector when the file can't be
// read, has another size or fails to decode.
std::vector<byte> DecodeRgb(const std::string& file)
{
	png_image image = {};
	image.version = PNG_IMAGE_VERSION;
	if(!png_image_begin_read_from_file(&image, file.c_str()))
		return {};
	// Set before the buffer is sized, because PNG_IMAGE_SIZE works from the format.
	image.format = PNG_FORMAT_RGB;
	std::vector<byte> rgb(PNG_IMAGE_SIZE(image));
	if(image.width != 320 || image.height != 240 || !png_image_finish_read(&image, nullptr, rgb.data(), 0, nullptr))
		return {};
	return rgb;
}

struct eScreen
{
	// Names both the test case and its reference PNG, so it must be unique and hold only letters,
	// digits and underscores.
	const char* name;
	xTest::eRomSet roms;
	bool mode48;
	const char* keys; // typed from frame 10, or null
	// Counted from the machine's start, typing included: with 200, keys from frame 10 leave at
	// most 190 frames to act.
	int frames;
};

void PrintTo(const eScreen& s, std::ostream* os)
{
	*os << s.name;
}

class BootScreens : public testing::TestWithParam<eScreen>
{
};
} // namespace

TEST_P(BootScreens, PictureMatchesTheReference)
{
	const eScreen& s = GetParam();
	const std::string reference = xTest::SourceDir() + "/tests/system/reference/" + s.name + ".png";
	ZORVEXA_ROM_ROOT(root, s.roms);
	xTools::eHeadless h(s.mode48);
	if(s.keys)
	{
		ASSERT_TRUE(h.Schedule(std::string("10:") + s.keys));
	}
	h.RunFrames(s.frames);
	const std::string shot = root.Dir() + "/shot.png";
	ASSERT_TRUE(xPlatform::StoreScreenPng(h.Handler().ScreenData(), shot.c_str()));
	// Comes before the reference is read, so a missing one can be created. A value not starting
	// with '1' still compares, and a written picture reports a skip, not a pass.
	if(const char* update = std::getenv("ZORVEXA_UPDATE_REFERENCES"); update && *update == '1')
	{
		ASSERT_TRUE(xPlatform::StoreScreenPng(h.Handler().ScreenData(), reference.c_str()));
		GTEST_SKIP() << "wrote " << reference;
	}
	const std::vector<byte> expected = DecodeRgb(reference);
	ASSERT_FALSE(expected.empty()) << "no reference picture " << reference;
	const std::vector<byte> actual = DecodeRgb(shot);
	// Fails when the shot did not decode, which also keeps the loop's indexes within both buffers.
	ASSERT_EQ(actual.size(), expected.size());
	int differing = 0;
	// Steps by whole pixels: one that differs in two channels still adds 1.
	for(size_t i = 0; i < actual.size(); i += 3)
		differing += actual[i] != expected[i] || actual[i + 1] != expected[i + 1] || actual[i + 2] != expected[i + 2];
	EXPECT_EQ(differing, 0) << "pixels differ from " << reference;
}

INSTANTIATE_TEST_SUITE_P(Screens, BootScreens,
	testing::Values(eScreen{"service_menu", xTest::eRomSet::Shared, false, nullptr, 50},
		eScreen{"service_menu_128_selected", xTest::eRomSet::Shared, false, "6", 50},
		eScreen{"basic48", xTest::eRomSet::Shared, true, nullptr, 150},
		eScreen{"editor128", xTest::eRomSet::Shared, false, "6,ENTER", 200},
		eScreen{"trdos", xTest::eRomSet::Shared, false, "ENTER", 300},
		eScreen{"basic48_opense", xTest::eRomSet::OpenSE, true, nullptr, 150}),
	[](const testing::TestParamInfo<eScreen>& info) { return std::string(info.param.name); });
