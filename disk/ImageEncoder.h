#pragma once
// EncodeImage: the bytes of an image file that holds a disk as found on its raw tracks, for
// writing the disk back. A disk wanted as TRD becomes a TRD when the TRD holds it whole;
// one whose tracks no longer fit the TRD layout (other sector counts, sizes, numbers or
// cylinder bytes, deleted data marks, anything on cylinders 80-85, a damaged sector) becomes
// a UDI, which keeps every track's bytes and marks, so any disk is written back without
// loss. A disk wanted as FDI stays an FDI while the FDI holds it, else it becomes a UDI too.
//
// Every TRD and FDI is checked before it is offered: it is loaded back into a scratch drive
// and its decoded tracks compared with the disk's, so an image that would not give back what
// the software wrote is never written. Refused, with the reason, is only a disk whose image
// file held more than the emulated disk (Incomplete).
//
//   xDisk::eEncodedImage out;
//   if(xDisk::EncodeImage(*drive->Disk(), xDisk::FORMAT_TRD, 655360, &out, &why))
//       ... out.format is FORMAT_TRD or FORMAT_UDI, out.bytes the file

#include <vector>

#include "disk/DiskImage.h"

class eUdi;

namespace xDisk
{
struct eEncodedImage
{
	eFormat format = FORMAT_TRD;
	std::vector<byte> bytes;
};

// `wanted` is FORMAT_TRD, FORMAT_FDI or FORMAT_UDI (every track as it is); `trd_min_size` the smallest TRD to write (the
// size of the file the disk came from).
bool EncodeImage(const eUdi& disk, eFormat wanted, size_t trd_min_size, eEncodedImage* out, eLoadError* why);
} // namespace xDisk
