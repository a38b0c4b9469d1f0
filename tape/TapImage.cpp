#include "tape/TapImage.h"

#include "tape/ImageReader.h"

namespace xTape
{
namespace
{
constexpr dword TAP_PAUSE_MS = 1000;
}

bool ParseTap(ePulseStream& tape, const void* data, size_t size, eLoadError* why)
{
	const eImageReader image(data, size);
	size_t pos = 0;
	while(image.Has(pos, 2))
	{
		const dword length = image.Get(pos, 2);
		if(!length)
		{
			// A zero length is accepted only as the file's last two bytes.
			if(pos + 2 == size)
				return true;
			return Fail(why, "zero block length at offset %zu", pos);
		}
		if(!image.Has(pos + 2, length))
			return Fail(why, "block at offset %zu needs %u bytes, %zu left", pos, length, image.Left(pos + 2));
		const byte* block = image.At(pos + 2);
		const int records = tape.BlockCount();
		tape.AddBlock();
		if(!tape.AppendDataBlock(eDataBlock::Standard(block[0], TAP_PAUSE_MS), block, length))
		{
			tape.Rollback(tape.Size(), records);
			return Fail(why, "block at offset %zu: more than %zu pulses", pos, ePulseStream::MAX_PULSES);
		}
		pos += 2 + length;
	}
	if(pos != size)
		return Fail(why, "stray byte at the end (offset %zu)", pos);
	return true;
}
} // namespace xTape
