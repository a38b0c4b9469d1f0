// SCL: "SINCLAIR", the number of files n, n file descriptions of 14 bytes (byte 13 is the
// length in sectors), then the files' sectors one file after another, and a 4-byte checksum
// that is not checked. The files are added to a blank TR-DOS disk through the catalogue.

#include <cstring>

#include "disk/DiskImage.h"
#include "disk/Fdd.h"
#include "disk/TrDosDisk.h"

namespace xDisk
{
namespace
{
constexpr size_t HEADER = 9;
} // namespace

bool LoadScl(eFdd* drive, const byte* data, size_t size, eLoadError* why)
{
	if(size < HEADER || std::memcmp(data, "SINCLAIR", 8) != 0)
		return Fail(why, "no SCL signature");
	const int files = data[8];
	if(size_t(files) * 270 + 8 >= size)
		return Fail(why, "SCL image too short for its file count");
	FormatTrDos(drive);
	const byte* descriptions = data + HEADER;
	int total = 0;
	for(int f = 0; f < files; ++f)
		total += descriptions[f * TRDOS_DESCRIPTION + TRDOS_DESCRIPTION - 1];
	if(total > TRDOS_FREE_ON_BLANK)
	{
		// The files may then use the cylinders beyond 80.
		byte system[TRDOS_SECTOR];
		drive->ReadSector(0, 0, TRDOS_SYSTEM_SECTOR, system);
		system[SYS_FREE_SECTORS] = byte(total);
		system[SYS_FREE_SECTORS + 1] = byte(total >> 8);
		drive->WriteSector(0, 0, TRDOS_SYSTEM_SECTOR, system);
	}
	size_t offset = HEADER + size_t(files) * TRDOS_DESCRIPTION;
	for(int f = 0; f < files; ++f)
	{
		const byte* d = descriptions + f * TRDOS_DESCRIPTION;
		const size_t bytes = size_t(d[TRDOS_DESCRIPTION - 1]) * TRDOS_SECTOR;
		if(bytes > size - offset)
			return Fail(why, "SCL image ends inside a file");
		if(!AddTrDosFile(drive, d, data + offset, why))
			return false;
		offset += bytes;
	}
	return true;
}
} // namespace xDisk
