/*
 * Turns a picture of colour indices, with an optional UI layer over it, into RGB565 rows. A row
 * without UI pixels goes through a pair lookup; any other is blended pixel by pixel. One path
 * converts everything and keeps no state; the other tests each row for change, copies its inputs,
 * then converts it.
 */
#include "platform/Video.h"

#include <algorithm>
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

bool eScreenConverter::RowChanged(int y, const byte* src, const dword* ui, const dword* ui_row_writes) const
{
	const size_t at = size_t(y) * SCREEN_WIDTH;
	if(std::memcmp(src + at, last_src + at, SCREEN_WIDTH) != 0)
		return true;
	// A row that last showed UI pixels is converted once more to take them away.
	if(!ui)
		return !ui_clear[y];
	if(UiRowKept(y, ui_row_writes))
		return false;
	return std::memcmp(ui + at, last_ui + at, SCREEN_WIDTH * sizeof(dword)) != 0;
}

void eScreenConverter::Keep(int y, const byte* src, const dword* ui, const dword* ui_row_writes)
{
	const size_t at = size_t(y) * SCREEN_WIDTH;
	std::memcpy(last_src + at, src + at, SCREEN_WIDTH);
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
	// last_ui no longer mirrors a layer, so an equal write count must not pass for an unchanged
	// row when one returns.
	ui_row_known[y] = false;
	if(!ui_clear[y])
	{
		std::memset(last_ui + at, 0, SCREEN_WIDTH * sizeof(dword));
		ui_clear[y] = true;
	}
}

eScreenConverter::eRows eScreenConverter::Convert(
	const byte* src, const dword* ui, word* dst, int pitch, const dword* ui_row_writes)
{
	if(valid && !ui && all_clear && !std::memcmp(src, last_src, sizeof(last_src)))
		return eRows{};
	// Starts inverted for the min below: changed rows 10 and 50 give [10, 51).
	eRows rows{SCREEN_HEIGHT, 0};
	for(int y = 0; y < SCREEN_HEIGHT; ++y)
	{
		if(valid && !RowChanged(y, src, ui, ui_row_writes))
			continue;
		Keep(y, src, ui, ui_row_writes);
		const size_t at = size_t(y) * SCREEN_WIDTH;
		// Keep must run first: it leaves last_ui current, zeroed without a layer, so a null ui
		// needs no case here.
		ConvertLine(src + at, last_ui + at, ui_clear[y], Row(dst, pitch, y));
		rows.first = std::min(rows.first, y);
		rows.end = y + 1;
	}
	valid = true;
	all_clear = !ui;
	return rows.Empty() ? eRows{} : rows;
}
} // namespace xPlatform
