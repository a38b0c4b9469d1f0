#include "disk/ImageEncoder.h"

#include <algorithm>

#include "disk/DecodedTrack.h"
#include "disk/Fdd.h"

namespace xDisk
{
namespace
{
constexpr int TRD_CYLINDERS = 80;

// The TRD does not keep the order of the sectors on a track nor their head bytes (TR-DOS
// formats both sides with head 0; the TRD loader writes the side).
eDecodedTrack AsTrdTrack(eDecodedTrack t)
{
	for(eDecodedSector& s : t.sectors)
		s.h = 0;
	std::stable_sort(t.sectors.begin(), t.sectors.end(), [](const eDecodedSector& a, const eDecodedSector& b) { return a.r < b.r; });
	return t;
}

// A sector with an ID or data CRC error or an ID without data, which a TRD cannot hold.
bool HasDamage(const eDecodedDisk& disk)
{
	for(int c = 0; c < eUdi::MAX_CYLINDERS; ++c)
	{
		for(int h = 0; h < eUdi::MAX_SIDES; ++h)
		{
			if(disk.Track(c, h).Damaged())
				return true;
		}
	}
	return false;
}

bool TrdHoldsDisk(const eDecodedDisk& disk, const std::vector<byte>& trd)
{
	eFdd scratch;
	if(!LoadTrd(&scratch, trd.data(), trd.size(), nullptr))
		return false;
	for(int c = 0; c < eUdi::MAX_CYLINDERS; ++c)
	{
		for(int h = 0; h < eUdi::MAX_SIDES; ++h)
		{
			const eDecodedTrack& found = disk.Track(c, h);
			// Cylinders a disk lacks beyond the TRD's 80 come back blank, which adds nothing.
			if(c >= TRD_CYLINDERS && found.sectors.empty())
				continue;
			// Both sides need the same treatment: the scratch track holds its sectors interleaved
			// as 1, 9, 2, 10 and carries the real side in its head bytes. An empty track below
			// cylinder 80 is still compared, here against sixteen formatted sectors.
			if(!SameSectors(AsTrdTrack(found), AsTrdTrack(eDecodedTrack(scratch.Disk()->Track(c, h)))))
				return false;
		}
	}
	return true;
}

bool FdiHoldsDisk(const eDecodedDisk& disk, const std::vector<byte>& fdi)
{
	eFdd scratch;
	if(!LoadFdi(&scratch, fdi.data(), fdi.size(), nullptr))
		return false;
	for(int c = 0; c < disk.cylinders; ++c)
	{
		for(int h = 0; h < disk.sides; ++h)
		{
			if(!SameSectors(disk.Track(c, h), eDecodedTrack(scratch.Disk()->Track(c, h))))
				return false;
		}
	}
	return true;
}

bool EncodeTrd(const eDecodedDisk& disk, size_t min_size, eEncodedImage* out)
{
	if(HasDamage(disk))
		return false;
	StoreTrd(disk, min_size, &out->bytes);
	out->format = FORMAT_TRD;
	return TrdHoldsDisk(disk, out->bytes);
}

bool EncodeFdi(const eDecodedDisk& disk, eEncodedImage* out)
{
	out->format = FORMAT_FDI;
	return StoreFdi(disk, &out->bytes, nullptr) && FdiHoldsDisk(disk, out->bytes);
}
} // namespace

bool EncodeImage(const eUdi& disk, eFormat wanted, size_t trd_min_size, eEncodedImage* out, eLoadError* why)
{
	if(disk.Incomplete())
		return Fail(why, "its image file holds more than the emulated disk");
	if(wanted != FORMAT_UDI)
	{
		const eDecodedDisk decoded(disk);
		if(wanted == FORMAT_FDI ? EncodeFdi(decoded, out) : EncodeTrd(decoded, trd_min_size, out))
			return true;
	}
	// What the wanted layout cannot carry (a disk reformatted or copy-protected, a damaged
	// sector) goes into a UDI, which keeps every track's bytes and marks as they are.
	out->format = FORMAT_UDI;
	StoreUdi(disk, &out->bytes);
	return true;
}
} // namespace xDisk
