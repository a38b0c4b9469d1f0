#include "platform/Video.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

namespace xPlatform
{
namespace
{
word Blend(dword c, dword u)
{
	const dword rgb = BlendRgb(c, u);
	return Rgb565(rgb & 0xFF, (rgb >> 8) & 0xFF, rgb >> 16);
}

// Two neighbouring pixels at a time: the RGB565 pair of every two colour indices.
constexpr std::array<dword, 256> palette16_pairs = [] {
	// The left pixel is the low nibble and the low half: indices 2 and 1 give i = 0x12, whose low
	// 16 bits are palette16[2], stored first on a little-endian machine.
	std::array<dword, 256> p{};
	for(int i = 0; i < 256; ++i)
		p[i] = palette16[i & 15] | dword(palette16[i >> 4]) << 16;
	return p;
}();

void ConvertRow(const byte* s, word* row)
{
	for(int x = 0; x < SCREEN_WIDTH; x += 4)
	{
		const dword pairs[2] = {palette16_pairs[(s[x] & 15) | (s[x + 1] & 15) << 4],
			palette16_pairs[(s[x + 2] & 15) | (s[x + 3] & 15) << 4]};
		std::memcpy(row + x, pairs, sizeof(pairs));
	}
}

void BlendRow(const byte* s, const dword* u, word* row)
{
	// palette32 is read without a mask, so each index must be below 16.
	for(int x = 0; x < SCREEN_WIDTH; ++x)
		row[x] = Blend(palette32[s[x]], u[x]);
}

// Looked at whole, without an early end, so that the compiler vectorises it.
bool Transparent(const dword* u)
{
	dword any = 0;
	for(int x = 0; x < SCREEN_WIDTH; ++x)
		any |= u[x];
	return !any;
}

// A transparent UI pixel leaves the colour as palette16 has it, so a row without any UI
// pixel takes the plain lookup.
void ConvertLine(const byte* s, const dword* u, bool transparent, word* row)
{
	if(transparent)
		ConvertRow(s, row);
	else
		BlendRow(s, u, row);
}

word* Row(word* dst, int pitch, int y)
{
	return reinterpret_cast<word*>(reinterpret_cast<byte*>(dst) + y * pitch);
}
} // namespace

void ConvertScreen(const byte* src, const dword* ui, word* dst, int pitch)
{
	for(int y = 0; y < SCREEN_HEIGHT; ++y)
	{
		const dword* u = ui ? ui + y * SCREEN_WIDTH : nullptr;
		ConvertLine(src + y * SCREEN_WIDTH, u, !u || Transparent(u), Row(dst, pitch, y));
	}
}

namespace
{
constexpr int CHUNK = 32; // pixels compared and converted together
static_assert(SCREEN_WIDTH % CHUNK == 0);
constexpr std::uint64_t EVERY_BYTE = 0x0101010101010101ull;

// The one colour index a chunk holds, or -1 when it holds more.
int ChunkColour(const byte* s)
{
	std::uint64_t w[CHUNK / 8];
	std::memcpy(w, s, sizeof(w));
	const std::uint64_t c = (w[0] & 0xFF) * EVERY_BYTE;
	return (w[0] ^ c) | (w[1] ^ c) | (w[2] ^ c) | (w[3] ^ c) ? -1 : int(w[0] & 0xFF);
}

// A run of one colour (the border, a blank paper) is one fill; anything else goes by pairs.
void ConvertChunk(const byte* s, word* row)
{
	const int colour = ChunkColour(s);
	if(colour >= 0)
	{
		std::fill_n(row, CHUNK, palette16[colour & 15]);
		return;
	}
	for(int x = 0; x < CHUNK; x += 4)
	{
		const dword pairs[2] = {palette16_pairs[(s[x] & 15) | (s[x + 1] & 15) << 4],
			palette16_pairs[(s[x + 2] & 15) | (s[x + 3] & 15) << 4]};
		std::memcpy(row + x, pairs, sizeof(pairs));
	}
}

// The layer is mostly runs of one pixel (a panel, a bar) over runs of one colour: a pixel
// like its left neighbour in both takes the neighbour's result.
void BlendChunk(const byte* s, const dword* u, word* row)
{
	byte last_s = s[0];
	dword last_u = u[0];
	word out = Blend(palette32[last_s], last_u);
	row[0] = out;
	for(int x = 1; x < CHUNK; ++x)
	{
		if(s[x] != last_s || u[x] != last_u)
		{
			last_s = s[x];
			last_u = u[x];
			out = Blend(palette32[last_s], last_u);
		}
		row[x] = out;
	}
}

// Pixels [x, end) of a row in one colour, four at a time; x and end are even (the border
// moves by two pixels).
void FillColour(word* row, int x, int end, word colour)
{
	const std::uint64_t four = colour * 0x0001000100010001ull;
	const std::uint64_t sixteen[4] = {four, four, four, four};
	for(; x + 16 <= end; x += 16)
		std::memcpy(row + x, sixteen, 32);
	if(x + 8 <= end)
	{
		std::memcpy(row + x, sixteen, 16);
		x += 8;
	}
	if(x + 4 <= end)
	{
		std::memcpy(row + x, &four, 8);
		x += 4;
	}
	if(x < end)
		std::memcpy(row + x, &four, 4);
}

// A row of the layer over one colour: a run of equal layer pixels is blended once.
void BlendColour(dword colour, const dword* u, word* row)
{
	dword last_u = u[0];
	word out = Blend(colour, last_u);
	for(int x = 0; x < SCREEN_WIDTH; ++x)
	{
		if(u[x] != last_u)
		{
			last_u = u[x];
			out = Blend(colour, last_u);
		}
		row[x] = out;
	}
}
} // namespace

bool eScreenConverter::UiRowChanged(int y, const dword* ui, const dword* ui_row_writes) const
{
	if(!ui)
		return !ui_clear[y];
	if(UiRowKept(y, ui_row_writes))
		return false;
	const size_t at = size_t(y) * SCREEN_WIDTH;
	return std::memcmp(ui + at, last_ui + at, SCREEN_WIDTH * sizeof(dword)) != 0;
}

void eScreenConverter::KeepUi(int y, const dword* ui, const dword* ui_row_writes)
{
	const size_t at = size_t(y) * SCREEN_WIDTH;
	++ui_version[y];
	if(ui)
	{
		if(!UiRowKept(y, ui_row_writes))
		{
			std::memcpy(last_ui + at, ui + at, SCREEN_WIDTH * sizeof(dword));
			ui_clear[y] = Transparent(ui + at);
		}
		ui_row_known[y] = ui_row_writes != nullptr;
		if(ui_row_writes)
			kept_ui_row_writes[y] = ui_row_writes[y];
		return;
	}
	ui_row_known[y] = false;
	if(!ui_clear[y])
	{
		std::memset(last_ui + at, 0, SCREEN_WIDTH * sizeof(dword));
		ui_clear[y] = true;
	}
}

// The chunks of row `y` whose colour indices changed, or all of them when the layer row did.
bool eScreenConverter::ConvertRowChunks(int y, const byte* src, bool all, word* row)
{
	const size_t at = size_t(y) * SCREEN_WIDTH;
	const byte* s = src + at;
	byte* kept = last_src + at;
	if(!all && !std::memcmp(s, kept, SCREEN_WIDTH))
		return false;
	for(int x = 0; x < SCREEN_WIDTH; x += CHUNK)
	{
		if(!all && !std::memcmp(s + x, kept + x, CHUNK))
			continue;
		std::memcpy(kept + x, s + x, CHUNK);
		if(ui_clear[y])
			ConvertChunk(s + x, row + x);
		else
			BlendChunk(s + x, last_ui + at + x, row + x);
	}
	return true;
}

void eScreenConverter::Written(int y, bool sides)
{
	eRows* last = band_count ? &bands[band_count - 1] : nullptr;
	if(last && last->end == y && last->sides == sides)
		last->end = y + 1;
	else
		bands[band_count++] = eRows{y, y + 1, sides};
}

bool eScreenConverter::TakeUiRow(int y, bool all, const dword* ui, const dword* ui_row_writes)
{
	const bool ui_changed = all || UiRowChanged(y, ui, ui_row_writes);
	if(ui_changed)
		KeepUi(y, ui, ui_row_writes);
	else if(ui && ui_row_writes)
	{
		ui_row_known[y] = true; // compared equal at this count
		kept_ui_row_writes[y] = ui_row_writes[y];
	}
	return ui_changed;
}

// Whether every row of the layer is known to be as the last call took it, without a look.
bool eScreenConverter::LayerKept(const dword* ui, const dword* ui_row_writes) const
{
	if(!ui)
		return all_clear;
	if(!ui_row_writes || all_clear)
		return false;
	for(int y = 0; y < SCREEN_HEIGHT; ++y)
	{
		if(!UiRowKept(y, ui_row_writes))
			return false;
	}
	return true;
}

eScreenConverter::eRows eScreenConverter::Result() const
{
	return band_count ? eRows{bands[0].first, bands[band_count - 1].end} : eRows{};
}

eScreenConverter::eRows eScreenConverter::Convert(
	const byte* src, const dword* ui, word* dst, int pitch, const dword* ui_row_writes)
{
	band_count = 0;
	ula_valid = false;
	if(valid && !ui && all_clear && !std::memcmp(src, last_src, sizeof(last_src)))
		return eRows{};
	for(int y = 0; y < SCREEN_HEIGHT; ++y)
	{
		const bool ui_changed = TakeUiRow(y, !valid, ui, ui_row_writes);
		if(ConvertRowChunks(y, src, ui_changed, Row(dst, pitch, y)))
			Written(y);
	}
	valid = true;
	all_clear = !ui;
	return Result();
}

// Pixels [from, to) of row y (whole chunks) from the picture's colour indices.
void eScreenConverter::ConvertPixels(int y, const byte* s, int from, int to, word* row) const
{
	const dword* u = last_ui + size_t(y) * SCREEN_WIDTH;
	for(int x = from; x < to; x += CHUNK)
	{
		if(ui_clear[y])
			ConvertChunk(s + x, row + x);
		else
			BlendChunk(s + x, u + x, row + x);
	}
}

const word* eScreenConverter::Blended(int y, byte c)
{
	eBlendedRow& b = blended[(y * 17 + c) % BLENDED_ROWS];
	if(b.y != y || b.colour != c || b.version != ui_version[y])
	{
		b.y = y;
		b.colour = c;
		b.version = ui_version[y];
		BlendColour(palette32[c & 15], last_ui + size_t(y) * SCREEN_WIDTH, b.pixels);
	}
	return b.pixels;
}

eScreenConverter::eRows eScreenConverter::Convert(
	const eUla& ula, const dword* ui, word* dst, int pitch, const dword* ui_row_writes)
{
	band_count = 0;
	if(ula_valid && ula.PictureSerial() == shown_picture && LayerKept(ui, ui_row_writes))
		return eRows{};
	const bool all = !ula_valid;
	const byte* src = ula.Screen();
	for(int y = 0; y < SCREEN_HEIGHT; ++y)
	{
		const bool ui_changed = TakeUiRow(y, all, ui, ui_row_writes);
		const bool paper_line = eUla::IsPaperLine(y);
		const bool border = ui_changed || shown_border[y] != ula.BorderSerial(y);
		const bool paper = paper_line && (ui_changed || shown_paper[y] != ula.PaperSerial(y));
		if(!border && !paper)
			continue;
		shown_border[y] = ula.BorderSerial(y);
		shown_paper[y] = ula.PaperSerial(y);
		const byte* s = src + size_t(y) * SCREEN_WIDTH;
		word* row = Row(dst, pitch, y);
		if(paper)
			ConvertPixels(y, s, SIDE_WIDTH, SCREEN_WIDTH - SIDE_WIDTH, row);
		if(border)
			ConvertBorder(y, ula.BorderLine(y), s, row);
		Written(y, !paper && paper_line);
	}
	valid = false; // last_src no longer tells what dst holds
	ula_valid = true;
	shown_picture = ula.PictureSerial();
	all_clear = !ui;
	return Result();
}

// The border of row y: by runs where the ULA knows them, else from its colour indices.
void eScreenConverter::ConvertBorder(int y, const eUla::eBorderLine* line, const byte* s, word* row)
{
	const bool paper_line = eUla::IsPaperLine(y);
	if(!line)
	{
		ConvertPixels(y, s, 0, paper_line ? SIDE_WIDTH : SCREEN_WIDTH, row);
		if(paper_line)
			ConvertPixels(y, s, SCREEN_WIDTH - SIDE_WIDTH, SCREEN_WIDTH, row);
	}
	else if(ui_clear[y] && line->count == 1 && paper_line)
	{
		// The usual paper line: both sides in one colour.
		const word c = palette16[line->colour[0] & 15];
		FillColour(row, 0, SIDE_WIDTH, c);
		FillColour(row, SCREEN_WIDTH - SIDE_WIDTH, SCREEN_WIDTH, c);
	}
	else if(ui_clear[y])
		line->Stretches(paper_line, [row](int x, int end, byte c) { FillColour(row, x, end, palette16[c & 15]); });
	else
	{
		line->Stretches(paper_line, [this, y, row](int x, int end, byte c) {
			const word* b = Blended(y, c);
			std::copy(b + x, b + end, row + x);
		});
	}
}
} // namespace xPlatform
