#include "platform/ScreenPng.h"

#include <png.h>

#include <vector>

#include "platform/Video.h"
#include "io/AtomicFile.h"

namespace xPlatform
{
dword ScreenPngColour(int index)
{
	const auto channel = [index](int bit) -> dword { return (index & bit) ? ((index & 8) ? 255 : 200) : 0; };
	return (channel(2) << 16) | (channel(4) << 8) | channel(1);
}

namespace
{
// Errors end the write through the long jump below; the reason reaches the user through
// the store's own report, so libpng prints nothing.
void PngError(png_structp png, png_const_charp)
{
	png_longjmp(png, 1);
}
void PngWarning(png_structp, png_const_charp) {}

// libpng reports errors by a long jump; keep that jump inside one function with no
// objects that need destruction.
bool WritePng(FILE* file, png_bytep* rows)
{
	png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, PngError, PngWarning);
	if(!png)
		return false;
	png_infop info = png_create_info_struct(png);
	if(!info || setjmp(png_jmpbuf(png)))
	{
		png_destroy_write_struct(&png, info ? &info : nullptr);
		return false;
	}
	png_init_io(png, file);
	png_set_IHDR(png, info, SCREEN_WIDTH, SCREEN_HEIGHT, 8, PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
		PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
	png_write_info(png, info);
	png_write_image(png, rows);
	png_write_end(png, nullptr);
	png_destroy_write_struct(&png, &info);
	return true;
}
} // namespace

bool WriteScreenPng(const byte* screen, const dword* ui, FILE* file)
{
	std::vector<png_byte> picture(SCREEN_WIDTH * SCREEN_HEIGHT * 3);
	for(int i = 0; i < SCREEN_WIDTH * SCREEN_HEIGHT; ++i)
	{
		const dword c = ui ? BlendRgb(palette32[screen[i] & 15], ui[i]) : palette32[screen[i] & 15];
		picture[i * 3] = png_byte(c);
		picture[i * 3 + 1] = png_byte(c >> 8);
		picture[i * 3 + 2] = png_byte(c >> 16);
	}
	std::vector<png_bytep> rows(SCREEN_HEIGHT);
	for(int y = 0; y < SCREEN_HEIGHT; ++y)
		rows[y] = picture.data() + y * SCREEN_WIDTH * 3;
	return WritePng(file, rows.data());
}

bool StoreScreenPng(const byte* screen, const dword* ui, const char* name, eLoadError* why)
{
	xIo::eAtomicFile out(name);
	if(!out.File())
		return Fail(why, "%s", out.Error());
	if(!WriteScreenPng(screen, ui, out.File()))
		return Fail(why, "the picture could not be written");
	return out.Commit(why);
}
} // namespace xPlatform
