#pragma once
// The bitmap font of the user interface. The font file holds eight planes of 256 bytes:
// byte row * 256 + c is pixel row `row` of character c, the leftmost pixel in bit 7. A glyph
// cell is `width` columns from bit 7 down and `height` rows from row 1 on (row 0 is never
// drawn). The system loads "res/font/spxtrm4f.fnt" with a 6 x 6 cell once at start-up.

#include <utility>

#include "base/Types.h"

namespace xUi
{
constexpr int FONT_CHARS = 256;
constexpr int FONT_ROWS = 8;
constexpr int FONT_BYTES = FONT_CHARS * FONT_ROWS;

// Sets the cell and reads the font from the resource folder; a missing or short file is
// reported, noted as a missing resource and replaced by the built-in font.
void _CreateFont(int width, int height, const char* file);
// The cell, width then height; 0, 0 before _CreateFont.
std::pair<int, int> FontSize();
// The 2048 bytes of the font.
const byte* FontData();
} // namespace xUi
