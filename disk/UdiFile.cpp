// UDI 1.0 files: "UDI!", the file's size less 4, version 0, the highest cylinder and side
// numbers, an extended header of the given length, then one record per track (cylinder 0
// side 0, cylinder 0 side 1, cylinder 1 side 0, ...): type 0 (MFM), the track's length, its
// bytes and a bitmap of one bit per byte (least significant first) for the bytes written
// as marks with a missing clock. A CRC-32 of everything before it closes the file; it is
// written from the start value FFFFFFFF and accepted from that or from 0 (the usual CRC-32).
//
// The drive's tracks are 6250 bytes long: a shorter track is filled up with gap bytes, a
// longer one is cut and the disk marked incomplete, so that it is never written over the
// file.

#include <zlib.h>

#include <algorithm>
#include <cstring>

#include "disk/DiskImage.h"
#include "disk/Fdd.h"

namespace xDisk
{
namespace
{
constexpr size_t HEADER = 16;
constexpr byte VERSION = 0;
constexpr byte TRACK_MFM = 0;
constexpr byte GAP = 0x4E;

dword Dword(const byte* p)
{
	return dword(p[0] | p[1] << 8 | p[2] << 16 | dword(p[3]) << 24);
}
void PutDword(byte* p, dword v)
{
	for(int i = 0; i < 4; ++i)
		p[i] = byte(v >> 8 * i);
}
} // namespace

dword UdiCrc(const byte* data, size_t size)
{
	return dword(crc32(0xFFFFFFFFu, data, uInt(size)));
}

bool LoadUdi(eFdd* drive, const byte* data, size_t size, eLoadError* why)
{
	if(size < HEADER + 4 || std::memcmp(data, "UDI!", 4) != 0)
		return Fail(why, "not a UDI image (no UDI! at its start)");
	const size_t crc_at = Dword(data + 4);
	if(crc_at + 4 > size || crc_at < HEADER)
		return Fail(why, "the UDI header gives a size of %zu bytes, the file has %zu", crc_at + 4, size);
	if(data[8] != VERSION)
		return Fail(why, "UDI version %d is not known (only 1.0)", data[8]);
	const dword stored = Dword(data + crc_at);
	if(stored != UdiCrc(data, crc_at) && stored != dword(crc32(0, data, uInt(crc_at))))
		return Fail(why, "the UDI image's CRC does not match its bytes");
	const int cylinders = data[9] + 1, sides = data[10] + 1;
	if(sides > eUdi::MAX_SIDES)
		return Fail(why, "the UDI image has %d sides", sides);
	size_t at = HEADER + Dword(data + 12);
	if(at > crc_at)
		return Fail(why, "the UDI extended header runs past the tracks");
	eUdi* disk = new eUdi(std::min(cylinders, int(eUdi::MAX_CYLINDERS)), sides);
	drive->Insert(disk);
	for(int c = 0; c < cylinders; ++c)
	{
		for(int s = 0; s < sides; ++s)
		{
			if(crc_at - at < 3)
				return Fail(why, "the UDI image ends before cylinder %d side %d", c, s);
			if(data[at] != TRACK_MFM)
				return Fail(why, "cylinder %d side %d is a track of type %d; UDI 1.0 knows only MFM (0)", c, s, data[at]);
			const size_t length = size_t(data[at + 1] | data[at + 2] << 8);
			const size_t marks = (length + 7) / 8;
			at += 3;
			if(crc_at - at < length + marks)
				return Fail(why, "the UDI image ends inside cylinder %d side %d", c, s);
			eUdi::eTrack* track = disk->Track(c, s);
			if(!track || length > size_t(eUdi::TRACK_LENGTH))
				disk->Incomplete(true);
			for(int i = 0; track && i < eUdi::TRACK_LENGTH; ++i)
			{
				const bool inside = size_t(i) < length;
				track->Write(i, inside ? data[at + i] : GAP, inside && (data[at + length + i / 8] >> (i & 7)) & 1);
			}
			if(track)
				track->Update();
			at += length + marks;
		}
	}
	return true;
}

void StoreUdi(const eUdi& disk, std::vector<byte>* image)
{
	std::vector<byte>& out = *image;
	out.assign(HEADER, 0);
	std::memcpy(out.data(), "UDI!", 4);
	out[9] = byte(disk.Cylinders() - 1);
	out[10] = byte(disk.Sides() - 1);
	for(int c = 0; c < disk.Cylinders(); ++c)
	{
		for(int s = 0; s < disk.Sides(); ++s)
		{
			const eUdi::eTrack* track = disk.Track(c, s);
			const int length = track->HasData() ? track->Length() : 0;
			out.push_back(TRACK_MFM);
			out.push_back(byte(length));
			out.push_back(byte(length >> 8));
			if(length)
			{
				out.insert(out.end(), track->Bytes(), track->Bytes() + length);
				out.insert(out.end(), track->Marks(), track->Marks() + track->MarksLength());
			}
		}
	}
	PutDword(out.data() + 4, dword(out.size()));
	const dword crc = UdiCrc(out.data(), out.size());
	out.resize(out.size() + 4);
	PutDword(out.data() + out.size() - 4, crc);
}
} // namespace xDisk
