#pragma once
// Writes the emulated picture (320 × 240 colour indices, border included) as an 8-bit RGB
// PNG through libpng: each channel is 0 when its bit is clear, else 255 with the bright
// bit and 200 without. The file is replaced only when the whole picture was written.

#include <cstdio>

#include "base/LoadError.h"
#include "base/Types.h"

namespace xPlatform
{
// The RGB colour of a picture index: red in bits 16-23, green 8-15, blue 0-7.
dword ScreenPngColour(int index);
// Writes the picture into an open file, with the user-interface layer `ui` (320 × 240
// pixels, or null) blended over it as the display blends it; false when libpng failed.
bool WriteScreenPng(const byte* screen, const dword* ui, FILE* file);
inline bool WriteScreenPng(const byte* screen, FILE* file)
{
	return WriteScreenPng(screen, nullptr, file);
}
// Writes the picture (with `ui` over it, when given: what the user sees) as `name`,
// replacing a file of that name; false with the reason.
bool StoreScreenPng(const byte* screen, const dword* ui, const char* name, eLoadError* why = nullptr);
inline bool StoreScreenPng(const byte* screen, const char* name, eLoadError* why = nullptr)
{
	return StoreScreenPng(screen, nullptr, name, why);
}
} // namespace xPlatform
