// Arbitrary bytes as a Teledisk image, plain and compressed: the first byte picks which
// (the header's signature and CRC are then made right, so that the search reaches the
// tracks and the decoder). A loaded disk is read sector by sector; a refusal says why.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "disk/DiskImage.h"
#include "disk/Fdd.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
	if(size < 13)
		return 0;
	std::vector<byte> image(data + 1, data + size);
	const bool packed = data[0] & 1;
	image[0] = packed ? 't' : 'T';
	image[1] = packed ? 'd' : 'D';
	image[2] = 0;
	if(packed)
		image[4] |= 0x20;
	const word crc = xDisk::Td0Crc(0, image.data(), 10);
	image[10] = byte(crc), image[11] = byte(crc >> 8);
	eFdd drive;
	eLoadError why;
	if(!drive.Open("td0", image.data(), unsigned(image.size()), &why))
	{
		if(why.Empty())
			std::abort();
		return 0;
	}
	byte sector[1024];
	for(int c = 0; c < eUdi::MAX_CYLINDERS; c += 7)
		for(int s = 0; s < eUdi::MAX_SIDES; ++s)
			for(int r = 0; r <= 16; ++r)
				drive.ReadSector(c, s, r, sector);
	return 0;
}
