// The font and the service ROM in res/: made by the build from their committed sources,
// the right size, and the glyphs fit for a 6 x 6 cell.

#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <set>
#include <string>

#include "tests/support/TestData.h"
#include "tools/fontgen/FontSource.h"

using xFontGen::eFontSource;

namespace
{
// Makes the font and the service ROM again and compares them byte for byte with the files in res/.
// The font generator and the assembler run as shell commands that write into a temporary folder,
// and are judged by exit status, output file and stderr. The font source is also parsed inside the
// test, which allows checks on single glyphs and a search for them in the ROM. The paths are
// relative, so the tests must run from the folder that contains res/.
const std::string FONT_SOURCE = "res/font/spxtrm4f.txt";
const std::string FONT_FILE = "res/font/spxtrm4f.fnt";
const std::string ROM_SOURCE = "res/rom/service.asm";
const std::string ROM_FILE = "res/rom/service.rom";

// A private folder under the system's temporary folder, removed with everything in it.
class eTempDir
{
public:
	eTempDir()
	{
		std::string templ = (std::filesystem::temp_directory_path() / "zorvexa-res-XXXXXX").string();
		// mkdtemp fills in the X's inside templ. On failure path stays empty, which Ok reports and
		// the destructor takes as nothing to remove.
		if(mkdtemp(templ.data()))
			path = templ;
	}
	~eTempDir()
	{
		if(!path.empty())
			std::filesystem::remove_all(path);
	}
	// Only joins the names and creates nothing. Without a folder the result would lie directly
	// under "/", so tests check Ok first.
	std::string File(const std::string& name) const { return path + "/" + name; }
	bool Ok() const { return !path.empty(); }

private:
	std::string path;
};

// Runs a shell command; the exit status, or -1 when it did not exit normally.
int RunCommand(const std::string& command)
{
	const int status = std::system(command.c_str());
	// std::system returns a wait status, not the exit code itself, so the macros have to take it
	// apart.
	return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

std::string Quoted(const std::string& s)
{
	// Inside single quotes the shell leaves spaces and dollar signs alone; the string itself must
	// not contain a single quote.
	return "'" + s + "'";
}

bool WriteFile(const std::string& path, const std::string& data)
{
	FILE* f = std::fopen(path.c_str(), "wb");
	if(!f)
		return false;
	const bool ok = std::fwrite(data.data(), 1, data.size(), f) == data.size();
	// fclose comes first in the condition so that the file is closed even after a short write. It
	// also flushes, so a late write error is still noticed.
	return std::fclose(f) == 0 && ok;
}

std::string ReadOrEmpty(const std::string& path)
{
	std::string data;
	xTest::ReadFile(path, &data);
	return data;
}

// The committed font source, parsed.
class ResFont : public testing::Test
{
protected:
	void SetUp() override
	{
		std::string text;
		// A fatal failure in SetUp keeps the test body from running, so the tests can rely on a
		// parsed font.
		ASSERT_TRUE(xTest::ReadFile(FONT_SOURCE, &text)) << FONT_SOURCE;
		ASSERT_TRUE(font.Parse(text)) << FONT_SOURCE << ":" << font.ErrorLine() << ": " << font.Error();
	}
	// The glyph as the user interface sees it, rows 0-7 packed into one number.
	std::uint64_t Glyph(int c) const
	{
		// Eight rows of eight bits fill the 64 bits exactly, with row 0 in the top byte, so two
		// numbers are equal only when every row is. A lone 80h in row 1 gives 80h << 48.
		std::uint64_t g = 0;
		for(int r = 0; r < 8; ++r)
			g = g << 8 | font.Row(c, r);
		return g;
	}
	eFontSource font;
};
} // namespace

TEST_F(ResFont, FileIsExactlyWhatTheGeneratorMakesFromTheSource)
{
	eTempDir tmp;
	ASSERT_TRUE(tmp.Ok());
	// Nothing is inserted between ZORVEXA_TARGET_EMULATOR and the program, so a value that is not
	// empty must bring its own trailing space.
	ASSERT_EQ(RunCommand(ZORVEXA_TARGET_EMULATOR + Quoted(ZORVEXA_FONTGEN) + " " + Quoted(FONT_SOURCE) + " " + Quoted(tmp.File("f.fnt"))), 0);
	const std::string made = ReadOrEmpty(tmp.File("f.fnt"));
	const std::string built = ReadOrEmpty(FONT_FILE);
	EXPECT_EQ(built.size(), 2048u) << FONT_FILE << " missing or of the wrong size: run ninja";
	EXPECT_EQ(made.size(), 2048u);
	// Comparing inside EXPECT_TRUE keeps 2048 binary bytes out of the failure message.
	EXPECT_TRUE(built == made) << FONT_FILE << " differs from what fontgen makes of " << FONT_SOURCE;
	// Ties the generator program to the parser used in this test: both must give the same bytes.
	EXPECT_TRUE(made == font.FontFile());
}

TEST_F(ResFont, SpaceIsEmpty)
{
	EXPECT_EQ(Glyph(' '), 0u);
}

TEST_F(ResFont, EveryPrintableGlyphHasPixelsOnlyInsideTheCell)
{
	for(int c = 0x21; c <= 0x7E; ++c)
	{
		bool inside = false;
		for(int r = 0; r < 8; ++r)
		{
			const byte row = font.Row(c, r);
			if(r >= 1 && r <= 6)
			{
				// FCh covers bits 7 to 2, the six columns of the cell; one pixel in any of rows 1
				// to 6 is enough.
				inside = inside || (row & 0xFC);
				EXPECT_EQ(row & 0x03, 0) << eFontSource::CodeName(c) << " row " << r << " outside bits 7-2";
			}
			else
				EXPECT_EQ(row, 0) << eFontSource::CodeName(c) << " row " << r << " is never drawn";
		}
		EXPECT_TRUE(inside) << eFontSource::CodeName(c) << " is empty";
	}
}

TEST_F(ResFont, PrintableGlyphsAreAllDifferent)
{
	// Starts with the space, so the empty glyph is in the set too and no other printable character
	// may be blank.
	std::set<std::uint64_t> seen;
	for(int c = 0x20; c <= 0x7E; ++c)
		EXPECT_TRUE(seen.insert(Glyph(c)).second) << eFontSource::CodeName(c) << " looks like another character";
	// Bytes that are no printable character must not pass for one either.
	for(int c : {0x01, 0x1F, 0x7F, 0x80, 0xC4, 0xFF})
	{
		// These codes are looked up but not inserted, so they may share one glyph among
		// themselves.
		EXPECT_EQ(seen.count(Glyph(c)), 0u) << eFontSource::CodeName(c);
		EXPECT_NE(Glyph(c), 0u) << eFontSource::CodeName(c) << " would be invisible";
	}
}

TEST_F(ResFont, LowercaseHasGlyphsOfItsOwn)
{
	// In ASCII a capital lies 20h below its small letter: 'a' is 61h, 'A' 41h.
	for(int c = 'a'; c <= 'z'; ++c)
		EXPECT_NE(Glyph(c), Glyph(c - 0x20)) << char(c) << " is drawn like " << char(c - 0x20);
}

TEST(ResFontGenerator, RefusesMalformedSourceWithoutWritingAndSaysWhere)
{
	eTempDir tmp;
	ASSERT_TRUE(tmp.Ok());
	const std::string source = tmp.File("bad.txt");
	ASSERT_TRUE(WriteFile(source, "[0x00-0xFF]\n......\n......\n.....\n......\n......\n......\n"));
	const std::string out = tmp.File("bad.fnt");
	const std::string err = tmp.File("stderr.txt");
	EXPECT_EQ(RunCommand(ZORVEXA_TARGET_EMULATOR + Quoted(ZORVEXA_FONTGEN) + " " + Quoted(source) + " " + Quoted(out) + " 2>" + Quoted(err)), 1);
	EXPECT_FALSE(std::filesystem::exists(out));
	const std::string message = ReadOrEmpty(err);
	EXPECT_NE(message.find(source + ":4: "), std::string::npos) << message;
	EXPECT_NE(message.find("5 pixels wide"), std::string::npos) << message;
	// A source that cannot be read may end with any status but 0, whereas a malformed one must
	// give exactly 1.
	EXPECT_NE(RunCommand(ZORVEXA_TARGET_EMULATOR + Quoted(ZORVEXA_FONTGEN) + " " + Quoted(tmp.File("absent.txt")) + " " + Quoted(out) + " 2>/dev/null"), 0);
	EXPECT_FALSE(std::filesystem::exists(out));
}

TEST(ResServiceRom, IsExactlyWhatTheAssemblerMakesOfTheSource)
{
	eTempDir tmp;
	ASSERT_TRUE(tmp.Ok());
	const std::string built = ReadOrEmpty(ROM_FILE);
	EXPECT_EQ(built.size(), 16384u) << ROM_FILE << " missing or of the wrong size: run ninja";
	const std::string made = tmp.File("service.rom");
	ASSERT_EQ(RunCommand(Quoted(ZORVEXA_PASMO) + " --bin -I res/rom -I " + Quoted(ZORVEXA_ROM_GLYPHS_DIR) + " " +
				  Quoted(ROM_SOURCE) + " " + Quoted(made)),
		0);
	EXPECT_TRUE(ReadOrEmpty(made) == built) << ROM_FILE << " differs from what pasmo makes of " << ROM_SOURCE;
}

TEST(ResServiceRom, CarriesTheFontsGlyphsCentredInEightByEightCells)
{
	std::string text;
	ASSERT_TRUE(xTest::ReadFile(FONT_SOURCE, &text));
	eFontSource font;
	ASSERT_TRUE(font.Parse(text)) << font.Error();
	std::string glyphs;
	for(int c = eFontSource::ROM_FIRST; c <= eFontSource::ROM_LAST; ++c)
	{
		// The ROM keeps glyph after glyph, eight bytes each, unlike the font file, which goes row
		// by row. The shift moves the pixels from bits 7-2 to bits 6-1, leaving one empty column
		// on either side.
		for(int r = 0; r < 8; ++r)
			glyphs += char(font.Row(c, r) >> 1);
	}
	const std::string rom = ReadOrEmpty(ROM_FILE);
	// The search wants all the glyphs as one unbroken block, wherever it lies in the ROM.
	EXPECT_NE(rom.find(glyphs), std::string::npos) << "the ROM's glyphs are not those of " << FONT_SOURCE;
}

TEST(ResServiceRom, AssemblerRefusesCodeBeyond16K)
{
	std::string source;
	ASSERT_TRUE(xTest::ReadFile(ROM_SOURCE, &source));
	// The newline in the pattern makes it match the label at the start of a line and not the word
	// inside one.
	const size_t font = source.find("\nfont:");
	ASSERT_NE(font, std::string::npos);
	// 3F00h is 16128 bytes, which leaves 256 of the 16384. The glyphs alone, eight bytes for each
	// of the codes 20h-7Fh, need 768, so the result cannot fit whatever the size of the code.
	source.insert(font, "\n\tDS 3F00h\n");
	eTempDir tmp;
	ASSERT_TRUE(tmp.Ok());
	ASSERT_TRUE(WriteFile(tmp.File("big.asm"), source));
	const std::string out = tmp.File("big.rom");
	EXPECT_NE(RunCommand(Quoted(ZORVEXA_PASMO) + " --bin -I res/rom -I " + Quoted(ZORVEXA_ROM_GLYPHS_DIR) + " " +
				  Quoted(tmp.File("big.asm")) + " " + Quoted(out) + " 2>/dev/null"),
		0);
	// The exit status is not enough: a partial ROM left behind could be taken for a finished one.
	EXPECT_FALSE(std::filesystem::exists(out));
}
