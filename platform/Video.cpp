#include "platform/Video.h"

namespace xPlatform
{
namespace
{
word Blend(dword c, dword u)
{
	const dword rgb = BlendRgb(c, u);
	return Rgb565(rgb & 0xFF, (rgb >> 8) & 0xFF, rgb >> 16);
}

void ConvertRow(const byte* s, word* row)
{
	for(int x = 0; x < SCREEN_WIDTH; x += 4)
	{
		row[x] = palette16[s[x]];
		row[x + 1] = palette16[s[x + 1]];
		row[x + 2] = palette16[s[x + 2]];
		row[x + 3] = palette16[s[x + 3]];
	}
}

void BlendRow(const byte* s, const dword* u, word* row)
{
	for(int x = 0; x < SCREEN_WIDTH; ++x)
		row[x] = Blend(palette32[s[x]], u[x]);
}
} // namespace

void ConvertScreen(const byte* src, const dword* ui, word* dst, int pitch)
{
	for(int y = 0; y < SCREEN_HEIGHT; ++y)
	{
		word* row = reinterpret_cast<word*>(reinterpret_cast<byte*>(dst) + y * pitch);
		if(ui)
			BlendRow(src + y * SCREEN_WIDTH, ui + y * SCREEN_WIDTH, row);
		else
			ConvertRow(src + y * SCREEN_WIDTH, row);
	}
}
} // namespace xPlatform
