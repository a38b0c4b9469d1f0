// TRD: the sectors of logical tracks 0, 1, 2, ... in order, 256 bytes each, no header. At
// most 80 cylinders × 2 sides are taken; a short last sector is padded with zero bytes.
// Bytes after the 80th cylinder were never part of a disk (a copying tool's padding): they
// are left out, and a write-back stores the TRD at its proper length.

#include <algorithm>
#include <cstring>

#include "disk/DecodedTrack.h"
#include "disk/DiskImage.h"
#include "disk/Fdd.h"
#include "disk/TrDosDisk.h"

namespace xDisk
{
bool LoadTrd(eFdd* drive, const byte* data, size_t size, eLoadError* /*why*/)
{
	FormatTrDos(drive);
	size = std::min(size, TRD_MAX_SIZE);
	for(size_t i = 0; i < size; i += TRDOS_SECTOR)
	{
		byte sector[TRDOS_SECTOR] = {};
		std::memcpy(sector, data + i, std::min<size_t>(TRDOS_SECTOR, size - i));
		const int w = int(i / TRDOS_SECTOR);
		drive->WriteSector(LogicalCylinder(w), LogicalSide(w), LogicalSectorNumber(w), sector);
	}
	return true;
}

void StoreTrd(const eDecodedDisk& disk, size_t min_size, std::vector<byte>* image)
{
	image->assign(TRD_MAX_SIZE, 0);
	size_t used = 0;
	for(int track = 0; track < int(TRD_MAX_SIZE / (TRDOS_SECTORS * TRDOS_SECTOR)); ++track)
	{
		const eDecodedTrack& decoded = disk.Track(track / 2, track & 1);
		for(const eDecodedSector& s : decoded.sectors)
		{
			if(!s.has_data || s.Size() != TRDOS_SECTOR || s.r < 1 || s.r > TRDOS_SECTORS)
				continue;
			const size_t at = (size_t(track) * TRDOS_SECTORS + s.r - 1) * TRDOS_SECTOR;
			const byte* data = decoded.Data(s);
			std::memcpy(image->data() + at, data, TRDOS_SECTOR);
			if(std::any_of(data, data + TRDOS_SECTOR, [](byte b) { return b != 0; }))
				used = std::max(used, at + TRDOS_SECTOR);
		}
	}
	const size_t sectors_size = (std::min(min_size, TRD_MAX_SIZE) + TRDOS_SECTOR - 1) / TRDOS_SECTOR * TRDOS_SECTOR;
	image->resize(std::max(used, sectors_size));
}
} // namespace xDisk
