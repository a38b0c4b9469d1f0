#include "ui/Font.h"

#include <algorithm>
#include <cstdio>

#include "base/Report.h"
#include "ui/BuiltinFont.h"
#include "io/Io.h"

namespace xUi
{
namespace
{
byte font[FONT_BYTES];
int cell_width = 0, cell_height = 0;

// Puts the built-in glyphs in rows 1-6 of every code: the printable ASCII ones, and the
// box of 7Fh for all others.
void UseBuiltinFont()
{
	std::fill(font, font + FONT_BYTES, 0);
	constexpr int BOX = 0x7F - BUILTIN_FIRST;
	for(int c = 0; c < FONT_CHARS; ++c)
	{
		const int g = c >= BUILTIN_FIRST && c < BUILTIN_FIRST + BUILTIN_GLYPHS ? c - BUILTIN_FIRST : BOX;
		for(int row = 0; row < BUILTIN_ROWS; ++row)
			font[(row + 1) * FONT_CHARS + c] = builtin_glyphs[g][row];
	}
}
} // namespace

void _CreateFont(int width, int height, const char* file)
{
	// A cell is at most one byte wide and seven rows high (row 0 is never drawn).
	cell_width = std::clamp(width, 0, 8);
	cell_height = std::clamp(height, 0, FONT_ROWS - 1);
	std::fill(font, font + FONT_BYTES, 0);
	size_t read = 0;
	if(FILE* f = std::fopen(xIo::ResourcePath(file), "rb"))
	{
		read = std::fread(font, 1, FONT_BYTES, f);
		std::fclose(f);
	}
	if(read != FONT_BYTES)
	{
		UseBuiltinFont();
		xIo::NoteMissing(file);
		ReportError("%s is missing or shorter than %d bytes: the menus use the built-in font", file, FONT_BYTES);
	}
}

std::pair<int, int> FontSize()
{
	return {cell_width, cell_height};
}

const byte* FontData()
{
	return font;
}
} // namespace xUi
