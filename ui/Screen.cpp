/*
 * Keeps the pixel layer and a write counter per row, and draws rectangles and text into them.
 * Rectangles are clipped once by OnLayer and counted by row, while text goes through SetPixel,
 * which checks and counts each pixel.
 */
#include "ui/Screen.h"

#include <algorithm>

#include "ui/Font.h"

namespace xUi
{
namespace
{
dword layer[WIDTH * HEIGHT];
dword row_writes[HEIGHT];

// A rectangle wholly outside comes back with its edges crossed, so callers must treat right < left
// as empty.
eRect OnLayer(const eRect& r)
{
	return {std::max(r.left, 0), std::max(r.top, 0), std::min(r.right, WIDTH), std::min(r.bottom, HEIGHT)};
}

void SetPixel(int x, int y, dword c)
{
	if(x >= 0 && x < WIDTH && y >= 0 && y < HEIGHT)
	{
		layer[y * WIDTH + x] = c;
		++row_writes[y];
	}
}

int GlyphIndex(char ch)
{
	const int c = byte(ch);
	// Moves 0x60-0x7F down by 0x20: 'a' (0x61) uses the glyph of 'A' (0x41).
	return c >= 0x60 && c <= 0x7F ? c - 0x20 : c;
}
} // namespace

dword* Screen()
{
	return layer;
}

const dword* RowWrites()
{
	return row_writes;
}

void CountRowWrites(int top, int bottom)
{
	for(int y = std::max(top, 0); y < std::min(bottom, HEIGHT); ++y)
		++row_writes[y];
}

void DrawRect(const eRect& r, const eRGBAColor& c)
{
	const eRect v = OnLayer(r);
	CountRowWrites(v.top, v.bottom);
	// For left -20 and right -5 clipping gives 0 and -5; max makes that the empty range 0 to 0.
	for(int y = v.top; y < v.bottom; ++y)
		std::fill(layer + y * WIDTH + v.left, layer + y * WIDTH + std::max(v.left, v.right), c.Word());
}

void DrawRect(const eRect& r, const eRGBAColor& c, const eRGBAColor& keep)
{
	const eRect v = OnLayer(r);
	CountRowWrites(v.top, v.bottom);
	const dword w = c.Word(), k = keep.Word();
	for(int y = v.top; y < v.bottom; ++y)
	{
		for(int x = v.left; x < v.right; ++x)
		{
			dword& p = layer[y * WIDTH + x];
			if(p != k)
				p = w;
		}
	}
}

void DrawText(const eRect& r, const char* text)
{
	const auto [w, h] = FontSize();
	const byte* font = FontData();
	const dword white = COLOR_TEXT.Word();
	for(int x = r.left; *text && w > 0 && x + w <= r.right; ++text, x += w)
	{
		const int glyph = GlyphIndex(*text);
		for(int i = 0; i < h; ++i)
		{
			// The font stores one pixel row of all glyphs after another, and its first row is
			// skipped.
			const byte bits = font[(i + 1) * FONT_CHARS + glyph];
			for(int j = 0; j < w; ++j)
			{
				if(bits & (0x80 >> j))
					SetPixel(x + j, r.top + i, white);
			}
		}
	}
}
} // namespace xUi
