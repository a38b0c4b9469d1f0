#pragma once
// Reading text back from the program's picture as the user reads it: the user interface's
// lines (the status line, the menu, the browser) by the glyphs of the interface's font, white
// on whatever lies under them; and the Spectrum's own screen by the character set of the 48K
// ROM, one 8 x 8 cell at a time, ink being whatever differs from the cell's paper.

#include <string>
#include <vector>

#include "tests/window/Frame.h"
#include "ui/BuiltinFont.h"

namespace xTest
{
constexpr word WHITE_565 = xPlatform::Rgb565(255, 255, 255);

// `chars` glyph cells of the interface font from x, y, as the font draws them (lowercase
// shows as capitals); '?' for a cell that is no glyph; trailing spaces removed.
inline std::string UiText(const ePicture& p, int x, int y, int chars)
{
	std::string text;
	for(int k = 0; k < chars && x + 6 * (k + 1) <= ePicture::WIDTH; ++k)
	{
		char found = '?';
		for(int g = 0; g < xUi::BUILTIN_GLYPHS && found == '?'; ++g)
		{
			bool same = true;
			for(int i = 0; i < xUi::BUILTIN_ROWS && same; ++i)
				for(int j = 0; j < 6 && same; ++j)
					same = (p.At(x + 6 * k + j, y + i) == WHITE_565) == bool(xUi::builtin_glyphs[g][i] & (0x80 >> j));
			if(same && !(g + xUi::BUILTIN_FIRST >= 0x60))
				found = char(g + xUi::BUILTIN_FIRST);
		}
		text += found;
	}
	while(!text.empty() && text.back() == ' ')
		text.pop_back();
	return text;
}

// The status line's lines, top first (empty when it shows nothing): its text stands from x
// 2, the last line at y 232, or 228 with a progress bar under it, each line 7 above the next.
inline std::vector<std::string> StatusLines(const ePicture& p, bool* bar = nullptr)
{
	const word yellow = xPlatform::Rgb565(0xC0, 0xC0, 0);
	const bool has_bar = p.At(2, 236) == yellow || p.At(3, 236) == yellow;
	if(bar)
		*bar = has_bar;
	std::vector<std::string> lines;
	for(int k = 0; k < 8; ++k)
	{
		const std::string line = UiText(p, 2, (has_bar ? 228 : 232) - 7 * k, 52);
		if(line.empty() || line.find_first_not_of('?') == std::string::npos)
			break;
		lines.insert(lines.begin(), line);
	}
	return lines;
}

// Capitals, as the interface font shows every letter.
inline std::string Upper(std::string s)
{
	for(char& c : s)
		if(c >= 'a' && c <= 'z')
			c = char(c - 'a' + 'A');
	return s;
}

// The 24 lines of the Spectrum's screen (paper at 32, 24), read with `charset` (96 glyphs of
// 8 bytes for 20h-7Fh, as the 48K ROM keeps them at 3D00h); '?' for an unknown cell.
inline std::vector<std::string> SpectrumText(const ePicture& p, const std::string& charset)
{
	std::vector<std::string> lines;
	for(int row = 0; row < 24; ++row)
	{
		std::string line;
		for(int col = 0; col < 32; ++col)
		{
			const int x0 = 32 + 8 * col, y0 = 24 + 8 * row;
			const word paper = p.At(x0, y0);
			char found = '?';
			for(int g = 0; g < 96 && found == '?' && charset.size() >= 96 * 8; ++g)
			{
				for(bool inverse : {false, true})
				{
					bool same = true;
					for(int i = 0; i < 8 && same; ++i)
						for(int j = 0; j < 8 && same; ++j)
						{
							const bool ink = byte(charset[size_t(g * 8 + i)]) & (0x80 >> j);
							same = (p.At(x0 + j, y0 + i) != paper) == (ink != inverse);
						}
					if(same)
					{
						found = char(0x20 + g);
						break;
					}
				}
			}
			line += found;
		}
		while(!line.empty() && line.back() == ' ')
			line.pop_back();
		lines.push_back(line);
	}
	return lines;
}
} // namespace xTest
