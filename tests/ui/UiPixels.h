#pragma once
// Reading the user-interface layer in tests: single pixels, and whether a text stands at a
// place exactly as the font draws it (every cell pixel white exactly where the glyph has a
// bit).

#include <string>

#include "tests/support/TestData.h"
#include "ui/Font.h"
#include "ui/Screen.h"

namespace xTest
{
inline void LoadFont()
{
	xUi::_CreateFont(6, 6, (SourceDir() + "/res/font/spxtrm4f.fnt").c_str());
}

inline dword Pixel(int x, int y)
{
	return xUi::Screen()[y * xUi::WIDTH + x];
}

inline bool White(int x, int y)
{
	return Pixel(x, y) == xUi::COLOR_TEXT.Word();
}

// The first cell that differs from `text` drawn at x, y, or -1 when all match.
inline int TextMismatch(int x, int y, const std::string& text)
{
	const auto [w, h] = xUi::FontSize();
	const byte* font = xUi::FontData();
	for(size_t k = 0; k < text.size(); ++k)
	{
		int glyph = byte(text[k]);
		if(glyph >= 0x60 && glyph <= 0x7F)
			glyph -= 0x20;
		for(int i = 0; i < h; ++i)
			for(int j = 0; j < w; ++j)
				if(White(x + int(k) * w + j, y + i) != bool(font[(i + 1) * 256 + glyph] & (0x80 >> j)))
					return int(k);
	}
	return -1;
}

// Whether any pixel of the rectangle is white.
inline bool AnyWhite(int left, int top, int right, int bottom)
{
	for(int y = top; y < bottom; ++y)
		for(int x = left; x < right; ++x)
			if(White(x, y))
				return true;
	return false;
}

// The colour of the rectangle's pixels that are not text; 0xFFFFFFFF when they differ.
inline dword Background(int left, int top, int right, int bottom)
{
	dword c = 0xFFFFFFFF;
	bool first = true;
	for(int y = top; y < bottom; ++y)
		for(int x = left; x < right; ++x)
		{
			if(White(x, y))
				continue;
			if(first)
				c = Pixel(x, y);
			else if(Pixel(x, y) != c)
				return 0xFFFFFFFF;
			first = false;
		}
	return c;
}
} // namespace xTest
