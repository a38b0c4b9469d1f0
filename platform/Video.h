#pragma once
// The picture path from the ULA's 320 × 240 colour indices to 16-bit RGB565 display pixels.
// Without the menu each pixel is one lookup in palette16; with the menu each pixel of the
// UI layer dims the emulated colour under it by a right shift (its top byte) and adds its
// own red, green and blue (palette32 keeps the channels apart for that).
//
// The program converts through eScreenConverter, which keeps what it converted last and
// converts again only the rows whose colour indices or UI pixels changed; the picture it
// leaves is the one ConvertScreen makes. Without a UI layer, a picture that did not change
// at all (the usual case) is found so by one comparison of the whole.
//
// InitVideo, UpdateScreen and DoneVideo put the converted picture on the SDL display,
// centred; they live in the SDL program.

#include <array>

#include "base/Types.h"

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
	// Rows [first, end) of the picture.
	struct eRows
	{
		int first = 0, end = 0;
		bool Empty() const { return first >= end; }
	};

	// Converts into `dst` (the same picture every time) the rows in which `src` or `ui`
	// differ from the last call; a missing layer counts as a transparent one. Everything
	// is converted on the first call and the first after Invalidate. Returns the band
	// that holds every row written. `ui_row_writes`, when given, counts the writes into
	// each row of `ui` (xUi::RowWrites): a layer row whose count has not moved since it was
	// last taken is known to be unchanged without comparing it.
	eRows Convert(const byte* src, const dword* ui, word* dst, int pitch, const dword* ui_row_writes = nullptr);
	// Forgets what `dst` holds, so that the next call converts every row.
	void Invalidate() { valid = false; }

private:
	bool RowChanged(int y, const byte* src, const dword* ui, const dword* ui_row_writes) const;
	bool UiRowKept(int y, const dword* ui_row_writes) const
	{
		return ui_row_writes && ui_row_known[y] && ui_row_writes[y] == kept_ui_row_writes[y];
	}
	void Keep(int y, const byte* src, const dword* ui, const dword* ui_row_writes);

	byte last_src[SCREEN_WIDTH * SCREEN_HEIGHT];
	dword last_ui[SCREEN_WIDTH * SCREEN_HEIGHT];
	bool ui_clear[SCREEN_HEIGHT] = {}; // the row of last_ui is known to be transparent
	// The row of last_ui was taken from a layer when its write count was kept_ui_row_writes.
	bool ui_row_known[SCREEN_HEIGHT] = {};
	dword kept_ui_row_writes[SCREEN_HEIGHT] = {};
	bool all_clear = false; // every row of ui_clear is set (the last call had no UI layer)
	bool valid = false;
};
} // namespace xPlatform
