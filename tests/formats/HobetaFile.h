#pragma once
// A Hobeta file of a TR-DOS file made in the tests: the header with its checksum, then the
// sectors, `cut` bytes short at the end.

#include "disk/DiskImage.h"
#include "tests/disk/DiskFiles.h"

namespace xTest
{
inline eBytes Hobeta(const eTrDosFile& f, size_t cut = 0)
{
	eBytes h = f.Description();
	h.resize(13);
	h.push_back(0);
	h.push_back(byte(f.Sectors()));
	const word sum = xDisk::HobetaChecksum(h.data());
	h.push_back(byte(sum));
	h.push_back(byte(sum >> 8));
	const eBytes body = f.PaddedBody();
	AppendBytes(h, body);
	h.resize(h.size() - cut);
	return h;
}
} // namespace xTest
