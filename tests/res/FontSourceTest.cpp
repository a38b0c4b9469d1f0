// The font source parser: what it makes of a good source and how it refuses a bad one.

#include <gtest/gtest.h>

#include <string>

#include "tools/fontgen/FontSource.h"

using xFontGen::eFontSource;

namespace
{
// Feeds font sources written as text to eFontSource::Parse and checks what comes out: rows, the
// font file and the ROM include, or the error with its line. A source is a list of headers, each
// with six rows of six pixels, and together the headers must cover codes 00h-FFh exactly once.
// That is why the tests fill the codes they do not care about with blank glyphs. Parse has to
// succeed before Row, FontFile or RomInclude are asked; the refusals run from one table through a
// single parameterised test.
const char* const ALL_BLANK = "[0x00-0xFF]\n......\n......\n......\n......\n......\n......\n";

// Codes 00h-FFh except 'A' and 'B' blank, plus 'A' and 'B' as given.
std::string SourceWith(const std::string& a, const std::string& b)
{
	const std::string blank = "......\n......\n......\n......\n......\n......\n";
	// 'A' is 41h and 'B' 42h, so the two ranges and the two single headers leave neither a gap nor
	// an overlap. Both arguments must hold six complete rows, each with its newline.
	return "[0x00-0x40]\n" + blank + "[A]\n" + a + "[B]\n" + b + "[0x43-0xFF]\n" + blank;
}
} // namespace

TEST(FontSource, GlyphRowsLandInRowsOneToSixAndBitsSevenToTwo)
{
	const std::string a = "#.....\n.#....\n..#...\n...#..\n....#.\n.....#\n";
	const std::string b = "######\n......\n......\n......\n......\n#....#\n";
	eFontSource font;
	ASSERT_TRUE(font.Parse(SourceWith(a, b))) << font.Error();
	const std::string file = font.FontFile();
	ASSERT_EQ(file.size(), size_t(eFontSource::FONT_SIZE));
	// The leftmost pixel is bit 7 and the sixth is bit 2: "#....." is 80h, ".....#" is 04h,
	// "######" is FCh and "#....#" is 84h. Rows 0 and 7 have no source line and stay zero.
	const byte diagonal[8] = {0x00, 0x80, 0x40, 0x20, 0x10, 0x08, 0x04, 0x00};
	const byte frame[8] = {0x00, 0xFC, 0x00, 0x00, 0x00, 0x00, 0x84, 0x00};
	for(int r = 0; r < 8; ++r)
	{
		// The file is ordered by row, not by glyph: 256 bytes with row 0 of every code, then row
		// 1, and so on. Row 2 of 'A' is at 2 * 256 + 65 = 577.
		EXPECT_EQ(byte(file[r * 256 + 'A']), diagonal[r]) << "row " << r;
		EXPECT_EQ(byte(file[r * 256 + 'B']), frame[r]) << "row " << r;
		// 'C' belongs to the blank range after 'B', so pixels stored one code too far would show
		// here.
		EXPECT_EQ(byte(file[r * 256 + 'C']), 0) << "row " << r;
		EXPECT_EQ(font.Row('A', r), diagonal[r]);
	}
}

TEST(FontSource, RangeHeaderGivesEveryCodeTheGlyph)
{
	const std::string source = "[0x00-0x7F]\n#.....\n......\n......\n......\n......\n......\n"
							   "[0x80-0xFF]\n.....#\n......\n......\n......\n......\n......\n";
	eFontSource font;
	ASSERT_TRUE(font.Parse(source)) << font.Error();
	// Codes 7Fh and 80h lie on either side of the border between the ranges; both range ends are
	// inclusive.
	for(int c = 0; c < 256; ++c)
		EXPECT_EQ(font.Row(c, 1), c < 0x80 ? 0x80 : 0x04) << eFontSource::CodeName(c);
}

TEST(FontSource, CommentsBlankLinesAndCrLfAreAccepted)
{
	// The comment and the empty line inside the glyph neither count as rows nor end it, and the
	// spaces after the second row do not widen it. Six rows remain, so the last one lands in row
	// 6.
	const std::string source = "; a comment\r\n\r\n[0x00-0xFF]\r\n; inside\r\n#.....\r\n......  \r\n\r\n"
							   "......\r\n......\r\n......\r\n.....#\r\n";
	eFontSource font;
	ASSERT_TRUE(font.Parse(source)) << font.Error();
	EXPECT_EQ(font.Row('x', 1), 0x80);
	EXPECT_EQ(font.Row('x', 6), 0x04);
}

TEST(FontSource, BracketAndSpaceHeadersNameThemselves)
{
	const std::string blank = "......\n......\n......\n......\n......\n......\n";
	const std::string dot = "#.....\n......\n......\n......\n......\n......\n";
	// In "[]]" the first closing bracket is the character and the second ends the header, so a
	// parser that stopped at the first would fail.
	const std::string source = "[0x00-0x1F]\n" + blank + "[ ]\n" + dot + "[0x21-0x5A]\n" + blank + "[[]\n" + dot +
							   "[0x5C]\n" + blank + "[]]\n" + dot + "[0x5E-0xFF]\n" + blank;
	eFontSource font;
	ASSERT_TRUE(font.Parse(source)) << font.Error();
	EXPECT_EQ(font.Row(' ', 1), 0x80);
	EXPECT_EQ(font.Row('[', 1), 0x80);
	EXPECT_EQ(font.Row(']', 1), 0x80);
	EXPECT_EQ(font.Row('\\', 1), 0);
}

TEST(FontSource, RomIncludeHoldsCodes20To7FShiftedRight)
{
	const std::string a = "#....#\n......\n......\n......\n......\n.#....\n";
	eFontSource font;
	ASSERT_TRUE(font.Parse(SourceWith(a, a))) << font.Error();
	const std::string inc = font.RomInclude();
	size_t lines = 0;
	std::string a_line;
	for(size_t pos = inc.find("DEFB"); pos != std::string::npos; pos = inc.find("DEFB", pos + 1))
	{
		if(lines == 'A' - 0x20)
			a_line = inc.substr(pos, inc.find(';', pos) - pos);
		++lines;
	}
	EXPECT_EQ(lines, size_t(eFontSource::ROM_LAST - eFontSource::ROM_FIRST + 1));
	// Row 1 is 84h (bits 7 and 2) and row 6 is 40h, each one pixel to the right.
	EXPECT_EQ(a_line, "DEFB 0,66,0,0,0,0,32,0 ");
}

namespace
{
// One refused source with the line and the part of the message it must give.
struct eBadSource
{
	const char* name;
	std::string source;
	// 0 when the fault belongs to no line, as with a code that has no glyph.
	int line;            // expected ErrorLine()
	const char* message; // part of the expected Error()
};

// GoogleTest finds this by argument-dependent lookup and prints the case's name instead of the raw
// bytes of the struct.
void PrintTo(const eBadSource& c, std::ostream* os)
{
	*os << c.name;
}

class FontSourceRefuses : public testing::TestWithParam<eBadSource>
{
};

const std::string ROWS5 = "......\n......\n......\n......\n......\n";
// Built from ROWS5, so it must stay below it: objects at namespace scope in one file are
// initialised from top to bottom.
const std::string ROWS6 = ROWS5 + "......\n";
} // namespace

TEST_P(FontSourceRefuses, WithLineAndReason)
{
	const eBadSource& c = GetParam();
	eFontSource font;
	EXPECT_FALSE(font.Parse(c.source));
	EXPECT_EQ(font.ErrorLine(), c.line) << font.Error();
	EXPECT_NE(font.Error().find(c.message), std::string::npos) << font.Error();
}

INSTANTIATE_TEST_SUITE_P(Table, FontSourceRefuses,
	testing::Values(
		eBadSource{"RowTooNarrow", "[0x00-0xFF]\n......\n.....\n" + ROWS5, 3, "is 5 pixels wide, expected 6"},
		eBadSource{"RowTooWide", "[0x00-0xFF]\n.......\n" + ROWS5, 2, "is 7 pixels wide, expected 6"},
		eBadSource{"TooFewRowsAtEnd", "[0x00-0xFF]\n" + ROWS5, 6, "has 5 rows, expected 6"},
		eBadSource{"TooFewRowsBeforeNextGlyph", "[0x00-0x40]\n" + ROWS6 + "[A]\n" + ROWS5 + "[0x42-0xFF]\n" + ROWS6, 14,
			"glyph 'A' (0x41) (line 8) has 5 rows"},
		eBadSource{"TooManyRows", "[0x00-0xFF]\n" + ROWS6 + "......\n", 8, "more than 6 rows"},
		eBadSource{"CharacterTwice", "[0x00-0xFF]\n" + ROWS6 + "[A]\n" + ROWS6, 8, "'A' (0x41) is defined twice (first at line 1)"},
		eBadSource{"RangesOverlap", "[0x00-0x80]\n" + ROWS6 + "[0x80-0xFF]\n" + ROWS6, 8, "0x80 is defined twice"},
		eBadSource{"CodeMissing", "[0x00-0xFE]\n" + ROWS6, 0, "no glyph for character 0xFF"},
		eBadSource{"EmptySource", "", 0, "no glyph for character 0x00"},
		eBadSource{"HeaderNotHex", "[0xZZ]\n" + ROWS6, 1, "cannot read the header [0xZZ]"},
		eBadSource{"HeaderTwoCharacters", "[AB]\n" + ROWS6, 1, "cannot read the header [AB]"},
		eBadSource{"RangeBackwards", "[0xFF-0x00]\n" + ROWS6, 1, "ends before it starts"},
		eBadSource{"StrayText", "[0x00-0xFF]\n" + ROWS6 + "glyph\n", 8, "unexpected text \"glyph\""},
		eBadSource{"OtherPixelCharacter", "[0x00-0xFF]\n..X...\n" + ROWS5, 2, "unexpected text"},
		eBadSource{"RowBeforeHeader", "......\n[0x00-0xFF]\n" + ROWS6, 1, "before the first glyph header"}),
	[](const testing::TestParamInfo<eBadSource>& info) { return std::string(info.param.name); });

TEST(FontSource, ParseStartsAfreshEachTime)
{
	eFontSource font;
	ASSERT_TRUE(font.Parse(ALL_BLANK)) << font.Error();
	// The failed call in between leaves an error and a full set of defined codes. If either
	// survived, the next Parse would report characters defined twice or Error would not be empty.
	EXPECT_FALSE(font.Parse(std::string(ALL_BLANK) + "[A]\n" + ROWS6));
	ASSERT_TRUE(font.Parse(ALL_BLANK)) << font.Error();
	EXPECT_EQ(font.Error(), "");
}
