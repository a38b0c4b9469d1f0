#pragma once
// eImageReader: bounds-checked little-endian reads over an image file held in memory.
// Nothing is ever read past `size`: every field is checked with Has before it is taken.

#include <cstddef>

#include "base/Types.h"

namespace xTape
{
class eImageReader
{
public:
	eImageReader(const void* data, size_t size) : data(static_cast<const byte*>(data)), size(data ? size : 0) {}

	size_t Size() const { return size; }
	size_t Left(size_t pos) const { return pos < size ? size - pos : 0; }
	// Whether `count` bytes starting at `pos` lie inside the image.
	bool Has(size_t pos, size_t count) const { return pos <= size && count <= size - pos; }
	// An unsigned field of 1 to 4 bytes at `pos`; the caller has checked it with Has.
	dword Get(size_t pos, int width) const
	{
		dword value = 0;
		for(int i = width; i--;)
			value = (value << 8) | data[pos + i];
		return value;
	}
	const byte* At(size_t pos) const { return data + pos; }

private:
	const byte* data;
	size_t size;
};

} // namespace xTape
