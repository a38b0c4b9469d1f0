// FDI: a header (cylinders at 4, heads at 6, the offset of the data area at 10, the length
// of an additional header at 12, both 16-bit low byte first, of which only the low bytes of
// the counts are used), then one track header per cylinder and head: the 32-bit offset of
// the track's data in the data area, two ignored bytes, the sector count and one 7-byte
// entry per sector (C, H, R, N, flags, 16-bit offset of its data in the track's data).
// Flag bit 6: no data field; flag bit (N AND 3): the data CRC is good (else it is stored
// inverted, so the sector reads back with a CRC error); flag bit 7: deleted data (mark
// 0xF8 instead of 0xFB), so that a deleted mark written by the software survives a write
// back and a new load.
//
// The tracks are built as standard double-density tracks of 6250 bytes. What the disk
// model cannot hold is cut: cylinders beyond 86, heads beyond 2, sectors beyond 32 on a
// track or beyond the track's end are not built, and the disk is marked incomplete.
//
// The writer lays out the decoded sectors of every track in the same way: the header, the
// track headers, an empty description text and the data area.

#include <algorithm>
#include <cstring>

#include "disk/Crc16.h"
#include "disk/DecodedTrack.h"
#include "disk/DiskImage.h"
#include "disk/Fdd.h"
#include "disk/TrackWriter.h"

namespace xDisk
{
namespace
{
constexpr byte FLAG_NO_DATA = 0x40;
constexpr byte FLAG_DELETED = 0x80;
constexpr size_t HEADER = 14;
constexpr size_t TRACK_HEADER = 7;
constexpr size_t SECTOR_ENTRY = 7;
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
// the header or a sector's data lies beyond the end of the file. Sets `*cut` when a sector
// did not fit the track.
bool BuildTrack(const eReader& in, size_t data_area, size_t* pos, eUdi::eTrack* track, bool* cut, eLoadError* why)
{
	if(!in.Has(*pos, TRACK_HEADER))
		return Fail(why, "FDI image ends inside its track headers");
	const size_t track_data = data_area + in.Dword(*pos);
	const int sectors = in.data[*pos + 6];
	const size_t entries = *pos + TRACK_HEADER;
	*pos = entries + size_t(sectors) * SECTOR_ENTRY;
	if(!in.Has(entries, size_t(sectors) * SECTOR_ENTRY))
		return Fail(why, "FDI image ends inside its track headers");
	if(!track)
		return true; // a head the disk model has no room for
	track->Clear();
	eTrackWriter b{track};
	b.IndexPreamble();
	const int room = track->Length() - 1; // the last byte stays 0x00
	for(int s = 0; s < sectors; ++s)
	{
		const byte* e = in.data + entries + s * SECTOR_ENTRY;
		const byte flags = e[4];
		const int n = e[3] & 3;
		const int size = 128 << n;
		const bool has_data = !(flags & FLAG_NO_DATA);
		const size_t src = track_data + in.Word(entries + s * SECTOR_ENTRY + 5);
		if(has_data && !in.Has(src, size))
			return Fail(why, "FDI sector data runs past the end of the file");
		const int needed = ID_PART + (has_data ? DATA_PART + size + 2 : 0);
		if(b.pos + needed > room || track->HeaderCount() >= eUdi::eTrack::MAX_HEADERS)
		{
			*cut = true;
			break;
		}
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
			b.Mark(flags & FLAG_DELETED ? 0xF8 : 0xFB);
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

bool LoadFdi(eFdd* drive, const byte* data, size_t size, eLoadError* why)
{
	const eReader in{data, size};
	if(!in.Has(0, HEADER))
		return Fail(why, "FDI header too short");
	const int cylinders = data[4];
	const int heads = data[6];
	if(!cylinders || !heads)
		return Fail(why, "FDI image has no tracks");
	const size_t data_area = in.Word(10);
	size_t pos = HEADER + size_t(in.Word(12));
	drive->Insert(new eUdi(std::min(cylinders, eUdi::MAX_CYLINDERS), std::min(heads, eUdi::MAX_SIDES)));
	bool cut = cylinders > eUdi::MAX_CYLINDERS || heads > eUdi::MAX_SIDES;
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
			if(!BuildTrack(in, data_area, &pos, track, &cut, why))
				return false;
		}
	}
	drive->Disk()->Incomplete(cut);
	return true;
}

namespace
{
void PutWord(std::vector<byte>* out, size_t at, size_t value)
{
	(*out)[at] = byte(value);
	(*out)[at + 1] = byte(value >> 8);
}

byte Flags(const eDecodedSector& s)
{
	if(!s.has_data)
		return FLAG_NO_DATA;
	return byte((s.deleted ? FLAG_DELETED : 0) | (s.data_crc_good ? 1 << (s.n & 3) : 0));
}
} // namespace

bool StoreFdi(const eDecodedDisk& disk, std::vector<byte>* image, eLoadError* why)
{
	std::vector<byte> headers, area;
	for(int c = 0; c < disk.cylinders; ++c)
	{
		for(int h = 0; h < disk.sides; ++h)
		{
			const eDecodedTrack& t = disk.Track(c, h);
			const size_t track_data = area.size();
			const byte track_header[TRACK_HEADER] = {byte(track_data), byte(track_data >> 8), byte(track_data >> 16),
				byte(track_data >> 24), 0, 0, byte(t.sectors.size())};
			headers.insert(headers.end(), track_header, track_header + TRACK_HEADER);
			for(const eDecodedSector& s : t.sectors)
			{
				if(!s.id_crc_good)
					return Fail(why, "cylinder %d side %d: sector %d has an ID CRC error, which an FDI image cannot hold", c, h, s.r);
				const size_t offset = area.size() - track_data;
				const byte entry[SECTOR_ENTRY] = {s.c, s.h, s.r, s.n, Flags(s), byte(offset), byte(offset >> 8)};
				headers.insert(headers.end(), entry, entry + SECTOR_ENTRY);
				if(s.has_data)
					area.insert(area.end(), t.Data(s), t.Data(s) + s.Size());
			}
		}
	}
	// Track headers of at most 172 tracks of 32 sectors keep the offsets within 16 bits.
	const size_t text = HEADER + headers.size();
	image->assign(HEADER, 0);
	std::memcpy(image->data(), "FDI", 3);
	PutWord(image, 4, size_t(disk.cylinders));
	PutWord(image, 6, size_t(disk.sides));
	PutWord(image, 8, text);
	PutWord(image, 10, text + 1);
	image->insert(image->end(), headers.begin(), headers.end());
	image->push_back(0); // the description: empty
	image->insert(image->end(), area.begin(), area.end());
	return true;
}
} // namespace xDisk
