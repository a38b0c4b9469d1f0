// Arbitrary bytes as a Hobeta file, once as given and once with its header's checksum made
// right, so that the search gets past the checksum to the catalogue and the boot. A loaded
// disk is read sector by sector; a refusal always says why.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "disk/DiskImage.h"
#include "disk/Fdd.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
	std::vector<byte> fixed(data, data + size);
	if(size >= 17)
	{
		const word sum = xDisk::HobetaChecksum(fixed.data());
		fixed[15] = byte(sum), fixed[16] = byte(sum >> 8);
	}
	for(const byte* bytes : {static_cast<const byte*>(data), static_cast<const byte*>(fixed.data())})
	{
		eFdd drive;
		eLoadError why;
		if(!drive.Open("$c", bytes, unsigned(size), &why))
		{
			if(why.Empty())
				std::abort();
			continue;
		}
		byte sector[256];
		for(int c = 0; c < 2; ++c)
			for(int r = 1; r <= 16; ++r)
				drive.ReadSector(c, 0, r, sector);
		drive.BootExist();
	}
	return 0;
}
