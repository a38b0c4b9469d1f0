#pragma once
// eDecodedTrack: the sectors of one raw track, as the controller would read them. For each
// header of the track's index, in track order: the ID field (C, H, R, N) and whether its
// CRC is right, and, when a data mark follows the ID, the mark (0xFB data or 0xF8 deleted
// data), the 128 << (N AND 3) data bytes and whether their CRC is right. Bytes are read
// round the end of the track as the controller reads them.
//
//   xDisk::eDecodedTrack t(disk.Track(c, s));
//   for(const auto& s : t.sectors) if(!s.id_crc_good || ...) ...   // damaged?
//   t.Data(s)                                                      // the data bytes
//
// The image writers lay these sectors out again; comparing the decoded tracks of two disks
// tells whether an image holds a disk as found.

#include <cstddef>
#include <vector>

#include "disk/Udi.h"

namespace xDisk
{
struct eDecodedSector
{
	byte c, h, r, n;
	bool id_crc_good;
	bool has_data;
	bool deleted;		// the data mark was 0xF8
	bool data_crc_good; // false without data
	int data;			// offset of the data in the track's bytes; -1 without data

	int Size() const { return 128 << (n & 3); }
};

struct eDecodedTrack
{
	std::vector<eDecodedSector> sectors;
	std::vector<byte> bytes; // the data of every sector, one after another

	eDecodedTrack() = default;
	// A missing or empty track decodes to no sectors.
	explicit eDecodedTrack(const eUdi::eTrack* track);
	const byte* Data(const eDecodedSector& s) const { return s.data < 0 ? nullptr : bytes.data() + s.data; }
	// The first sector that cannot be read back as it was written: a bad ID CRC, a bad
	// data CRC or an ID without a data field. Null when there is none.
	const eDecodedSector* Damaged() const;
};

// The same sectors with the same IDs, marks, CRC results and data, in the same order.
bool SameSectors(const eDecodedTrack& a, const eDecodedTrack& b);

// Every track of a disk's 86 × 2 table decoded, once.
struct eDecodedDisk
{
	int cylinders, sides; // of the disk
	std::vector<eDecodedTrack> tracks;

	explicit eDecodedDisk(const eUdi& disk);
	const eDecodedTrack& Track(int cylinder, int side) const { return tracks[size_t(cylinder * eUdi::MAX_SIDES + side)]; }
};
} // namespace xDisk
