// Palettes and the conversion of the ULA picture, with and without the menu layer, whole
// and row by row as the program converts it.

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <random>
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
	std::vector<dword> ui_row_writes = std::vector<dword>(SCREEN_HEIGHT);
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

namespace
{
// The program's picture as a sequence of steps: rows of the ULA picture change, the menu
// layer comes, changes and goes.
struct eSteps
{
	std::mt19937 random{7};
	std::vector<byte> src = std::vector<byte>(SCREEN_WIDTH * SCREEN_HEIGHT);
	std::vector<dword> ui = std::vector<dword>(SCREEN_WIDTH * SCREEN_HEIGHT);
	std::vector<dword> ui_row_writes = std::vector<dword>(SCREEN_HEIGHT);

	int Below(int n) { return std::uniform_int_distribution<int>(0, n - 1)(random); }
	void ChangeRows(int count)
	{
		for(int i = 0; i < count; ++i)
			src[size_t(Below(SCREEN_HEIGHT)) * SCREEN_WIDTH + size_t(Below(SCREEN_WIDTH))] = byte(Below(16));
	}
	// The border in stripes a few lines high that start `phase` pixels further on, as a
	// tape's edges draw it: runs of one colour across chunk boundaries and within chunks.
	void BorderStripes(int phase)
	{
		for(int y = 0; y < SCREEN_HEIGHT; ++y)
		{
			const bool paper_line = y >= 24 && y < 216;
			for(int x = 0; x < SCREEN_WIDTH; ++x)
			{
				if(paper_line && x >= 32 && x < 288)
					continue;
				src[size_t(y) * SCREEN_WIDTH + x] = (y * 320 + x + phase) / 1100 % 2 ? 1 : 6;
			}
		}
	}
	// A panel over some rows, with text pixels and transparent holes.
	void Panel(int top, int bottom, dword colour)
	{
		for(int y = top; y < bottom; ++y)
		{
			for(int x = 8; x < 138; ++x)
				ui[size_t(y) * SCREEN_WIDTH + x] = x % 7 == 0 ? 0 : x % 5 == 0 ? 0x08FFFFFF : colour;
			++ui_row_writes[size_t(y)];
		}
	}
};
} // namespace

// Converting only the rows that changed leaves the picture that a whole conversion makes,
// step after step, and writes nothing when nothing changed; with the layer's row write
// counts or without them (every layer row compared).
class ScreenConverterSteps : public testing::TestWithParam<bool>
{
};
TEST_P(ScreenConverterSteps, ChangedRowsOnlyGiveTheWholeConversionsPicture)
{
	eSteps steps;
	eFrame shown, whole;
	auto converter = std::make_unique<eScreenConverter>();
	const auto check = [&](const dword* ui, const char* step) {
		const std::vector<word> before = shown.dst;
		const dword* writes = GetParam() ? steps.ui_row_writes.data() : nullptr;
		const eScreenConverter::eRows rows = converter->Convert(steps.src.data(), ui, shown.dst.data(), eFrame::PITCH, writes);
		ConvertScreen(steps.src.data(), ui, whole.dst.data(), eFrame::PITCH);
		ASSERT_EQ(shown.dst, whole.dst) << step;
		// Every row written lies in the band returned.
		for(int y = 0; y < SCREEN_HEIGHT; ++y)
		{
			const bool written = !std::equal(before.begin() + y * eFrame::PITCH / 2,
				before.begin() + y * eFrame::PITCH / 2 + SCREEN_WIDTH, shown.dst.begin() + y * eFrame::PITCH / 2);
			ASSERT_TRUE(!written || (y >= rows.first && y < rows.end)) << step << ": row " << y;
			bool in_band = false;
			for(int b = 0; b < converter->BandCount(); ++b)
				in_band |= y >= converter->Bands()[b].first && y < converter->Bands()[b].end;
			ASSERT_TRUE(!written || in_band) << step << ": row " << y << " was written outside the bands";
		}
		// The bands run top down, apart.
		for(int b = 1; b < converter->BandCount(); ++b)
			ASSERT_LT(converter->Bands()[b - 1].end, converter->Bands()[b].first) << step;
	};
	check(nullptr, "first picture");
	for(int round = 0; round < 40; ++round)
	{
		steps.ChangeRows(round % 4);
		check(nullptr, "rows changed");
	}
	steps.Panel(8, 116, 0x01202020);
	check(steps.ui.data(), "menu opened");
	steps.ChangeRows(20);
	check(steps.ui.data(), "picture under the menu");
	steps.Panel(20, 26, 0x08008000);
	check(steps.ui.data(), "focus moved");
	steps.ChangeRows(200);
	steps.Panel(60, 62, 0x0400FF00);
	check(steps.ui.data(), "picture and menu changed together");
	check(nullptr, "menu closed");
	check(nullptr, "nothing changed");
	steps.Panel(100, 140, 0x02FF0000);
	check(nullptr, "layer drawn while hidden");
	check(steps.ui.data(), "menu opened again");
	steps.ChangeRows(30);
	check(steps.ui.data(), "picture under the menu again");
	check(nullptr, "menu closed again");
	// A tape loading: the border stripes move every frame under a status bar across the
	// bottom rows.
	for(int y = 228; y < SCREEN_HEIGHT; ++y)
	{
		for(int x = 0; x < SCREEN_WIDTH; ++x)
			steps.ui[size_t(y) * SCREEN_WIDTH + x] = x % 9 == 3 ? 0x08FFFFFF : 0x02101010;
		++steps.ui_row_writes[size_t(y)];
	}
	for(int phase = 0; phase < 4000; phase += 370)
	{
		steps.BorderStripes(phase);
		check(steps.ui.data(), "border stripes under the status bar");
	}
	steps.BorderStripes(0);
	check(nullptr, "status bar gone");
}
INSTANTIATE_TEST_SUITE_P(RowWrites, ScreenConverterSteps, testing::Values(false, true),
	[](const testing::TestParamInfo<bool>& info) { return info.param ? "counted" : "compared"; });

TEST(ScreenConverter, NothingChangedWritesNothingAndInvalidateWritesAll)
{
	eSteps steps;
	steps.ChangeRows(100);
	eFrame f;
	auto converter = std::make_unique<eScreenConverter>();
	const eScreenConverter::eRows all = converter->Convert(steps.src.data(), nullptr, f.dst.data(), eFrame::PITCH);
	EXPECT_EQ(all.first, 0);
	EXPECT_EQ(all.end, SCREEN_HEIGHT);
	std::fill(f.dst.begin(), f.dst.end(), 0xDEAD);
	EXPECT_TRUE(converter->Convert(steps.src.data(), nullptr, f.dst.data(), eFrame::PITCH).Empty());
	EXPECT_EQ(std::count(f.dst.begin(), f.dst.end(), 0xDEAD), ptrdiff_t(f.dst.size()));
	// One pixel of row 100 changes: that row alone.
	steps.src[100 * SCREEN_WIDTH + 5] ^= 1;
	const eScreenConverter::eRows one = converter->Convert(steps.src.data(), nullptr, f.dst.data(), eFrame::PITCH);
	EXPECT_EQ(one.first, 100);
	EXPECT_EQ(one.end, 101);
	converter->Invalidate();
	const eScreenConverter::eRows again = converter->Convert(steps.src.data(), nullptr, f.dst.data(), eFrame::PITCH);
	EXPECT_EQ(again.first, 0);
	EXPECT_EQ(again.end, SCREEN_HEIGHT);
}
