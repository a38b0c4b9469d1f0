// PNG pictures of the emulated screen, and the all-or-nothing file replacement under them.

#include <gtest/gtest.h>

#include <png.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/ScreenPng.h"
#include "platform/Video.h"
#include "tests/support/TestData.h"
#include "io/AtomicFile.h"

using namespace xPlatform;

namespace
{
// Checks pictures and file replacement by their results on disk. StoreScreenPng gets one colour
// index per pixel, and libpng reads the file back as RGB for comparison; eAtomicFile is driven
// through commit, abandonment and a failing write, and the target is then read again. Tests that
// store a file work in a new folder under /tmp and delete it at their end.
std::string TempDir()
{
	// A writable array, because mkdtemp replaces the X's in place; the result points into it and
	// is copied into the returned string.
	char tmpl[] = "/tmp/zorvexa-png-XXXXXX";
	return mkdtemp(tmpl);
}

// Reads an 8-bit RGB PNG back; empty when it is not one of 320 x 240.
std::vector<byte> ReadRgb(const std::string& name)
{
	std::vector<byte> rgb;
	png_image image = {};
	image.version = PNG_IMAGE_VERSION;
	if(!png_image_begin_read_from_file(&image, name.c_str()))
		return rgb;
	// Set between the two read calls: the first fills in the file's own format, and changing it
	// here makes libpng convert to three bytes per pixel.
	image.format = PNG_FORMAT_RGB;
	if(image.width != 320 || image.height != 240)
	{
		// A read that was begun but not finished keeps its memory until freed;
		// png_image_finish_read frees it by itself.
		png_image_free(&image);
		return rgb;
	}
	rgb.resize(PNG_IMAGE_SIZE(image));
	if(!png_image_finish_read(&image, nullptr, rgb.data(), 0, nullptr))
		rgb.clear();
	return rgb;
}

size_t Files(const std::string& dir)
{
	size_t n = 0;
	for(const char* name : {"/a.png", "/b.txt"})
	{
		struct stat st;
		n += stat((dir + name).c_str(), &st) == 0;
	}
	return n;
}
} // namespace

// Bit 0 of an index is blue, bit 1 red and bit 2 green; bit 3 raises a lit channel from C8 to FF.
// So 10 = 8 + 2 is full red, and 8 alone lights nothing and stays black like 0.
TEST(ScreenPng, ColoursOfTheSixteenIndices)
{
	EXPECT_EQ(ScreenPngColour(0), 0x000000u);
	EXPECT_EQ(ScreenPngColour(8), 0x000000u);
	EXPECT_EQ(ScreenPngColour(1), 0x0000C8u);
	EXPECT_EQ(ScreenPngColour(7), 0xC8C8C8u);
	EXPECT_EQ(ScreenPngColour(15), 0xFFFFFFu);
	EXPECT_EQ(ScreenPngColour(10), 0xFF0000u);
	EXPECT_EQ(ScreenPngColour(12), 0x00FF00u);
}

TEST(ScreenPng, PictureRoundTrip)
{
	const std::string dir = TempDir();
	// Index 1 everywhere except the two corners, so a shifted or flipped picture shows up: the
	// first pixel is white, the second (0, 0, 200), the last (255, 0, 0).
	std::vector<byte> screen(SCREEN_WIDTH * SCREEN_HEIGHT, 1);
	screen[0] = 15;
	screen[SCREEN_WIDTH * SCREEN_HEIGHT - 1] = 10;
	ASSERT_TRUE(StoreScreenPng(screen.data(), (dir + "/a.png").c_str()));
	const std::vector<byte> rgb = ReadRgb(dir + "/a.png");
	// ReadRgb gives an empty vector on failure, so this must stop the test before the indexing
	// below.
	ASSERT_EQ(rgb.size(), size_t(320 * 240 * 3));
	EXPECT_EQ(rgb[0], 255);
	EXPECT_EQ(rgb[3], 0);
	EXPECT_EQ(rgb[4], 0);
	EXPECT_EQ(rgb[5], 200);
	EXPECT_EQ(rgb[rgb.size() - 3], 255);
	EXPECT_EQ(rgb[rgb.size() - 1], 0);
	EXPECT_EQ(Files(dir), 1u); // no temporary file left beside it
	std::system(("rm -rf '" + dir + "'").c_str());
}

TEST(ScreenPng, MissingFolderFailsAndCreatesNothing)
{
	std::vector<byte> screen(SCREEN_WIDTH * SCREEN_HEIGHT, 0);
	EXPECT_FALSE(StoreScreenPng(screen.data(), "/tmp/zorvexa-no-such-folder/x/shot.png"));
	struct stat st;
	// The topmost missing folder is looked up, which shows that no part of the path was made.
	EXPECT_NE(stat("/tmp/zorvexa-no-such-folder", &st), 0);
}

TEST(AtomicFile, TargetIsReplacedOnlyByACommittedFile)
{
	const std::string dir = TempDir();
	const std::string name = dir + "/b.txt";
	{
		xIo::eAtomicFile f(name.c_str());
		ASSERT_TRUE(f.File());
		std::fputs("old", f.File());
		ASSERT_TRUE(f.Commit());
	}
	{
		// The inner block ends the object's life before the target is read, so its destructor has
		// already dealt with the abandoned text.
		xIo::eAtomicFile f(name.c_str());
		std::fputs("new but abandoned", f.File());
	} // no Commit: a failed write
	std::string data;
	ASSERT_TRUE(xTest::ReadFile(name, &data));
	EXPECT_EQ(data, "old");
	EXPECT_EQ(Files(dir), 1u);
	std::system(("rm -rf '" + dir + "'").c_str());
}

TEST(AtomicFile, NewFilesGetTheUsualModeAndReplacementsKeepTheirs)
{
	const std::string dir = TempDir();
	const std::string name = dir + "/b.txt";
	// The mask belongs to the whole process; fixing it makes the expected mode certain: 0666
	// without 022 is 0644.
	const mode_t old_mask = umask(022);
	{
		xIo::eAtomicFile f(name.c_str());
		ASSERT_TRUE(f.File() && f.Commit());
	}
	struct stat st;
	ASSERT_EQ(stat(name.c_str(), &st), 0);
	EXPECT_EQ(st.st_mode & 07777, 0644u);
	// Differs from the 0644 a new file gets here, so a replacement that took the default mode
	// would be noticed.
	chmod(name.c_str(), 0600);
	{
		xIo::eAtomicFile f(name.c_str());
		ASSERT_TRUE(f.File() && f.Commit());
	}
	ASSERT_EQ(stat(name.c_str(), &st), 0);
	EXPECT_EQ(st.st_mode & 07777, 0600u);
	umask(old_mask);
	std::system(("rm -rf '" + dir + "'").c_str());
}

TEST(AtomicFile, FullDiskKeepsTheOldFile)
{
	// /dev/full accepts the open but fails every flush: the commit must fail.
	struct stat st;
	if(stat("/dev/full", &st) != 0)
		GTEST_SKIP() << "no /dev/full";
	const std::string dir = TempDir();
	const std::string name = dir + "/b.txt";
	FILE* old = std::fopen(name.c_str(), "w");
	std::fputs("keep me", old);
	std::fclose(old);
	xIo::eAtomicFile f(name.c_str());
	ASSERT_TRUE(f.File());
	// Point the temporary file's descriptor at /dev/full.
	FILE* full = std::fopen("/dev/full", "w");
	ASSERT_TRUE(full);
	// Swaps what the descriptor number refers to, while the FILE inside f stays the same and knows
	// nothing of it. The duplicate keeps /dev/full open after full is closed.
	ASSERT_GE(dup2(fileno(full), fileno(f.File())), 0);
	std::fclose(full);
	// Such a short text normally just lands in the stdio buffer, so the error appears only when it
	// is flushed.
	std::fputs("this cannot be written", f.File());
	EXPECT_FALSE(f.Commit());
	std::string data;
	ASSERT_TRUE(xTest::ReadFile(name, &data));
	EXPECT_EQ(data, "keep me");
	std::system(("rm -rf '" + dir + "'").c_str());
}
