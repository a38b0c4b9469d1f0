// The beam renderer: the picture against a pixel-by-pixel model of the Pentagon frame, border
// and screen page changes at exact beam positions, writes racing the beam, port FF, flash,
// colour indices, reset and the port decoding of FE / 7FFD / 7FFC in both modes.

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <functional>
#include <random>
#include <string>

#include "board/Devices.h"
#include "board/Memory.h"
#include "board/Ula.h"

namespace
{
// The frame as the hardware defines it, written out independently of the renderer.
constexpr int FIRST_VISIBLE_TACT = 12597; // visible line 0, pixel 0
constexpr int FIRST_PAPER_TACT = 17989;   // paper line 0, column 0
constexpr int LINE = 224;
constexpr int W = 320;
constexpr int H = 240;
constexpr int ATTRS = 0x1800;

int PixelTact(int x, int v)
{
	return FIRST_VISIBLE_TACT + v * LINE + x / 2;
}
bool IsPaper(int x, int v)
{
	return v >= 24 && v < 216 && x >= 32 && x < 288;
}
// Start T-state of character column col of paper line y.
int CellTact(int y, int col)
{
	return FIRST_PAPER_TACT + y * LINE + col * 4;
}
// Screen page offset of the pixel byte at paper line y, column col: 010 y7y6 y2y1y0 y5y4y3 c4-c0.
int PixelOffset(int y, int col)
{
	return ((y & 0xC0) << 5) | ((y & 0x07) << 8) | ((y & 0x38) << 2) | col;
}
int AttrOffset(int y, int col)
{
	return ATTRS + (y >> 3) * 32 + col;
}
byte ColourIndex(int colour, bool bright)
{
	return byte(colour == 0 ? 0 : colour + (bright ? 8 : 0));
}
// The colour index of paper pixel px (0-255) of line y (0-191).
byte PaperPixel(const byte* page, int px, int y, bool flash_swapped)
{
	const byte attr = page[AttrOffset(y, px >> 3)];
	bool set = page[PixelOffset(y, px >> 3)] & (0x80 >> (px & 7));
	if(flash_swapped && (attr & 0x80))
		set = !set;
	return ColourIndex(set ? attr & 7 : (attr >> 3) & 7, attr & 0x40);
}

// The ULA on its own device table, as the machine wires it.
struct eUlaRig
{
	explicit eUlaRig(bool mode48 = false)
	{
		ula = new eUla(&memory);
		devices._Add(DEVICE_ULA, ula);
		ula->Mode48k(mode48);
		devices.Init();
		page5 = memory.PagePtr(RAM_5);
		page7 = memory.PagePtr(RAM_7);
		std::memset(page5, 0, eMemory::PAGE_SIZE);
		std::memset(page7, 0, eMemory::PAGE_SIZE);
	}
	byte Pixel(int x, int v) const { return ula->Screen()[v * W + x]; }
	// A memory write as the processor makes it: the picture first, then the byte.
	void Write(byte* page, int offset, byte value, int tact)
	{
		if(ula->BeamTact() < tact)
			ula->UpdateRay(tact);
		page[offset] = value;
	}
	void Fill(byte* page, unsigned seed)
	{
		std::mt19937 random(seed);
		for(int i = 0; i < 6912; ++i)
			page[i] = byte(random());
	}

	eMemory memory;
	eDevices devices;
	eUla* ula;
	byte* page5;
	byte* page7;
};

// Compares the whole picture with the model: paper from `page`, border from `border_at`.
::testing::AssertionResult PictureIs(const eUlaRig& rig, const byte* page, bool flash_swapped,
	const std::function<byte(int tact)>& border_at)
{
	int wrong = 0;
	std::string first;
	for(int v = 0; v < H; ++v)
	{
		for(int x = 0; x < W; ++x)
		{
			const byte want =
				IsPaper(x, v) ? PaperPixel(page, x - 32, v - 24, flash_swapped) : border_at(PixelTact(x, v));
			const byte got = rig.Pixel(x, v);
			if(got != want && !wrong++)
				first = "pixel " + std::to_string(x) + "," + std::to_string(v) + " is " + std::to_string(got) +
					", expected " + std::to_string(want);
		}
	}
	if(!wrong)
		return ::testing::AssertionSuccess();
	return ::testing::AssertionFailure() << wrong << " pixels differ; first " << first;
}
std::function<byte(int)> Border(byte colour)
{
	return [colour](int) { return colour; };
}
} // namespace

TEST(Ula, WithoutWritesFrameUpdateDrawsTheWholePictureFromMemoryAtFrameEnd)
{
	eUlaRig rig;
	rig.devices.Out(0x00FE, 0x05, 0);
	rig.Fill(rig.page5, 1);
	rig.ula->FrameUpdate();
	EXPECT_TRUE(PictureIs(rig, rig.page5, false, Border(5)));
	EXPECT_EQ(rig.ula->BeamTact(), 0);

	// Memory changed during the frame without a write through the processor: all of it shows.
	rig.Fill(rig.page5, 2);
	rig.ula->FrameUpdate();
	EXPECT_TRUE(PictureIs(rig, rig.page5, false, Border(5)));
}

// Drawing in any steps gives the same picture as drawing at once.
class UlaSteps : public ::testing::TestWithParam<int>
{
};
TEST_P(UlaSteps, DrawingInStepsGivesTheSamePicture)
{
	eUlaRig rig;
	rig.devices.Out(0x00FE, 0x06, 0);
	rig.Fill(rig.page5, 3);
	for(int t = 0; t < 71680; t += GetParam())
	{
		if(rig.ula->BeamTact() < t)
			rig.ula->UpdateRay(t);
		ASSERT_GE(rig.ula->BeamTact(), t);
	}
	rig.ula->FrameUpdate();
	EXPECT_TRUE(PictureIs(rig, rig.page5, false, Border(6)));
}
INSTANTIATE_TEST_SUITE_P(Steps, UlaSteps, ::testing::Values(1, 2, 3, 5, 7, 13, 224, 1001));

struct eBorderCase
{
	const char* where;
	int tact;
};
class UlaBorderChange : public ::testing::TestWithParam<eBorderCase>
{
};
TEST_P(UlaBorderChange, NewColourStartsAtExactlyThatBeamPosition)
{
	const int at = GetParam().tact;
	eUlaRig rig;
	rig.Fill(rig.page5, 4);
	rig.devices.Out(0x00FE, 0x01, 0);
	rig.ula->FrameUpdate();
	// Bits 3 and 4 are the beeper's: only bits 0-2 are the colour.
	rig.devices.Out(0x00FE, 0x1B, at);
	rig.ula->FrameUpdate();
	EXPECT_TRUE(PictureIs(rig, rig.page5, false, [at](int t) { return byte(t < at ? 1 : 3); }));
	EXPECT_EQ(rig.ula->Border(), 3);
	rig.ula->FrameUpdate();
	EXPECT_TRUE(PictureIs(rig, rig.page5, false, Border(3)));
}
INSTANTIATE_TEST_SUITE_P(Positions, UlaBorderChange,
	::testing::Values(eBorderCase{"before the first visible line", 100},
		eBorderCase{"first pixel of the picture", FIRST_VISIBLE_TACT},
		eBorderCase{"middle of a top border line", FIRST_VISIBLE_TACT + 5 * LINE + 37},
		eBorderCase{"last T-state of a top border line", FIRST_VISIBLE_TACT + 10 * LINE + 159},
		eBorderCase{"beyond the visible part of a line", FIRST_VISIBLE_TACT + 10 * LINE + 170},
		eBorderCase{"left border of a paper line", FIRST_VISIBLE_TACT + 30 * LINE + 5},
		eBorderCase{"behind the paper", FIRST_VISIBLE_TACT + 30 * LINE + 50},
		eBorderCase{"right border of a paper line", FIRST_VISIBLE_TACT + 30 * LINE + 151},
		eBorderCase{"bottom border", FIRST_VISIBLE_TACT + 230 * LINE + 80},
		eBorderCase{"after the last visible line", 70000}),
	[](const ::testing::TestParamInfo<eBorderCase>& info) { return "at_" + std::to_string(info.param.tact); });

TEST(Ula, BorderColourChangesEveryLine)
{
	eUlaRig rig;
	for(int v = 0; v < H; ++v)
		rig.devices.Out(0x00FE, byte(v & 7), FIRST_VISIBLE_TACT + v * LINE + 20);
	rig.ula->FrameUpdate();
	EXPECT_TRUE(PictureIs(rig, rig.page5, false, [](int t) {
		const int v = (t - FIRST_VISIBLE_TACT) / LINE;
		const int x = (t - FIRST_VISIBLE_TACT) % LINE;
		if(x >= 20)
			return byte(v & 7);
		return byte(v == 0 ? 0 : (v - 1) & 7);
	}));
}

// A border change is noted, not drawn: the beam stays where it is (unless it draws the border
// itself, as the reference does), and only a change of colour is noted at all.
TEST(Ula, BorderChangesLeaveTheBeamWhereItIs)
{
	eUlaRig rig;
	rig.devices.Out(0x00FE, 0x02, 0);
	rig.ula->FrameUpdate();
	const std::uint64_t serial = rig.ula->PictureSerial();
	rig.devices.Out(0x00FE, 0x02, 30000);
	rig.devices.Out(0x00FE, 0x1A, 40000); // the same colour with the beeper bits
	rig.ula->FrameUpdate();
	EXPECT_EQ(rig.ula->PictureSerial(), serial);
	const int border_tact = FIRST_VISIBLE_TACT + 200 * LINE + 150; // right border of a paper line
	rig.devices.Out(0x00FE, 0x03, border_tact);
	EXPECT_EQ(rig.ula->BeamTact(), 0);
	rig.ula->FrameUpdate();
	EXPECT_NE(rig.ula->PictureSerial(), serial);
	EXPECT_TRUE(PictureIs(rig, rig.page5, false, [border_tact](int t) { return byte(t < border_tact ? 2 : 3); }));

	rig.ula->FullRedraw(true);
	rig.devices.Out(0x00FE, 0x03, 30000);
	EXPECT_EQ(rig.ula->BeamTact(), 0);
	rig.devices.Out(0x00FE, 0x04, border_tact);
	EXPECT_EQ(rig.ula->BeamTact(), border_tact);
}

struct eRaceCase
{
	int offset; // of the write, from the start of the character's 4 T-states
	bool attribute;
	bool shows_this_frame;
};
class UlaWriteRace : public ::testing::TestWithParam<eRaceCase>
{
};
TEST_P(UlaWriteRace, WriteShowsThisFrameOnlyBeforeTheBeamReachesTheCharacter)
{
	const eRaceCase& c = GetParam();
	constexpr int y = 70, col = 9; // middle third, pixel line 6 of character row 8
	eUlaRig rig;
	rig.Fill(rig.page5, 5);
	rig.page5[PixelOffset(y, col)] = 0x0F;
	rig.page5[AttrOffset(y, col)] = 0x0A; // ink 2, paper 1
	byte before[6912];
	std::memcpy(before, rig.page5, sizeof(before));
	const int offset = c.attribute ? AttrOffset(y, col) : PixelOffset(y, col);
	const byte value = c.attribute ? 0x74 : 0x3C; // paper 6 ink 4 bright / a different pattern
	const int at = CellTact(y, col) + c.offset;
	rig.Write(rig.page5, offset, value, at);
	rig.ula->FrameUpdate();
	const byte* shown_here = c.shows_this_frame ? rig.page5 : before;
	EXPECT_EQ(rig.Pixel(32 + col * 8 + 2, 24 + y), PaperPixel(shown_here, col * 8 + 2, y, false));

	// Each cell shows the memory of the moment the beam reached it.
	byte after[6912];
	std::memcpy(after, rig.page5, sizeof(after));
	for(int line = 0; line < 192; ++line)
	{
		for(int px = 0; px < 256; ++px)
		{
			const byte* shown = at <= CellTact(line, px / 8) ? after : before;
			ASSERT_EQ(rig.Pixel(32 + px, 24 + line), PaperPixel(shown, px, line, false)) << px << "," << line;
		}
	}
	rig.ula->FrameUpdate();
	EXPECT_TRUE(PictureIs(rig, rig.page5, false, Border(0)));
}
INSTANTIATE_TEST_SUITE_P(Offsets, UlaWriteRace,
	::testing::Values(eRaceCase{-5, false, true}, eRaceCase{-1, false, true}, eRaceCase{0, false, true},
		eRaceCase{1, false, false}, eRaceCase{3, false, false}, eRaceCase{4, false, false},
		eRaceCase{0, true, true}, eRaceCase{1, true, false}, eRaceCase{2000, true, false}));

// Port FF against the frame: the attribute of the character under the beam, else 0xFF.
byte ExpectedPortFF(const byte* page, int tact)
{
	const int rel = tact - FIRST_PAPER_TACT;
	if(rel < 0)
		return 0xFF;
	const int y = rel / LINE, x = rel % LINE;
	if(y >= 192 || x >= 128)
		return 0xFF;
	return page[AttrOffset(y, x / 4)];
}
void FillAttributes(byte* page)
{
	for(int i = 0; i < 768; ++i)
		page[ATTRS + i] = byte(i % 251); // never 0xFF, rows and columns told apart
}

struct ePortFFCase
{
	const char* where;
	int tact;
	int attribute; // index into the 768 attributes, or -1 for 0xFF
};
class UlaPortFF : public ::testing::TestWithParam<ePortFFCase>
{
};
TEST_P(UlaPortFF, ReadsTheAttributeUnderTheBeam)
{
	const ePortFFCase& c = GetParam();
	eUlaRig rig;
	FillAttributes(rig.page5);
	const int want = c.attribute < 0 ? 0xFF : rig.page5[ATTRS + c.attribute];
	EXPECT_EQ(rig.devices.In(0x00FF, c.tact), want) << c.where;
	EXPECT_EQ(rig.devices.In(0x40FF, c.tact), want) << "only the low byte is decoded";
}
INSTANTIATE_TEST_SUITE_P(Positions, UlaPortFF,
	::testing::Values(ePortFFCase{"top border line", FIRST_VISIBLE_TACT + 3 * LINE + 50, -1},
		ePortFFCase{"left border of paper line 0", FIRST_PAPER_TACT - 1, -1},
		ePortFFCase{"first paper T-state", FIRST_PAPER_TACT, 0},
		ePortFFCase{"inside column 7", FIRST_PAPER_TACT + 7 * 4 + 2, 7},
		ePortFFCase{"last character of a line", FIRST_PAPER_TACT + 125, 31},
		ePortFFCase{"last paper T-state of a line", FIRST_PAPER_TACT + 127, 31},
		ePortFFCase{"right border", FIRST_PAPER_TACT + 128, -1},
		ePortFFCase{"beyond the visible line", FIRST_PAPER_TACT + 200, -1},
		ePortFFCase{"paper line 100, column 16", FIRST_PAPER_TACT + 100 * LINE + 64, 12 * 32 + 16},
		ePortFFCase{"last character of the paper", FIRST_PAPER_TACT + 191 * LINE + 126, 767},
		ePortFFCase{"after the last paper line", FIRST_PAPER_TACT + 192 * LINE + 10, -1},
		ePortFFCase{"end of the frame", 71679, -1}),
	[](const ::testing::TestParamInfo<ePortFFCase>& info) { return "at_" + std::to_string(info.param.tact); });

TEST(Ula, PortFFThroughAWholeFrameAndThePictureStaysRight)
{
	eUlaRig rig;
	rig.Fill(rig.page5, 6);
	FillAttributes(rig.page5);
	for(int t = 0; t < 71680; ++t)
		ASSERT_EQ(rig.devices.In(0x00FF, t), ExpectedPortFF(rig.page5, t)) << "T-state " << t;
	rig.ula->FrameUpdate();
	EXPECT_TRUE(PictureIs(rig, rig.page5, false, Border(0)));
}

TEST(Ula, PortFFReadsTheShadowScreenWhenItIsShown)
{
	eUlaRig rig;
	FillAttributes(rig.page7);
	rig.devices.Out(0x7FFD, 0x08, 0);
	EXPECT_EQ(rig.devices.In(0x00FF, FIRST_PAPER_TACT + 8), rig.page7[ATTRS + 2]);
}

TEST(Ula, FlashSwapsInkAndPaperEvery15Frames)
{
	eUlaRig rig;
	rig.page5[PixelOffset(0, 0)] = 0xF0;
	rig.page5[AttrOffset(0, 0)] = 0xC7; // flash, bright, paper black, ink white
	rig.page5[PixelOffset(0, 1)] = 0xF0;
	rig.page5[AttrOffset(0, 1)] = 0x47; // the same without flash
	for(int frame = 0; frame < 47; ++frame)
	{
		rig.ula->FrameUpdate();
		const bool swapped = (frame / 15) % 2;
		EXPECT_EQ(rig.Pixel(32, 24), swapped ? 0 : 15) << "frame " << frame;
		EXPECT_EQ(rig.Pixel(39, 24), swapped ? 15 : 0) << "frame " << frame;
		EXPECT_EQ(rig.Pixel(40, 24), 15) << "frame " << frame;
		EXPECT_EQ(rig.Pixel(47, 24), 0) << "frame " << frame;
	}
	rig.Fill(rig.page5, 7);
	rig.ula->FrameUpdate(); // frame 47: the second phase
	EXPECT_TRUE(PictureIs(rig, rig.page5, true, Border(0)));
}

struct eColourCase
{
	byte attr;
	byte ink, paper;        // indices of a set and a clear pixel bit
	byte flash_ink, flash_paper; // in the other flash phase
};
class UlaColours : public ::testing::TestWithParam<eColourCase>
{
};
TEST_P(UlaColours, AttributeGivesColourIndices)
{
	const eColourCase& c = GetParam();
	eUlaRig rig;
	rig.page5[PixelOffset(0, 0)] = 0x80; // one ink pixel, then paper
	rig.page5[AttrOffset(0, 0)] = c.attr;
	rig.ula->FrameUpdate();
	EXPECT_EQ(rig.Pixel(32, 24), c.ink);
	EXPECT_EQ(rig.Pixel(33, 24), c.paper);
	for(int frame = 1; frame < 16; ++frame)
		rig.ula->FrameUpdate();
	EXPECT_EQ(rig.Pixel(32, 24), c.flash_ink);
	EXPECT_EQ(rig.Pixel(33, 24), c.flash_paper);
}
INSTANTIATE_TEST_SUITE_P(Attributes, UlaColours,
	::testing::Values(eColourCase{0x40, 0, 0, 0, 0}, // bright black is 0, never 8
		eColourCase{0x00, 0, 0, 0, 0}, eColourCase{0x07, 7, 0, 7, 0}, eColourCase{0x38, 0, 7, 0, 7},
		eColourCase{0x78, 0, 15, 0, 15}, eColourCase{0x4A, 10, 9, 10, 9}, eColourCase{0x8A, 2, 1, 1, 2},
		eColourCase{0xC7, 15, 0, 0, 15}, eColourCase{0xFF, 15, 15, 15, 15}, eColourCase{0x3F, 7, 7, 7, 7}),
	[](const ::testing::TestParamInfo<eColourCase>& info) { return "attr_" + std::to_string(info.param.attr); });

TEST(Ula, ScreenPageSwitchesAtTheBeamPosition)
{
	eUlaRig rig;
	rig.Fill(rig.page5, 8);
	rig.Fill(rig.page7, 9);
	const int at = CellTact(50, 10);
	rig.devices.Out(0x7FFD, 0x08, at);
	EXPECT_EQ(rig.ula->ScreenPage(), RAM_7);
	rig.ula->FrameUpdate();
	for(int y = 0; y < 192; ++y)
	{
		for(int px = 0; px < 256; ++px)
		{
			const byte* shown = CellTact(y, px / 8) >= at ? rig.page7 : rig.page5;
			ASSERT_EQ(rig.Pixel(32 + px, 24 + y), PaperPixel(shown, px, y, false)) << px << "," << y;
		}
	}
	rig.ula->FrameUpdate();
	EXPECT_TRUE(PictureIs(rig, rig.page7, false, Border(0)));
}

TEST(Ula, ResetWithTheShadowScreenShowsTheNormalOneFromTheNextPixel)
{
	eUlaRig rig;
	rig.Fill(rig.page5, 10);
	rig.Fill(rig.page7, 11);
	rig.devices.Out(0x7FFC, 0x0C, 0); // border 4, shadow screen
	const int at = CellTact(100, 0);
	rig.ula->UpdateRay(at);
	rig.devices.Reset();
	EXPECT_EQ(rig.ula->ScreenPage(), RAM_5);
	EXPECT_EQ(rig.ula->Border(), 4);
	rig.ula->FrameUpdate();
	for(int y = 0; y < 192; ++y)
		ASSERT_EQ(rig.Pixel(40, 24 + y), PaperPixel(y < 100 ? rig.page7 : rig.page5, 8, y, false)) << y;
	rig.ula->FrameUpdate();
	EXPECT_TRUE(PictureIs(rig, rig.page5, false, Border(4)));

	// A reset with the normal screen shown changes nothing.
	rig.devices.Reset();
	EXPECT_EQ(rig.ula->ScreenPage(), RAM_5);
}

struct eDecodeCase
{
	bool mode48;
	word port;
	byte value;
	byte border;
	int page;
};
class UlaPortWrites : public ::testing::TestWithParam<eDecodeCase>
{
};
TEST_P(UlaPortWrites, PortDecidesBorderAndScreenPage)
{
	const eDecodeCase& c = GetParam();
	eUlaRig rig(c.mode48);
	rig.devices.Out(c.port, c.value, 1000);
	EXPECT_EQ(rig.ula->Border(), c.border);
	EXPECT_EQ(rig.ula->ScreenPage(), c.page);
}
INSTANTIATE_TEST_SUITE_P(Ports, UlaPortWrites,
	::testing::Values(eDecodeCase{false, 0x00FE, 0x0A, 2, RAM_5}, // FE never selects the screen page
		eDecodeCase{false, 0xFFFE, 0x0D, 5, RAM_5}, eDecodeCase{false, 0x7FFD, 0x0A, 0, RAM_7},
		eDecodeCase{false, 0x7FFD, 0x07, 0, RAM_5}, eDecodeCase{false, 0x0001, 0x08, 0, RAM_7},
		eDecodeCase{false, 0x7FFC, 0x0A, 2, RAM_7}, // border and page in one write
		eDecodeCase{false, 0x00FC, 0x0B, 3, RAM_7}, eDecodeCase{false, 0xFFFD, 0x08, 0, RAM_5},
		eDecodeCase{false, 0x7FFF, 0x0A, 0, RAM_5}, eDecodeCase{true, 0x7FFD, 0x08, 0, RAM_5},
		eDecodeCase{true, 0x00FE, 0x0E, 6, RAM_5},
		eDecodeCase{true, 0x7FFC, 0x0A, 2, RAM_7})); // still the page: the port is claimed as FE

TEST(Ula, Mode48kSwitchedOffDecodesPort7FFDAgain)
{
	eUlaRig rig(true);
	rig.devices.Out(0x7FFD, 0x08, 0);
	EXPECT_EQ(rig.ula->ScreenPage(), RAM_5);
	rig.ula->Mode48k(false);
	rig.devices.Init();
	rig.devices.Out(0x7FFD, 0x08, 0);
	EXPECT_EQ(rig.ula->ScreenPage(), RAM_7);
	rig.devices.Out(0x7FFD, 0x00, 0);
	EXPECT_EQ(rig.ula->ScreenPage(), RAM_5);
}
