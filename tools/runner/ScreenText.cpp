/*
 * Turns screen cells into characters by packing their eight bytes into one 64-bit number and
 * looking it up in a hash table. ScreenText fills the table anew on each call, from RAM, the 48K
 * ROM and the caller's sets, then walks the displayed page.
 */
#include "tools/runner/ScreenText.h"

#include <cstdio>
#include <cstring>
#include <unordered_map>

#include "board/Memory.h"
#include "board/Ula.h"
#include "machine/Vazeze.h"

namespace xTools
{
namespace
{
using eGlyph = std::uint64_t;

eGlyph GlyphAt(const byte* bytes)
{
	eGlyph g = 0;
	for(int k = 0; k < 8; ++k)
		g = (g << 8) | bytes[k];
	return g;
}

class eGlyphTable
{
public:
	// emplace keeps the first entry for a pattern, so the set added earlier wins. The complement
	// is stored for inverse text.
	void Add(const byte* glyphs)
	{
		for(int c = 0; c < 96; ++c)
		{
			const eGlyph g = GlyphAt(glyphs + c * 8);
			map.emplace(g, char(0x20 + c));
			map.emplace(~g, char(0x20 + c));
		}
	}
	char Find(eGlyph g) const
	{
		// Clear and solid cells are both spaces, plain and inverse, whatever the sets hold.
		if(g == 0 || g == ~eGlyph(0))
			return ' ';
		const auto it = map.find(g);
		return it == map.end() ? '?' : it->second;
	}

private:
	std::unordered_map<eGlyph, char> map;
};

// The set CHARS (23606) points at, when it lies in RAM: programs that print with a font
// of their own set it there.
void AddCharsVariable(eGlyphTable& table, const eMemory& memory)
{
	const word chars = word(memory.ReadByte(0x5C36) | memory.ReadByte(0x5C37) << 8);
	// CHARS points 256 bytes below the space glyph: 3C00h gives 3D00h, which is ROM and skipped
	// below.
	const int first = chars + 256;
	if(first < 0x4000 || first + 96 * 8 > 0x10000)
		return;
	byte glyphs[96 * 8];
	for(int i = 0; i < 96 * 8; ++i)
		glyphs[i] = memory.ReadByte(word(first + i));
	table.Add(glyphs);
}
} // namespace

std::vector<byte> FontFileGlyphs(const char* file)
{
	std::vector<byte> planes(2048);
	FILE* f = std::fopen(file, "rb");
	const size_t got = f ? std::fread(planes.data(), 1, planes.size(), f) : 0;
	if(f)
		std::fclose(f);
	// A file shorter than the eight planes counts as unreadable.
	if(got != planes.size())
		return {};
	std::vector<byte> glyphs(96 * 8);
	for(int c = 0; c < 96; ++c)
	{
		for(int r = 0; r < 8; ++r)
			glyphs[c * 8 + r] = byte(planes[r * 256 + 0x20 + c] >> 1);
	}
	return glyphs;
}

std::vector<std::string> ScreenText(eVazeze& machine, const std::vector<eCharset>& extra)
{
	eMemory& memory = *machine.Memory();
	eGlyphTable table;
	AddCharsVariable(table, memory);
	table.Add(memory.PagePtr(ROM_48) + 0x3D00);
	for(const eCharset& set : extra)
		table.Add(set.glyphs);

	const byte* screen = memory.PagePtr(machine.Device<eUla>(DEVICE_ULA)->ScreenPage());
	std::vector<std::string> lines;
	for(int row = 0; row < 24; ++row)
	{
		std::string line;
		for(int col = 0; col < 32; ++col)
		{
			byte cell[8];
			// The display file interleaves its rows: row 9, column 2, pixel row 3 is at offset
			// B22h.
			for(int k = 0; k < 8; ++k)
				cell[k] = screen[((row >> 3) << 11) | ((row & 7) << 5) | (k << 8) | col];
			line += table.Find(GlyphAt(cell));
		}
		// On a blank line npos + 1 is 0, so everything is erased.
		line.erase(line.find_last_not_of(' ') + 1);
		lines.push_back(line);
	}
	return lines;
}

std::string ScreenTextJoined(eVazeze& machine, const std::vector<eCharset>& extra)
{
	std::string all;
	for(const std::string& line : ScreenText(machine, extra))
		all += line + "\n";
	return all;
}
} // namespace xTools
