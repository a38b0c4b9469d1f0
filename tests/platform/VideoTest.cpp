// Palettes and the conversion of the ULA picture, with and without the menu layer, whole
// and row by row as the program converts it: by comparing the picture, and by following
// the ULA's account of its lines.

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "board/Devices.h"
#include "board/Memory.h"
#include "board/Ula.h"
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

namespace
{
// A ULA on its own memory, its frames made of paper writes racing the beam, border changes
// (many a line, in the middle of lines, behind the paper) and pictures put back.
struct eUlaFrames
{
	eUlaFrames()
	{
		ula = new eUla(&memory);
		devices._Add(DEVICE_ULA, ula);
		devices.Init();
		page = memory.PagePtr(RAM_5);
		for(int i = 0; i < eUla::SCREEN_BYTES; ++i)
			page[i] = byte(i < 6144 ? i * 13 : 0x38 + i % 5);
		page[6144 + 40] = 0xB9; // flashing
	}
	int Below(int n) { return std::uniform_int_distribution<int>(0, n - 1)(random); }
	void Write(int offset, byte value, int tact)
	{
		if(ula->BeamTact() < tact)
			ula->UpdateRay(tact);
		page[offset] = value;
	}
	// `changes` border changes at random T-states through the visible lines.
	void Frame(int writes, int changes)
	{
		std::vector<int> tacts;
		for(int i = 0; i < changes; ++i)
			tacts.push_back(eUla::LineTact(0) + Below(eUla::HEIGHT * eUla::LINE_TACTS));
		std::sort(tacts.begin(), tacts.end());
		std::vector<int> write_tacts;
		for(int i = 0; i < writes; ++i)
			write_tacts.push_back(Below(71680));
		std::sort(write_tacts.begin(), write_tacts.end());
		size_t w = 0;
		for(int t : tacts)
		{
			for(; w < write_tacts.size() && write_tacts[w] < t; ++w)
				Write(Below(eUla::SCREEN_BYTES), byte(Below(256)), write_tacts[w]);
			devices.Out(0x00FE, byte(Below(8)), t);
		}
		for(; w < write_tacts.size(); ++w)
			Write(Below(eUla::SCREEN_BYTES), byte(Below(256)), write_tacts[w]);
		ula->FrameUpdate();
	}
	// The same border changes as the frame before give the same runs; a change behind the
	// paper of every paper line that is undone before the right border changes none.
	void FrameWithHiddenChanges()
	{
		const byte colour = ula->Border();
		for(int v = eUla::BORDER_LINES; v < eUla::BORDER_LINES + eUla::PAPER_LINES; v += 3)
		{
			devices.Out(0x00FE, byte((colour + 1) % 8), eUla::LineTact(v) + 40);
			devices.Out(0x00FE, colour, eUla::LineTact(v) + 100);
		}
		ula->FrameUpdate();
	}

	std::mt19937 random{11};
	eMemory memory;
	eDevices devices;
	eUla* ula;
	byte* page;
};
} // namespace

// The converter following the ULA's account of its lines gives the picture a whole conversion
// of the ULA's colour indices gives, frame after frame: with and without the layer (a status
// bar over the bottom border, a menu panel over the left border and the paper), a border
// that changes in the middle of lines, runs that change while the pixels stay, flash phases,
// pictures put back; and it sends what it wrote, the rows whose paper stayed as their sides.
TEST_P(ScreenConverterSteps, FollowingTheUlaGivesTheWholeConversionsPicture)
{
	eUlaFrames frames;
	eSteps layer;
	eFrame shown, whole;
	auto converter = std::make_unique<eScreenConverter>();
	const auto check = [&](const dword* ui, const std::string& step) {
		const std::vector<word> before = shown.dst;
		const dword* writes = GetParam() ? layer.ui_row_writes.data() : nullptr;
		converter->Convert(*frames.ula, ui, shown.dst.data(), eFrame::PITCH, writes);
		ConvertScreen(frames.ula->Screen(), ui, whole.dst.data(), eFrame::PITCH);
		ASSERT_EQ(shown.dst, whole.dst) << step;
		std::vector<int> band_of(SCREEN_HEIGHT, -1);
		for(int b = 0; b < converter->BandCount(); ++b)
		{
			const eScreenConverter::eRows& r = converter->Bands()[b];
			for(int y = r.first; y < r.end; ++y)
				band_of[size_t(y)] = b;
			if(b)
			{
				const eScreenConverter::eRows& p = converter->Bands()[b - 1];
				ASSERT_TRUE(p.end < r.first || (p.end == r.first && p.sides != r.sides)) << step << ": band " << b;
			}
		}
		for(int y = 0; y < SCREEN_HEIGHT; ++y)
		{
			for(int x = 0; x < SCREEN_WIDTH; ++x)
			{
				const size_t at = size_t(y) * eFrame::PITCH / 2 + size_t(x);
				if(before[at] == shown.dst[at])
					continue;
				const int b = band_of[size_t(y)];
				ASSERT_GE(b, 0) << step << ": row " << y << " written outside the bands";
				const bool side = x < eScreenConverter::SIDE_WIDTH || x >= SCREEN_WIDTH - eScreenConverter::SIDE_WIDTH;
				ASSERT_TRUE(side || !converter->Bands()[b].sides) << step << ": pixel " << x << "," << y;
			}
		}
	};
	check(nullptr, "first picture");
	for(int f = 0; f < 40; ++f)
	{
		frames.Frame(f % 5 ? 3 : 40, f % 3 ? 60 : 2);
		check(nullptr, "frame " + std::to_string(f));
	}
	// The status bar over the bottom border while the stripes move, its text changing.
	for(int f = 0; f < 40; ++f)
	{
		if(f % 8 == 0)
		{
			for(int y = 226; y < SCREEN_HEIGHT; ++y)
			{
				for(int x = 0; x < SCREEN_WIDTH; ++x)
					layer.ui[size_t(y) * SCREEN_WIDTH + x] = (x + f) % 9 == 3 ? 0x08FFFFFF : 0x02101010;
				++layer.ui_row_writes[size_t(y)];
			}
		}
		if(f % 4 == 1)
			frames.FrameWithHiddenChanges();
		else
			frames.Frame(2, 60);
		check(layer.ui.data(), "under the status bar, frame " + std::to_string(f));
	}
	layer.Panel(8, 116, 0x01202020);
	frames.Frame(20, 30);
	check(layer.ui.data(), "menu opened");
	layer.Panel(20, 26, 0x08008000);
	check(layer.ui.data(), "focus moved");
	frames.Frame(5, 80);
	check(layer.ui.data(), "the border moving under the menu");
	check(nullptr, "menu closed");
	check(nullptr, "nothing changed");
	std::vector<byte> picture(eUla::SCREEN_SIZE);
	for(byte& p : picture)
		p = byte(frames.Below(16));
	frames.ula->Picture(picture.data());
	check(nullptr, "a picture put back");
	check(layer.ui.data(), "a picture put back, under the menu");
	frames.Frame(0, 0);
	check(nullptr, "the frame after it");
	// Through flash phases.
	for(int f = 0; f < 2 * eUla::FLASH_FRAMES + 1; ++f)
	{
		frames.Frame(0, f % 2 ? 8 : 0);
		check(nullptr, "flash, frame " + std::to_string(f));
	}
	// Another ULA's picture is not taken for this one's.
	eUlaFrames other;
	other.Frame(0, 10);
	converter->Convert(*other.ula, nullptr, shown.dst.data(), eFrame::PITCH);
	ConvertScreen(other.ula->Screen(), nullptr, whole.dst.data(), eFrame::PITCH);
	EXPECT_EQ(shown.dst, whole.dst) << "another ULA";
}

// A frame in which only the border moved is written as the border: the rows of paper lines
// as their sides, and a frame without any change writes nothing.
TEST(ScreenConverter, OnlyTheBorderMovedSendsTheBorder)
{
	eUlaFrames frames;
	eFrame f;
	auto converter = std::make_unique<eScreenConverter>();
	frames.Frame(0, 0);
	converter->Convert(*frames.ula, nullptr, f.dst.data(), eFrame::PITCH);
	frames.devices.Out(0x00FE, 0x03, eUla::LineTact(10) + 7);
	frames.devices.Out(0x00FE, 0x05, eUla::LineTact(100) + 150);
	frames.ula->FrameUpdate();
	converter->Convert(*frames.ula, nullptr, f.dst.data(), eFrame::PITCH);
	ASSERT_EQ(converter->BandCount(), 3);
	const eScreenConverter::eRows* b = converter->Bands();
	EXPECT_EQ(b[0].first, 10);
	EXPECT_EQ(b[0].end, eUla::BORDER_LINES);
	EXPECT_FALSE(b[0].sides);
	EXPECT_EQ(b[1].first, eUla::BORDER_LINES);
	EXPECT_EQ(b[1].end, eUla::BORDER_LINES + eUla::PAPER_LINES);
	EXPECT_TRUE(b[1].sides);
	EXPECT_EQ(b[2].first, eUla::BORDER_LINES + eUla::PAPER_LINES);
	EXPECT_EQ(b[2].end, SCREEN_HEIGHT);
	EXPECT_FALSE(b[2].sides);
	frames.ula->FrameUpdate(); // all in the last colour
	converter->Convert(*frames.ula, nullptr, f.dst.data(), eFrame::PITCH);
	frames.ula->FrameUpdate();
	EXPECT_TRUE(converter->Convert(*frames.ula, nullptr, f.dst.data(), eFrame::PITCH).Empty());
}
