// FDI: a header (cylinders at 4, heads at 6, the offset of the data area at 10, the length
// of an additional header at 12, both 16-bit low byte first, of which only the low bytes of
// the counts are used), then one track header per cylinder and head: the 32-bit offset of
// the track's data in the data area, two ignored bytes, the sector count and one 7-byte
// entry per sector (C, H, R, N, flags, 16-bit offset of its data in the track's data).
// Flag bit 6: no data field; flag bit (N AND 3): the data CRC is good (else it is stored
// inverted, so the sector reads back with a CRC error).
//
// The tracks are built as standard double-density tracks of 6250 bytes. What the disk
// model cannot hold is cut: cylinders beyond 86, heads beyond 2, sectors beyond 32 on a
// track or beyond the track's end are not built.

#include <algorithm>

#include "disk/Crc16.h"
#include "disk/DiskImage.h"
#include "disk/Fdd.h"
#include "disk/TrackWriter.h"

namespace xDisk
{
namespace
{
constexpr byte FLAG_NO_DATA = 0x40;
constexpr int ID_PART = 62;		// 40 × 0x4E, 12 × 0x00, 3 × 0xA1, 0xFE, CHRN, CRC
constexpr int DATA_PART = 40;	// 22 × 0x4E, 12 × 0x00, 3 × 0xA1, 0xFB, then data and CRC

struct eReader
{
	const byte* data;
	size_t size;

	bool Has(size_t pos, size_t n) const { return pos <= size && n <= size - pos; }
	unsigned Word(size_t pos) const { return data[pos] | data[pos + 1] << 8; }
	unsigned long Dword(size_t pos) const { return Word(pos) | (unsigned long)Word(pos + 2) << 16; }
};

// Builds one track from its header at `pos`; advances `pos` past the header. False when
// the header or a sector's data lies beyond the end of the file.
bool BuildTrack(const eReader& in, size_t data_area, size_t* pos, eUdi::eTrack* track, const char** why)
{
	if(!in.Has(*pos, 7))
		return *why = "FDI image ends inside its track headers", false;
	const size_t track_data = data_area + in.Dword(*pos);
	const int sectors = in.data[*pos + 6];
	const size_t entries = *pos + 7;
	*pos = entries + size_t(sectors) * 7;
	if(!in.Has(entries, size_t(sectors) * 7))
		return *why = "FDI image ends inside its track headers", false;
	if(!track)
		return true; // a head the disk model has no room for
	track->Clear();
	eTrackWriter b{track};
	b.IndexPreamble();
	const int room = track->Length() - 1; // the last byte stays 0x00
	for(int s = 0; s < sectors; ++s)
	{
		const byte* e = in.data + entries + s * 7;
		const byte flags = e[4];
		const int n = e[3] & 3;
		const int size = 128 << n;
		const bool has_data = !(flags & FLAG_NO_DATA);
		const size_t src = track_data + in.Word(entries + s * 7 + 5);
		if(has_data && !in.Has(src, size))
			return *why = "FDI sector data runs past the end of the file", false;
		const int needed = ID_PART + (has_data ? DATA_PART + size + 2 : 0);
		if(b.pos + needed > room || track->HeaderCount() >= eUdi::eTrack::MAX_HEADERS)
			break;
		b.Put(0x4E, 40);
		b.Put(0x00, 12);
		b.Mark(0xFE);
		const int id = b.pos;
		for(int i = 0; i < 4; ++i)
			b.Put(e[i]);
		b.PutCrc(b.crc);
		int data_pos = -1;
		if(has_data)
		{
			b.Put(0x4E, 22);
			b.Put(0x00, 12);
			b.Mark(0xFB);
			data_pos = b.pos;
			for(int i = 0; i < size; ++i)
				b.Put(in.data[src + i]);
			b.PutCrc(flags & (1 << n) ? b.crc : word(~b.crc));
		}
		track->AddHeader(id, data_pos);
	}
	b.Put(0x4E, room - b.pos);
	return true;
}
} // namespace

bool LoadFdi(eFdd* drive, const byte* data, size_t size, const char** why)
{
	const eReader in{data, size};
	if(!in.Has(0, 14))
		return *why = "FDI header too short", false;
	const int cylinders = data[4];
	const int heads = data[6];
	if(!cylinders || !heads)
		return *why = "FDI image has no tracks", false;
	const size_t data_area = in.Word(10);
	size_t pos = 14 + size_t(in.Word(12));
	drive->Insert(new eUdi(std::min(cylinders, eUdi::MAX_CYLINDERS), std::min(heads, eUdi::MAX_SIDES)));
	for(int c = 0; c < std::min(cylinders, eUdi::MAX_CYLINDERS); ++c)
	{
		for(int h = 0; h < heads; ++h)
		{
			eUdi::eTrack* track = nullptr;
			if(h < eUdi::MAX_SIDES)
			{
				drive->Seek(c, h);
				track = drive->Track();
			}
			if(!BuildTrack(in, data_area, &pos, track, why))
				return false;
		}
	}
	return true;
}
} // namespace xDisk
