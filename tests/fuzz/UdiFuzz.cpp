// Arbitrary bytes as a UDI image, once as given and once with the size field and the CRC
// made right, so that the search reaches the tracks. A loaded disk is written as UDI again
// and must load back; a refusal always says why.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "disk/DiskImage.h"
#include "disk/Fdd.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
	std::vector<byte> fixed(data, data + size);
	if(size >= 20)
	{
		const size_t n = size - 4;
		for(int i = 0; i < 4; ++i)
			fixed[4 + i] = byte(n >> 8 * i);
		const dword crc = xDisk::UdiCrc(fixed.data(), n);
		for(int i = 0; i < 4; ++i)
			fixed[n + i] = byte(crc >> 8 * i);
	}
	for(const byte* bytes : {static_cast<const byte*>(data), static_cast<const byte*>(fixed.data())})
	{
		eFdd drive;
		eLoadError why;
		if(!drive.Open("udi", bytes, unsigned(size), &why))
		{
			if(why.Empty())
				std::abort();
			continue;
		}
		std::vector<byte> image;
		xDisk::StoreUdi(*drive.Disk(), &image);
		eFdd back;
		if(!back.Open("udi", image.data(), unsigned(image.size()), &why))
			std::abort();
	}
	return 0;
}
