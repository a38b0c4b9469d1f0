// The layer, rectangles, recolouring and text.

#include <gtest/gtest.h>

#include <vector>

#include "tests/ui/UiPixels.h"

using namespace xUi;
using namespace xTest;

namespace
{
// Every test here draws into the one global layer and reads the pixels back, through helpers that
// compare text, look for white or name a background colour. Because the layer is shared, the
// fixture wipes it to the transparent colour before and after each test, so an untouched pixel
// reads as 0. The font is loaded before anything is drawn, as the text checks compare with its
// glyphs. The last test reads the per-row write counters instead of pixels.
class Draw : public testing::Test
{
protected:
	void SetUp() override
	{
		LoadFont();
		DrawRect({0, 0, WIDTH, HEIGHT}, COLOR_TRANSPARENT);
	}
	void TearDown() override { DrawRect({0, 0, WIDTH, HEIGHT}, COLOR_TRANSPARENT); }
	std::vector<dword> Layer() const { return std::vector<dword>(Screen(), Screen() + WIDTH * HEIGHT); }
};
} // namespace

TEST_F(Draw, FontIsTheProjectsSixBySix)
{
	EXPECT_EQ(FontSize(), (std::pair<int, int>{6, 6}));
	DrawText({10, 10, 100, 20}, "A");
	EXPECT_TRUE(AnyWhite(10, 10, 16, 16)) << "the font has a glyph for A";
	EXPECT_EQ(TextMismatch(10, 10, "A"), -1);
}

TEST_F(Draw, RectanglesAreExclusiveOfRightAndBottom)
{
	// Covers x 10 to 12 and y 20 to 21, so (12, 21) is the last pixel inside, while x 13 and y 22
	// are the first ones outside.
	DrawRect({10, 20, 13, 22}, COLOR_PANEL);
	EXPECT_EQ(Pixel(10, 20), COLOR_PANEL.Word());
	EXPECT_EQ(Pixel(12, 21), COLOR_PANEL.Word());
	EXPECT_EQ(Pixel(13, 21), 0u);
	EXPECT_EQ(Pixel(12, 22), 0u);
	EXPECT_EQ(Pixel(9, 20), 0u);
	DrawRect({30, 30, 30, 40}, COLOR_PANEL); // empty
	EXPECT_EQ(Pixel(30, 30), 0u);
	EXPECT_EQ(COLOR_PANEL.r, 16);
	EXPECT_EQ(COLOR_PANEL.a, 2);
	EXPECT_EQ(COLOR_SELECTION.b, 176);
}

TEST_F(Draw, TextNeedsRoomForWholeGlyphs)
{
	DrawText({0, 0, 5, 10}, "W");
	EXPECT_EQ(Layer(), std::vector<dword>(WIDTH * HEIGHT, 0)) << "narrower than one glyph: nothing";
	const std::string twenty(20, 'H');
	// 118 / 6 gives 19 whole glyphs, which end at x 114; a 20th would need x 114 to 119.
	DrawText({0, 50, 118, 56}, twenty.c_str());
	EXPECT_EQ(TextMismatch(0, 50, std::string(19, 'H')), -1);
	EXPECT_FALSE(AnyWhite(114, 50, 120, 56)) << "the 20th glyph would end beyond 118";
	DrawText({0, 100, 300, 101}, "HI");
	EXPECT_EQ(TextMismatch(0, 100, "HI"), -1) << "never clipped vertically";
	DrawText({0, 150, 300, 160}, "");
	EXPECT_FALSE(AnyWhite(0, 150, 300, 160));
}

TEST_F(Draw, LowercaseUsesTheCapitals)
{
	// Each character lies 20h above its partner in the second string: '{' is 7Bh and '[' is 5Bh.
	// Five glyphs of 6 pixels make the 30 columns compared.
	DrawText({0, 0, 100, 6}, "abc{~");
	DrawText({0, 10, 100, 16}, "ABC[^");
	for(int y = 0; y < 6; ++y)
		for(int x = 0; x < 30; ++x)
			ASSERT_EQ(White(x, y), White(x, y + 10)) << x << "," << y;
	// Without this, two blank rows of text would pass as equal.
	EXPECT_TRUE(AnyWhite(0, 0, 18, 6));
}

TEST_F(Draw, BytesAboveTheAsciiRangeAreDrawnFromTheirOwnGlyphs)
{
	// Where char is signed these two codes are negative, so they must not index the font as they
	// are. The A at x 12 shows that each still took one cell of 6 pixels.
	const char text[] = {char(0x80), char(0xFF), 'A', 0};
	DrawText({0, 0, 100, 6}, text);
	EXPECT_EQ(TextMismatch(12, 0, "A"), -1);
}

TEST_F(Draw, RecolouringKeepsTheText)
{
	const eRect r = {20, 20, 80, 30};
	DrawRect(r, COLOR_FOCUS);
	DrawText(r, "TEXT");
	// With a third argument, pixels of that colour are kept and the rest of the rectangle gets the
	// second.
	DrawRect(r, COLOR_TRANSPARENT, COLOR_TEXT);
	EXPECT_EQ(TextMismatch(20, 20, "TEXT"), -1);
	EXPECT_EQ(Background(20, 20, 80, 30), 0u) << "only the text is left";
	DrawRect(r, COLOR_SELECTION, COLOR_TEXT);
	EXPECT_EQ(Background(20, 20, 80, 30), COLOR_SELECTION.Word());
	EXPECT_EQ(TextMismatch(20, 20, "TEXT"), -1);
}

TEST_F(Draw, NothingIsWrittenOutsideTheLayer)
{
	DrawRect({-10, -10, 5, 5}, COLOR_PANEL);
	DrawRect({315, 235, 400, 300}, COLOR_PANEL);
	DrawText({316, 236, 400, 300}, "WWWW");
	EXPECT_EQ(Pixel(0, 0), COLOR_PANEL.Word());
	EXPECT_EQ(Pixel(315, 235), COLOR_PANEL.Word());
	EXPECT_TRUE(AnyWhite(316, 236, 320, 240)) << "the part that lies on the layer is drawn";
	EXPECT_EQ(Pixel(5, 5), 0u);
}

// Every drawing call counts the rows it wrote into, and only those, so that the display
// can pass over a row whose count stayed. Text writes only the glyph rows that have pixels
// set (the font's last row is blank), so of its band the top row must be counted and no row
// outside.
TEST_F(Draw, DrawingCountsTheRowsItWrote)
{
	struct eCase
	{
		const char* name;
		void (*draw)();
		int top, bottom; // the band written
		bool whole_band;
	};
	const eCase cases[] = {
		{"rectangle", [] { DrawRect({10, 50, 20, 53}, COLOR_PANEL); }, 50, 53, true},
		{"recolouring", [] { DrawRect({10, 70, 20, 72}, COLOR_FOCUS, COLOR_TEXT); }, 70, 72, true},
		{"clipped rectangle", [] { DrawRect({-5, 236, 5, 300}, COLOR_PANEL); }, 236, 240, true},
		{"text", [] { DrawText({10, 100, 100, 120}, "W"); }, 100, 106, false},
		{"clipped text", [] { DrawText({10, -3, 100, 20}, "W"); }, 0, 3, false},
	};
	for(const eCase& c : cases)
	{
		// The counters run on from earlier tests, so only a change against this copy shows that a
		// row was written.
		const std::vector<dword> before(RowWrites(), RowWrites() + HEIGHT);
		c.draw();
		for(int y = 0; y < HEIGHT; ++y)
		{
			const bool counted = RowWrites()[y] != before[size_t(y)];
			const bool inside = y >= c.top && y < c.bottom;
			// For text, the rows of the band below the top one are not judged. Clipped text starts
			// at y -3, so its glyph rows 3 to 5 fall on layer rows 0 to 2.
			if(c.whole_band || y == c.top || !inside)
			{
				EXPECT_EQ(counted, inside) << c.name << ": row " << y;
			}
		}
	}
}
