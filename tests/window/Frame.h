#pragma once
// The pictures the window tests compare. ePicture: the program's 320 x 240 picture in
// RGB565, as xPlatform::ConvertScreen makes it (the expected side comes from the headless
// machine). eFrame: the whole 400 x 240 x 16 screen of the virtual X server, read from the
// XWD file that Xvfb keeps up to date (-fbdir); the program's picture lies at x 40.
//
//   xTest::eFrame f;
//   if(f.Read(dir + "/Xvfb_screen0") && f.Picture().Differences(expected) == 0) ...

#include <string>
#include <vector>

#include "base/Types.h"
#include "platform/Video.h"
#include "ui/RGBAColor.h"
#include "ui/Rect.h"

namespace xTest
{
struct ePicture
{
	static constexpr int WIDTH = xPlatform::SCREEN_WIDTH, HEIGHT = xPlatform::SCREEN_HEIGHT;
	static constexpr xUi::eRect ALL = {0, 0, WIDTH, HEIGHT};

	std::vector<word> pixels = std::vector<word>(size_t(WIDTH) * HEIGHT);

	word At(int x, int y) const { return pixels[size_t(y) * WIDTH + x]; }
	// The pixels of `r` (left and top inside, right and bottom outside) that differ.
	int Differences(const ePicture& other, const xUi::eRect& r = ALL) const;
	// The pixels of `r` that have exactly this colour.
	int Count(word colour, const xUi::eRect& r) const;
};

// A colour of the interface layer that hides the picture under it, as the display shows it.
constexpr word Opaque565(const xUi::eRGBAColor& c)
{
	return xPlatform::Rgb565(c.r, c.g, c.b);
}

struct eFrame
{
	int width = 0, height = 0, depth = 0;
	std::vector<word> pixels;

	// False when the file is not a complete 16-bit XWD picture.
	bool Read(const std::string& xwd_file);
	word At(int x, int y) const { return pixels[size_t(y) * width + x]; }
	// The centred 320 x 240 part that the program draws.
	ePicture Picture() const;
};
} // namespace xTest
