#include "ui/Font.h"

#include <algorithm>
#include <cstdio>

#include "ui/Io.h"

namespace xUi
{
namespace
{
byte font[FONT_BYTES];
int cell_width = 0, cell_height = 0;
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
	// What was not read stays blank; the user interface shows its panels without text.
	if(read != FONT_BYTES)
		std::fprintf(stderr, "%s is missing or shorter than %d bytes: the menus will show no text\n", file, FONT_BYTES);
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
