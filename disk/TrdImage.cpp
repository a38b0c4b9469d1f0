// TRD: the sectors of logical tracks 0, 1, 2, ... in order, 256 bytes each, no header. At
// most 80 cylinders × 2 sides are taken; a short last sector is padded with zero bytes.

#include <algorithm>
#include <cstring>

#include "disk/DiskImage.h"
#include "disk/Fdd.h"
#include "disk/TrDosDisk.h"

namespace xDisk
{
bool LoadTrd(eFdd* drive, const byte* data, size_t size, const char** /*why*/)
{
	constexpr size_t MAX_SIZE = 80 * 2 * TRDOS_SECTORS * TRDOS_SECTOR;
	FormatTrDos(drive);
	size = std::min(size, MAX_SIZE);
	for(size_t i = 0; i < size; i += TRDOS_SECTOR)
	{
		byte sector[TRDOS_SECTOR] = {};
		std::memcpy(sector, data + i, std::min<size_t>(TRDOS_SECTOR, size - i));
		const int w = int(i / TRDOS_SECTOR);
		drive->WriteSector(LogicalCylinder(w), LogicalSide(w), LogicalSectorNumber(w), sector);
	}
	return true;
}
} // namespace xDisk
