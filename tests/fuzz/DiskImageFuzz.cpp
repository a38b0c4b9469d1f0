// Every disk image loader on arbitrary bytes: the first byte picks TRD, SCL or FDI, the
// rest is the image. A loaded disk is then searched sector by sector and tested for a boot
// program, so the tracks and indexes the loader built are walked too.

#include <cstddef>
#include <cstdint>

#include "disk/Fdd.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
	if(size < 1)
		return 0;
	static const char* const types[3] = {"trd", "scl", "fdi"};
	eFdd drive;
	eLoadError why;
	if(!drive.Open(types[data[0] % 3], data + 1, unsigned(size - 1), &why))
		return 0;
	byte sector[256];
	for(int c = 0; c < eUdi::MAX_CYLINDERS; c += 17)
		for(int s = 0; s < eUdi::MAX_SIDES; ++s)
			for(int r = 0; r <= 16; ++r)
				drive.ReadSector(c, s, r, sector);
	drive.BootExist();
	return 0;
}
