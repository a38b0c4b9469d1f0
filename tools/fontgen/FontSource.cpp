#include "tools/fontgen/FontSource.h"

#include <cstdio>
#include <cstdlib>

namespace xFontGen
{
namespace
{
bool IsPixelRow(const std::string& s)
{
	return !s.empty() && s.find_first_not_of("#.") == std::string::npos;
}

// "0xHH": the code, or -1.
int ReadCode(const std::string& s)
{
	if(s.size() < 3 || s.size() > 4 || s[0] != '0' || (s[1] != 'x' && s[1] != 'X'))
		return -1;
	if(s.find_first_not_of("0123456789abcdefABCDEF", 2) != std::string::npos)
		return -1;
	return int(std::strtol(s.c_str() + 2, nullptr, 16));
}

std::string Trimmed(const std::string& s)
{
	const size_t end = s.find_last_not_of(" \t\r");
	return end == std::string::npos ? std::string() : s.substr(0, end + 1);
}
} // namespace

std::string eFontSource::CodeName(int code)
{
	char buf[16];
	if(code > 0x20 && code < 0x7F)
		std::snprintf(buf, sizeof(buf), "'%c' (0x%02X)", code, code);
	else
		std::snprintf(buf, sizeof(buf), "0x%02X", code);
	return buf;
}

bool eFontSource::Fail(int line, const std::string& message)
{
	error_line = line;
	error = message;
	return false;
}

bool eFontSource::Parse(const std::string& text)
{
	*this = eFontSource();
	int line = 0;
	for(size_t pos = 0; pos < text.size();)
	{
		size_t end = text.find('\n', pos);
		if(end == std::string::npos)
			end = text.size();
		const std::string s = Trimmed(text.substr(pos, end - pos));
		pos = end + 1;
		++line;
		if(s.empty() || s[0] == ';')
			continue;
		bool ok;
		if(s.size() >= 3 && s.front() == '[' && s.back() == ']')
			ok = FinishGlyph(line) && ReadHeader(s.substr(1, s.size() - 2), line);
		else if(IsPixelRow(s))
			ok = ReadPixelRow(s, line);
		else
			ok = Fail(line, "unexpected text \"" + s + "\": a glyph row holds only '#' and '.', a header is [X], [0xHH] or [0xHH-0xHH], a comment starts with ';'");
		if(!ok)
			return false;
	}
	if(!FinishGlyph(line))
		return false;
	for(int c = 0; c < CODES; ++c)
	{
		if(!defined_at[c])
			return Fail(0, "no glyph for character " + CodeName(c) + ": every code 0x00-0xFF needs one");
	}
	return true;
}

bool eFontSource::ReadHeader(const std::string& inner, int line)
{
	int lo, hi;
	if(inner.size() == 1)
		lo = hi = byte(inner[0]);
	else
	{
		const size_t dash = inner.find('-');
		lo = ReadCode(inner.substr(0, dash));
		hi = dash == std::string::npos ? lo : ReadCode(inner.substr(dash + 1));
		if(lo < 0 || hi < 0)
			return Fail(line, "cannot read the header [" + inner + "]: write one character, a code 0xHH or a range 0xHH-0xHH");
		if(hi < lo)
			return Fail(line, "the range [" + inner + "] ends before it starts");
	}
	for(int c = lo; c <= hi; ++c)
	{
		if(defined_at[c])
			return Fail(line, "character " + CodeName(c) + " is defined twice (first at line " + std::to_string(defined_at[c]) + ")");
	}
	for(int c = lo; c <= hi; ++c)
		defined_at[c] = line;
	first = lo;
	last = hi;
	header_line = line;
	row_count = 0;
	return true;
}

bool eFontSource::ReadPixelRow(const std::string& text, int line)
{
	if(first < 0)
		return Fail(line, "a glyph row before the first glyph header");
	if(row_count == CELL)
		return Fail(line, "glyph " + CodeName(first) + " has more than " + std::to_string(CELL) + " rows");
	if(text.size() != size_t(CELL))
		return Fail(line, "a row of glyph " + CodeName(first) + " is " + std::to_string(text.size()) + " pixels wide, expected " + std::to_string(CELL));
	byte bits = 0;
	for(int j = 0; j < CELL; ++j)
	{
		if(text[j] == '#')
			bits |= byte(0x80 >> j);
	}
	glyph[row_count++] = bits;
	return true;
}

// Stores the glyph being read into every code of its header; `line` is where it ended.
bool eFontSource::FinishGlyph(int line)
{
	if(first < 0)
		return true;
	if(row_count != CELL)
		return Fail(line, "glyph " + CodeName(first) + " (line " + std::to_string(header_line) + ") has " + std::to_string(row_count) + " rows, expected " + std::to_string(CELL));
	for(int c = first; c <= last; ++c)
	{
		for(int r = 0; r < CELL; ++r)
			rows[c][r + 1] = glyph[r];
	}
	first = last = -1;
	return true;
}

std::string eFontSource::FontFile() const
{
	std::string out(FONT_SIZE, '\0');
	for(int r = 0; r < FILE_ROWS; ++r)
	{
		for(int c = 0; c < CODES; ++c)
			out[r * CODES + c] = char(rows[c][r]);
	}
	return out;
}

std::string eFontSource::RomInclude() const
{
	std::string out = "; Made by the build from the font source; do not edit.\n"
					  "; Codes 20h-7Fh, eight bytes each, top row first, centred in the 8 x 8 cell.\n";
	for(int c = ROM_FIRST; c <= ROM_LAST; ++c)
	{
		out += "\tDEFB ";
		for(int r = 0; r < FILE_ROWS; ++r)
			out += std::to_string(rows[c][r] >> 1) + (r + 1 < FILE_ROWS ? "," : "");
		out += " ; " + CodeName(c) + "\n";
	}
	return out;
}
} // namespace xFontGen
