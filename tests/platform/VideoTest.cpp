// Palettes and the conversion of the ULA picture, with and without the menu layer.

#include <gtest/gtest.h>

#include <vector>

#include "platform/Video.h"

using namespace xPlatform;

TEST(Video, Palettes)
{
	struct
	{
		int index;
		word p16;
		dword p32;
	} cases[] = {{0, 0x0000, 0x000000}, {8, 0x0000, 0x000000}, {2, 0xC800, 0x0000C8}, {13, 0x07FF, 0xFFFF00},
		{7, 0xCE59, 0xC8C8C8}, {15, 0xFFFF, 0xFFFFFF}, {1, 0x0019, 0xC80000}, {12, 0x07E0, 0x00FF00}};
	for(const auto& c : cases)
	{
		EXPECT_EQ(palette16[c.index], c.p16) << c.index;
		EXPECT_EQ(palette32[c.index], c.p32) << c.index;
	}
}

namespace
{
struct eFrame
{
	std::vector<byte> src = std::vector<byte>(SCREEN_WIDTH * SCREEN_HEIGHT);
	std::vector<dword> ui = std::vector<dword>(SCREEN_WIDTH * SCREEN_HEIGHT);
	// A pitch wider than the row, as SDL surfaces may have.
	static constexpr int PITCH = SCREEN_WIDTH * 2 + 16;
	std::vector<word> dst = std::vector<word>(PITCH / 2 * SCREEN_HEIGHT, 0xDEAD);
	word At(int x, int y) const { return dst[y * PITCH / 2 + x]; }
};
} // namespace

TEST(Video, WithoutMenuEveryPixelIsOneLookupAndPaddingIsUntouched)
{
	eFrame f;
	for(size_t i = 0; i < f.src.size(); ++i)
		f.src[i] = byte(i * 7 % 16);
	ConvertScreen(f.src.data(), nullptr, f.dst.data(), eFrame::PITCH);
	for(int y = 0; y < SCREEN_HEIGHT; ++y)
	{
		for(int x = 0; x < SCREEN_WIDTH; ++x)
			ASSERT_EQ(f.At(x, y), palette16[f.src[y * SCREEN_WIDTH + x]]) << x << "," << y;
		ASSERT_EQ(f.At(SCREEN_WIDTH, y), 0xDEAD);
	}
}

TEST(Video, MenuLayerBlend)
{
	struct
	{
		byte index;
		dword ui;
		word expected;
	} cases[] = {
		{7, 0x01202020, 0x8430}, // panel over white: 100 + 32 = 132 in every channel
		{0, 0x08FFFFFF, 0xFFFF}, // text is white whatever lies under it
		{2, 0x08FFFFFF, 0xFFFF},
		{13, 0x00000000, 0x07FF}, // transparent keeps bright colours exactly
		{10, 0x00000000, palette16[10]},
		{15, 0x08008000, 0x0400}, // focused background replaces the picture
	};
	for(const auto& c : cases)
	{
		eFrame f;
		f.src[0] = c.index;
		f.ui[0] = c.ui;
		ConvertScreen(f.src.data(), f.ui.data(), f.dst.data(), eFrame::PITCH);
		EXPECT_EQ(f.At(0, 0), c.expected) << int(c.index) << " under " << std::hex << c.ui;
	}
}
