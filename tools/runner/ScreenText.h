#pragma once
// Reads the text on the Spectrum screen back, cell by cell: each 8 × 8 character cell of
// the displayed screen page is looked up among the glyphs of the character sets the
// machine can print with (the set CHARS points at when it lies in RAM, the 48K BASIC ROM's
// set at 3D00, and any extra sets the caller adds), plain or inverse. An empty cell reads
// as a space, an unknown one as '?'.

#include <string>
#include <vector>

#include "base/Types.h"

class eVazeze;

namespace xTools
{
// Extra character set: 96 glyphs of 8 bytes for the characters 0x20 to 0x7F.
struct eCharset
{
	const byte* glyphs;
};

// The glyphs 20h-7Fh of a font file of the user interface's layout (eight planes of 256
// bytes, plane r holding pixel row r), as the service ROM prints them: one pixel right of
// the font's own position. Empty when the file cannot be read.
std::vector<byte> FontFileGlyphs(const char* file);

// 24 lines of up to 32 characters, trailing spaces removed.
std::vector<std::string> ScreenText(eVazeze& machine, const std::vector<eCharset>& extra = {});
// All lines joined with '\n'.
std::string ScreenTextJoined(eVazeze& machine, const std::vector<eCharset>& extra = {});
} // namespace xTools
