#pragma once
// eFontSource: the text form of the user interface font and the files the build makes from it.
//
// A source is a list of glyph blocks. Each block starts with a header line naming what it
// defines and is followed by exactly six pixel rows of exactly six columns, '#' a set pixel
// and '.' a clear one:
//
//   [A]          one character, written as itself ([ ] is the space, [[] and []] the brackets)
//   [0x80]       one code, in hexadecimal
//   [0x80-0xFF]  a range of codes sharing one glyph
//
// Lines starting with ';' are comments; blank lines are ignored. Every one of the 256 codes
// must be defined exactly once. Parse stops at the first fault and says where, so the build
// fails instead of making a wrong font.
//
// The font file is eight planes of 256 bytes: byte r * 256 + c holds pixel row r of
// character c, the leftmost pixel in bit 7. The six source rows become rows 1 to 6 and the
// six columns bits 7 to 2, the cell the user interface draws; row 0, row 7 and bits 1 and
// 0 stay clear.
//
// The service ROM draws its menu with the same glyphs in 8 x 8 screen cells: RomInclude
// gives the assembler lines of codes 20h-7Fh, eight bytes a character, top row first, each
// row shifted one pixel right so that the glyph sits in the middle of the cell.

#include <string>

#include "base/Types.h"

namespace xFontGen
{
class eFontSource
{
public:
	static constexpr int CELL = 6;        // rows and columns of a glyph in the source
	static constexpr int CODES = 256;
	static constexpr int FILE_ROWS = 8;   // pixel rows of a character in the font file
	static constexpr int FONT_SIZE = FILE_ROWS * CODES;
	static constexpr int ROM_FIRST = 0x20; // codes the service ROM carries
	static constexpr int ROM_LAST = 0x7F;

	// Reads a whole source. False on the first fault, described by Error() and ErrorLine().
	bool Parse(const std::string& text);
	const std::string& Error() const { return error; }
	// The source line of the fault, or 0 when the fault belongs to the whole source.
	int ErrorLine() const { return error_line; }

	// Pixel row `row` (0-7) of character `code` as the font file holds it.
	byte Row(int code, int row) const { return rows[code][row]; }
	// The font file: FONT_SIZE bytes.
	std::string FontFile() const;
	// Assembler DEFB lines of the glyphs ROM_FIRST to ROM_LAST for the service ROM.
	std::string RomInclude() const;

	static std::string CodeName(int code);

private:
	bool Fail(int line, const std::string& message);
	bool ReadHeader(const std::string& inner, int line);
	bool ReadPixelRow(const std::string& text, int line);
	bool FinishGlyph(int line);

	byte rows[CODES][FILE_ROWS] = {};
	int defined_at[CODES] = {};  // source line of each code's header, 0 while undefined
	int first = -1, last = -1;   // codes of the glyph being read; first < 0: none
	int header_line = 0;
	int row_count = 0;
	byte glyph[CELL] = {};
	std::string error;
	int error_line = 0;
};
} // namespace xFontGen
