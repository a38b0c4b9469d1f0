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

bool FindDamage(const eDecodedDisk& disk, eLoadError* why)
{
	for(int c = 0; c < eUdi::MAX_CYLINDERS; ++c)
	{
		for(int h = 0; h < eUdi::MAX_SIDES; ++h)
		{
			if(const eDecodedSector* s = disk.Track(c, h).Damaged())
			{
				const char* what = !s->id_crc_good ? "an ID CRC error" : !s->has_data ? "no data field" : "a data CRC error";
				return !Fail(why, "cylinder %d side %d: sector %d has %s, which a TRD image cannot hold", c, h, s->r, what);
			}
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
			if(!SameSectors(AsTrdTrack(found), AsTrdTrack(eDecodedTrack(scratch.Disk()->Track(c, h)))))
				return false;
		}
	}
	return true;
}

bool FdiHoldsDisk(const eDecodedDisk& disk, const std::vector<byte>& fdi, eLoadError* why)
{
	eFdd scratch;
	if(!LoadFdi(&scratch, fdi.data(), fdi.size(), why))
		return false;
	for(int c = 0; c < disk.cylinders; ++c)
	{
		for(int h = 0; h < disk.sides; ++h)
		{
			if(!SameSectors(disk.Track(c, h), eDecodedTrack(scratch.Disk()->Track(c, h))))
				return Fail(why, "cylinder %d side %d: its sectors do not fit an FDI track", c, h);
		}
	}
	return true;
}
} // namespace

bool EncodeImage(const eUdi& disk, eFormat wanted, size_t trd_min_size, eEncodedImage* out, eLoadError* why)
{
	if(disk.Incomplete())
		return Fail(why, "its image file holds more than the emulated disk");
	if(wanted == FORMAT_UDI)
	{
		out->format = FORMAT_UDI;
		StoreUdi(disk, &out->bytes);
		return true;
	}
	const eDecodedDisk decoded(disk);
	if(wanted != FORMAT_FDI)
	{
		if(FindDamage(decoded, why))
			return false;
		StoreTrd(decoded, trd_min_size, &out->bytes);
		if(TrdHoldsDisk(decoded, out->bytes))
		{
			out->format = FORMAT_TRD;
			return true;
		}
	}
	out->format = FORMAT_FDI;
	return StoreFdi(decoded, &out->bytes, why) && FdiHoldsDisk(decoded, out->bytes, why);
}
} // namespace xDisk
