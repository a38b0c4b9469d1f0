#pragma once
// The picture path from the ULA's 320 × 240 colour indices to 16-bit RGB565 display pixels.
// Without the menu each pixel is one lookup in palette16; with the menu each pixel of the
// UI layer dims the emulated colour under it by a right shift (its top byte) and adds its
// own red, green and blue (palette32 keeps the channels apart for that).
//
// The program converts through eScreenConverter, which keeps what it converted last and
// converts again only what changed: in each row, the 32-pixel chunks whose colour indices
// changed, or the whole row when its UI pixels did. A chunk of one colour (the border, a
// stripe of it, blank paper) is one fill, and the layer is blended only over the rows it
// covers, a run of equal pixels blended once; the picture it leaves is the one
// ConvertScreen makes. Without a UI layer, a picture that did not change at all (the usual
// case) is found so by one comparison of the whole.
//
// Given the ULA itself, it compares no pixels: the ULA's serials of each line's border and
// paper tell what changed, its runs give the border (a tape's stripes are a few fills a
// line), and a line whose paper stayed is converted and reported as its two sides only.
//
// InitVideo, UpdateScreen and DoneVideo put the converted picture on the SDL display,
// centred; they live in the SDL program.

#include <array>
#include <cstdint>

#include "base/Types.h"
#include "board/Ula.h"

namespace xPlatform
{
constexpr int SCREEN_WIDTH = 320;
constexpr int SCREEN_HEIGHT = 240;

// Colour index i: level 255 with bit 3 (bright), else 200; bit 0 blue, bit 1 red, bit 2 green.
constexpr dword PaletteChannel(int i, int bit)
{
	return (i & bit) ? ((i & 8) ? 255 : 200) : 0;
}
constexpr word Rgb565(dword r, dword g, dword b)
{
	return word(((r & 0xF8) << 8) | ((g & 0xFC) << 3) | (b >> 3));
}
constexpr std::array<word, 16> palette16 = [] {
	std::array<word, 16> p{};
	for(int i = 0; i < 16; ++i)
		p[i] = Rgb565(PaletteChannel(i, 2), PaletteChannel(i, 4), PaletteChannel(i, 1));
	return p;
}();
constexpr std::array<dword, 16> palette32 = [] {
	std::array<dword, 16> p{};
	for(int i = 0; i < 16; ++i)
		p[i] = PaletteChannel(i, 2) | (PaletteChannel(i, 4) << 8) | (PaletteChannel(i, 1) << 16);
	return p;
}();

// A picture colour of palette32 under a pixel of the UI layer, as the display shows it: the
// colour's channels shifted right by the pixel's top byte, plus the pixel's own (red in
// bits 0-7, as in palette32).
constexpr dword BlendRgb(dword c, dword u)
{
	const int s = (u >> 24) & 31;
	const auto channel = [&](int at) { return ((((c >> at) & 0xFF) >> s) + ((u >> at) & 0xFF)) & 0xFF; };
	return channel(0) | channel(8) << 8 | channel(16) << 16;
}

// Converts one picture into rows of `pitch` bytes; `ui` may be null (no menu).
void ConvertScreen(const byte* src, const dword* ui, word* dst, int pitch);

class eScreenConverter
{
public:
	// Rows [first, end) of the picture; `sides`: only their border left and right of the
	// paper (x below SIDE_WIDTH and from SCREEN_WIDTH - SIDE_WIDTH on).
	struct eRows
	{
		int first = 0, end = 0;
		bool sides = false;
		bool Empty() const { return first >= end; }
	};
	static constexpr int SIDE_WIDTH = 2 * eUla::SIDE_TACTS;

	// Converts into `dst` (the same picture every time) the rows in which `src` or `ui`
	// differ from the last call; a missing layer counts as a transparent one. Everything
	// is converted on the first call and the first after Invalidate. Returns the band
	// that holds every row written. `ui_row_writes`, when given, counts the writes into
	// each row of `ui` (xUi::RowWrites): a layer row whose count has not moved since it was
	// last taken is known to be unchanged without comparing it.
	eRows Convert(const byte* src, const dword* ui, word* dst, int pitch, const dword* ui_row_writes = nullptr);
	// The same for the ULA's picture, following what it tells of each line instead of
	// comparing pixels: a line whose border and paper serials (and layer row) are the ones
	// converted last is skipped, a border known as runs is filled run by run (under the
	// layer, from the row blended over that colour once, kept while the layer row stays),
	// and a paper line whose paper did not change gets only its sides.
	eRows Convert(const eUla& ula, const dword* ui, word* dst, int pitch, const dword* ui_row_writes = nullptr);
	// Forgets what `dst` holds, so that the next call converts every row.
	void Invalidate() { valid = ula_valid = false; }

	// The bands of rows the last call wrote, top down, disjoint; bands that touch differ in
	// `sides` (those of the picture's bytes never do).
	const eRows* Bands() const { return bands; }
	int BandCount() const { return band_count; }

private:
	bool UiRowChanged(int y, const dword* ui, const dword* ui_row_writes) const;
	bool UiRowKept(int y, const dword* ui_row_writes) const
	{
		return ui_row_writes && ui_row_known[y] && ui_row_writes[y] == kept_ui_row_writes[y];
	}
	void KeepUi(int y, const dword* ui, const dword* ui_row_writes);
	bool ConvertRowChunks(int y, const byte* src, bool all, word* row);
	void Written(int y, bool sides = false);
	// Every row's layer bookkeeping for this call; whether row y's layer changed.
	bool TakeUiRow(int y, bool all, const dword* ui, const dword* ui_row_writes);
	eRows Result() const;
	bool LayerKept(const dword* ui, const dword* ui_row_writes) const;
	void ConvertPixels(int y, const byte* s, int from, int to, word* row) const;
	// Row y of the layer blended over colour index c (cached while the layer row stays).
	const word* Blended(int y, byte c);
	void ConvertBorder(int y, const eUla::eBorderLine* line, const byte* s, word* row);

	byte last_src[SCREEN_WIDTH * SCREEN_HEIGHT];
	dword last_ui[SCREEN_WIDTH * SCREEN_HEIGHT];
	bool ui_clear[SCREEN_HEIGHT] = {}; // the row of last_ui is known to be transparent
	// The row of last_ui was taken from a layer when its write count was kept_ui_row_writes.
	bool ui_row_known[SCREEN_HEIGHT] = {};
	dword kept_ui_row_writes[SCREEN_HEIGHT] = {};
	bool all_clear = false; // every row of ui_clear is set (the last call had no UI layer)
	bool valid = false; // dst holds what last_src says
	dword ui_version[SCREEN_HEIGHT] = {}; // counts the changes of each row of last_ui
	// The ULA path: the serials of what dst shows, when `ula_valid`.
	bool ula_valid = false;
	std::uint64_t shown_border[SCREEN_HEIGHT] = {};
	std::uint64_t shown_paper[SCREEN_HEIGHT] = {};
	std::uint64_t shown_picture = 0;
	struct eBlendedRow
	{
		int y = -1;
		int colour = -1;
		dword version = 0;
		word pixels[SCREEN_WIDTH];
	};
	static constexpr int BLENDED_ROWS = 128;
	eBlendedRow blended[BLENDED_ROWS];
	eRows bands[SCREEN_HEIGHT];
	int band_count = 0;
};
} // namespace xPlatform
