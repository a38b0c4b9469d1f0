// Teledisk (TD0) images: a 12-byte header ("TD", or "td" when everything after it is one
// LZSS/adaptive-Huffman stream, see Td0Lzhuf.h), an optional comment, then per track a
// 4-byte header (sector count, cylinder, head, CRC) and per sector a 6-byte header (the
// ID's C H R N, flags, CRC) with its data block: a length, a method (0 raw, 1 a repeated
// pair, 2 runs of literals and repeated patterns) and the encoded bytes. A track whose
// sector count is FF ends the image. The CRCs are 16-bit (polynomial A097, preset 0, not
// reflected); the header's and the comment's are checked in full, a track's by its low
// byte; a sector's is never reason to refuse one. The sectors are laid out as a formatter
// writes them, with their data CRCs bad where the image says so and deleted data marks.
//
// The old advanced compression of 1.x images (LZW) and images of several volumes are
// refused with the reason.

#include <algorithm>
#include <cstring>
#include <map>
#include <memory>
#include <utility>
#include <vector>

#include "disk/DiskImage.h"
#include "disk/Fdd.h"
#include "disk/Td0Lzhuf.h"
#include "disk/TrackWriter.h"

namespace xDisk
{
namespace
{
constexpr size_t HEADER = 12, COMMENT_HEADER = 10;
constexpr byte NEW_COMPRESSION = 0x20;
constexpr byte STEP_COMMENT = 0x80;
constexpr byte END_OF_IMAGE = 0xFF;
constexpr byte SECTOR_CRC_ERROR = 0x02, SECTOR_DELETED = 0x04, SECTOR_SKIPPED = 0x10, SECTOR_NO_DATA = 0x20;
constexpr int MAX_SIZE_CODE = 6;

// The bytes after the header, raw or through the decoder.
class eSource
{
public:
	eSource(const byte* data, size_t size, bool packed) : data(data), size(size)
	{
		if(packed)
			lzhuf = std::make_unique<eTd0Lzhuf>(data, size);
	}
	bool Get(byte* v)
	{
		if(lzhuf)
			return lzhuf->Get(v);
		if(pos >= size)
			return false;
		*v = data[pos++];
		return true;
	}
	bool Get(byte* to, size_t n)
	{
		for(size_t i = 0; i < n; ++i)
		{
			if(!Get(to + i))
				return false;
		}
		return true;
	}

private:
	const byte* data;
	size_t size;
	size_t pos = 0;
	std::unique_ptr<eTd0Lzhuf> lzhuf;
};

struct eSector
{
	byte id[4]; // C H R N
	byte flags;
	std::vector<byte> data; // empty: an ID without data
};
struct eTrack
{
	int cylinder, head;
	std::vector<eSector> sectors;
	bool overfull = false; // more sectors than a track holds: those past it were dropped
};

bool Word16(eSource& in, word* v)
{
	byte b[2];
	if(!in.Get(b, 2))
		return false;
	*v = word(b[0] | b[1] << 8);
	return true;
}

// Decodes one data block into `out` (the sector's size).
bool ReadData(eSource& in, std::vector<byte>* out, eLoadError* why)
{
	word length;
	byte method;
	if(!Word16(in, &length) || length == 0 || !in.Get(&method))
		return Fail(why, "the TD0 image ends inside a sector's data");
	std::vector<byte> block(length - 1);
	if(!in.Get(block.data(), block.size()))
		return Fail(why, "the TD0 image ends inside a sector's data");
	std::vector<byte>& d = *out;
	const size_t size = d.size();
	size_t at = 0;
	auto repeat = [&](const byte* pattern, size_t n, size_t times) {
		for(size_t t = 0; t < times && at < size; ++t)
			for(size_t i = 0; i < n && at < size; ++i)
				d[at++] = pattern[i];
	};
	switch(method)
	{
	case 0: std::copy_n(block.begin(), std::min(size, block.size()), d.begin()); return true;
	case 1:
		if(block.size() < 4)
			return Fail(why, "a TD0 sector's repeated pair is cut short");
		repeat(block.data() + 2, 2, size_t(block[0] | block[1] << 8));
		return true;
	case 2:
		for(size_t p = 0; at < size && p + 2 <= block.size();)
		{
			const size_t k = block[p], n = block[p + 1];
			p += 2;
			const size_t bytes = k ? 2 * k : n;
			if(bytes > block.size() - p)
				return Fail(why, "a TD0 sector's run-length data is cut short");
			repeat(block.data() + p, bytes, k ? n : 1);
			p += bytes;
		}
		return true;
	default: return Fail(why, "a TD0 sector is coded by method %d, which is not known", method);
	}
}

bool ReadTrack(eSource& in, const byte* header, eTrack* track, eLoadError* why)
{
	const int count = header[0];
	track->cylinder = header[1];
	track->head = header[2] & 1;
	size_t held = 0;
	for(int s = 0; s < count; ++s)
	{
		byte h[6];
		if(!in.Get(h, sizeof(h)))
			return Fail(why, "the TD0 image ends inside cylinder %d head %d", track->cylinder, track->head);
		eSector sector{{h[0], h[1], h[2], h[3]}, h[4], {}};
		if(!(h[4] & (SECTOR_SKIPPED | SECTOR_NO_DATA)) && h[3] <= 7)
		{
			if(h[3] > MAX_SIZE_CODE)
				return Fail(why, "a TD0 sector of %d bytes is larger than a track", 128 << h[3]);
			sector.data.assign(size_t(128) << h[3], 0);
			if(!ReadData(in, &sector.data, why))
				return false;
		}
		if(h[4] & SECTOR_SKIPPED)
			continue;
		// Only what a track can hold is kept, so that an image cannot claim more memory than
		// a disk has, however many sectors it gives.
		held += sector.data.size();
		if(held > size_t(eUdi::TRACK_LENGTH) || track->sectors.size() == size_t(eUdi::eTrack::MAX_HEADERS))
			track->overfull = true;
		else
			track->sectors.push_back(std::move(sector));
	}
	return true;
}

// Lays the sectors out as a formatter does: gap, sync, ID with its CRC, gap, sync, data
// with its CRC (inverted when the image says the data had a CRC error). False when not all
// of the image's sectors are on the track.
bool LayOut(const eTrack& from, eUdi::eTrack* track)
{
	track->Clear();
	eTrackWriter w{track};
	w.IndexPreamble();
	const int room = track->Length() - 1;
	for(const eSector& s : from.sectors)
	{
		const int n = int(s.data.size());
		if(w.pos + 62 + (n ? 40 + n : 0) > room || track->HeaderCount() >= eUdi::eTrack::MAX_HEADERS)
			return false;
		w.Put(0x4E, 40);
		w.Put(0x00, 12);
		w.Mark(0xFE);
		const int id = w.pos;
		for(byte b : s.id)
			w.Put(b);
		w.PutCrc();
		int data = -1;
		if(n)
		{
			w.Put(0x4E, 22);
			w.Put(0x00, 12);
			w.Mark(s.flags & SECTOR_DELETED ? 0xF8 : 0xFB);
			data = w.pos;
			for(byte b : s.data)
				w.Put(b);
			w.PutCrc(s.flags & SECTOR_CRC_ERROR ? word(~w.crc) : w.crc);
		}
		track->AddHeader(id, data);
	}
	w.Put(0x4E, room - w.pos);
	return !from.overfull;
}

bool SkipComment(eSource& in, eLoadError* why)
{
	byte h[COMMENT_HEADER];
	if(!in.Get(h, sizeof(h)))
		return Fail(why, "the TD0 image ends inside its comment");
	const size_t length = size_t(h[2] | h[3] << 8);
	std::vector<byte> text(length);
	if(!in.Get(text.data(), length))
		return Fail(why, "the TD0 image ends inside its comment");
	word crc = Td0Crc(0, h + 2, COMMENT_HEADER - 2);
	crc = Td0Crc(crc, text.data(), length);
	if(crc != word(h[0] | h[1] << 8))
		return Fail(why, "the TD0 comment's CRC does not match it");
	return true;
}
} // namespace

word Td0Crc(word crc, const byte* data, size_t size)
{
	for(size_t i = 0; i < size; ++i)
	{
		crc ^= word(data[i] << 8);
		for(int bit = 0; bit < 8; ++bit)
			crc = word(crc & 0x8000 ? (crc << 1) ^ 0xA097 : crc << 1);
	}
	return crc;
}

bool LoadTd0(eFdd* drive, const byte* data, size_t size, eLoadError* why)
{
	if(size < HEADER || !((data[0] == 'T' && data[1] == 'D') || (data[0] == 't' && data[1] == 'd')))
		return Fail(why, "not a Teledisk image (no TD at its start)");
	if(Td0Crc(0, data, 10) != word(data[10] | data[11] << 8))
		return Fail(why, "the Teledisk header's CRC does not match it");
	if(data[2] != 0)
		return Fail(why, "this is volume %d of a Teledisk set; only single images are read", data[2] + 1);
	const bool packed = data[0] == 't';
	if(packed && data[4] < NEW_COMPRESSION)
		return Fail(why, "the old advanced compression of Teledisk %d.%d is not read", data[4] >> 4, data[4] & 15);
	eSource in(data + HEADER, size - HEADER, packed);
	if((data[7] & STEP_COMMENT) && !SkipComment(in, why))
		return false;
	// A track given again replaces the one before, as it would on the disk.
	std::map<std::pair<int, int>, eTrack> tracks;
	int cylinders = 0, sides = data[9] == 1 ? 1 : 2;
	for(;;)
	{
		byte h[4];
		if(!in.Get(h, 1))
			return Fail(why, "the TD0 image ends before its end mark");
		if(h[0] == END_OF_IMAGE)
			break;
		if(!in.Get(h + 1, 3))
			return Fail(why, "the TD0 image ends inside a track header");
		if(byte(Td0Crc(0, h, 3)) != h[3])
			return Fail(why, "the CRC of the TD0 track header of cylinder %d does not match it", h[1]);
		eTrack track;
		if(!ReadTrack(in, h, &track, why))
			return false;
		cylinders = std::max(cylinders, track.cylinder + 1);
		sides = std::max(sides, track.head + 1);
		tracks[{track.cylinder, track.head}] = std::move(track);
	}
	if(tracks.empty())
		return Fail(why, "the TD0 image holds no tracks");
	eUdi* disk = new eUdi(std::min(cylinders, int(eUdi::MAX_CYLINDERS)), sides);
	drive->Insert(disk);
	bool cut = cylinders > eUdi::MAX_CYLINDERS;
	for(const auto& [where, t] : tracks)
	{
		eUdi::eTrack* track = disk->Track(t.cylinder, t.head);
		if(track && track->HasData())
			cut |= !LayOut(t, track);
	}
	disk->Incomplete(cut);
	return true;
}
} // namespace xDisk
