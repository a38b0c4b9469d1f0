#pragma once
// The Beta Disk interface as the rest of the system uses it: put an image into a drive,
// ask whether the disk in a drive can start by itself, and reset the machine straight into
// TR-DOS.
//
//   xDisk::Open(machine, 0, data, size, xDisk::FORMAT_TRD); // drive A
//   if(xDisk::BootExist(machine, 0))
//       xDisk::ResetIntoTrDos(machine);                     // TR-DOS runs "boot"
//
// ResetIntoTrDos starts TR-DOS the way the service ROM's "TR-DOS" entry does: after the
// reset it writes 0x10 to port 7FFD, which makes the ROM device page TR-DOS in (its page
// field, not only the memory map), and the processor starts at 0000 inside TR-DOS. The
// interface's address decoder thus works from the first instruction: TR-DOS running code
// in RAM pages 48K BASIC in, calls through 3D00-3DFF page TR-DOS back.

#include <cstddef>

#include "disk/DiskImage.h"

class eVazeze;
class eWD1793;

namespace xDisk
{
eWD1793* Controller(eVazeze& machine);
// Loads an image into a drive (0 to 3); false (with a line on standard error) when the
// image is rejected, in which case the drive keeps its disk.
bool Open(eVazeze& machine, int drive, const void* data, size_t size, eFormat format);
// Whether the catalogue of the disk in the drive holds a BASIC program named boot.
bool BootExist(eVazeze& machine, int drive = 0);
void ResetIntoTrDos(eVazeze& machine);
} // namespace xDisk
