#pragma once
// Writes the emulated picture (320 × 240 colour indices, border included) as an 8-bit RGB
// PNG through libpng: each channel is 0 when its bit is clear, else 255 with the bright
// bit and 200 without. The file is replaced only when the whole picture was written.

#include "machine/Types.h"

namespace xPlatform
{
// The RGB colour of a picture index: red in bits 16-23, green 8-15, blue 0-7.
dword ScreenPngColour(int index);
bool StoreScreenPng(const byte* screen, const char* name);
// The same with the user-interface layer `ui` (320 × 240 pixels) over the picture, blended
// as the display blends it: what the user sees.
bool StoreScreenPng(const byte* screen, const dword* ui, const char* name);
} // namespace xPlatform
