/*
 * Steps from one length word to the next, adding a block and a record for each, until fewer than
 * two bytes are left; a refusal can leave blocks already added.
 */
#include "tape/TapImage.h"

#include "tape/ImageReader.h"

namespace xTape
{
bool ParseTap(eTapeImage& tape, const void* data, size_t size, eLoadError* why)
{
	const eImageReader image(data, size);
	if(!tape.Keep(data, size))
		return Fail(why, "a tape of %zu bytes is too large", size);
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
		if(!tape.Add({dword(pos + 2), length, eKind::TAP_DATA, 0, false}))
			return Fail(why, "more than %zu blocks", eTapeImage::MAX_BLOCKS);
		tape.AddRecord();
		tape.SetHasPulses();
		// A length of 19 at offset 0 puts the next length word at 21.
		pos += 2 + length;
	}
	// At most one byte can be left here.
	if(pos != size)
		return Fail(why, "stray byte at the end (offset %zu)", pos);
	return true;
}
} // namespace xTape
