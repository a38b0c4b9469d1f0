/*
 * Counts differing or matching pixels, and decodes an XWD screen dump into 16-bit pixels from
 * which the centred picture is cut.
 */
#include "tests/window/Frame.h"

#include "tests/support/TestData.h"

namespace xTest
{
namespace
{
// XWD header words (big-endian), by index: header size, ..., width, height, ...
enum
{
	XWD_HEADER_SIZE = 0,
	XWD_WIDTH = 4,
	XWD_HEIGHT = 5,
	XWD_BITS_PER_PIXEL = 11,
	XWD_BYTES_PER_LINE = 12,
	XWD_COLORMAP_ENTRIES = 19,
	XWD_WORDS = 25,
};
constexpr size_t XWD_COLOR_SIZE = 12;
} // namespace

int ePicture::Differences(const ePicture& other, const xUi::eRect& r) const
{
	int n = 0;
	for(int y = r.top; y < r.bottom; ++y)
		for(int x = r.left; x < r.right; ++x)
			n += At(x, y) != other.At(x, y);
	return n;
}

int ePicture::Count(word colour, const xUi::eRect& r) const
{
	int n = 0;
	for(int y = r.top; y < r.bottom; ++y)
		for(int x = r.left; x < r.right; ++x)
			n += At(x, y) == colour;
	return n;
}

bool eFrame::Read(const std::string& xwd_file)
{
	std::string data;
	if(!ReadFile(xwd_file, &data) || data.size() < XWD_WORDS * 4)
		return false;
	const auto field = [&](int i) {
		const byte* p = reinterpret_cast<const byte*>(data.data()) + i * 4;
		return size_t(dword(p[0]) << 24 | dword(p[1]) << 16 | dword(p[2]) << 8 | p[3]);
	};
	const size_t w = field(XWD_WIDTH), h = field(XWD_HEIGHT), bpl = field(XWD_BYTES_PER_LINE);
	// The pixels follow the header and the colour map: a 100-byte header and 256 entries put them
	// at 100 + 256 * 12 = 3172.
	const size_t start = field(XWD_HEADER_SIZE) + field(XWD_COLORMAP_ENTRIES) * XWD_COLOR_SIZE;
	// Stored before the check, so a rejected picture changes depth while width, height and pixels
	// keep their earlier values.
	depth = int(field(XWD_BITS_PER_PIXEL));
	if(depth != 16 || w > 4096 || h > 4096 || bpl < w * 2 || start + bpl * h > data.size())
		return false;
	width = int(w);
	height = int(h);
	pixels.resize(w * h);
	for(size_t y = 0; y < h; ++y)
	{
		// Rows may be padded beyond w * 2 bytes, so bpl steps from one to the next.
		const byte* row = reinterpret_cast<const byte*>(data.data()) + start + y * bpl;
		// Pixels are read low byte first, unlike the big-endian header words.
		for(size_t x = 0; x < w; ++x)
			pixels[y * w + x] = word(row[x * 2] | row[x * 2 + 1] << 8);
	}
	return true;
}

ePicture eFrame::Picture() const
{
	ePicture p;
	// A frame never read has width 0, so left is -160 and the picture stays all zero.
	const int left = (width - ePicture::WIDTH) / 2;
	if(left < 0 || height < ePicture::HEIGHT)
		return p;
	for(int y = 0; y < ePicture::HEIGHT; ++y)
		for(int x = 0; x < ePicture::WIDTH; ++x)
			p.pixels[size_t(y) * ePicture::WIDTH + x] = At(left + x, y);
	return p;
}
} // namespace xTest
