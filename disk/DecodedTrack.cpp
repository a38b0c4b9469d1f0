/*
 * Turns the indexed headers of a raw track into sectors, recomputing the CRC of each ID and data
 * field and comparing it with the two bytes stored behind it. The data of a track's sectors share
 * one buffer and a sector keeps only its offset there, so its data is read through the track that
 * holds it. The whole-disk decoder runs this over the full track table, and the comparison looks
 * at decoded results alone.
 */
#include "disk/DecodedTrack.h"

#include <algorithm>
#include <cstring>

#include "disk/Crc16.h"

namespace xDisk
{
namespace
{
// A byte at a position (never negative here) taken round the revolution.
byte At(const eUdi::eTrack& t, int pos)
{
	return t.Read(pos < t.Length() ? pos : pos % t.Length());
}

bool CrcFollows(const eUdi::eTrack& t, int pos, word crc)
{
	return (At(t, pos) << 8 | At(t, pos + 1)) == crc;
}
} // namespace

eDecodedTrack::eDecodedTrack(const eUdi::eTrack* track)
{
	if(!track || !track->HasData() || track->Length() <= 0)
		return;
	const eUdi::eTrack& t = *track;
	sectors.reserve(size_t(t.HeaderCount()));
	bytes.reserve(size_t(t.HeaderCount()) * 256);
	for(int i = 0; i < t.HeaderCount(); ++i)
	{
		const eUdi::eTrack::eHeader& h = t.Header(i);
		eDecodedSector s = {At(t, h.id), At(t, h.id + 1), At(t, h.id + 2), At(t, h.id + 3), false, false, false, false, -1};
		// The index points at C, just behind the 0xFE mark, so the mark is fed into the CRC by
		// hand before the four ID bytes.
		word crc = Crc16(CRC_AFTER_SYNC, 0xFE);
		for(int k = 0; k < 4; ++k)
			crc = Crc16(crc, At(t, h.id + k));
		s.id_crc_good = CrcFollows(t, h.id + 4, crc);
		if(h.data >= 0)
		{
			const byte mark = At(t, h.data - 1);
			s.has_data = true;
			s.deleted = mark == 0xF8;
			// An offset stays valid when a later resize moves the buffer; for the same reason the
			// write pointer is taken only after the resize.
			s.data = int(bytes.size());
			bytes.resize(bytes.size() + size_t(s.Size()));
			byte* out = bytes.data() + s.data;
			crc = Crc16(CRC_AFTER_SYNC, mark);
			for(int k = 0; k < s.Size(); ++k)
			{
				out[k] = At(t, h.data + k);
				crc = Crc16(crc, out[k]);
			}
			s.data_crc_good = CrcFollows(t, h.data + s.Size(), crc);
		}
		sectors.push_back(s);
	}
}

const eDecodedSector* eDecodedTrack::Damaged() const
{
	for(const eDecodedSector& s : sectors)
	{
		if(!s.id_crc_good || !s.has_data || !s.data_crc_good)
			return &s;
	}
	return nullptr;
}

eDecodedDisk::eDecodedDisk(const eUdi& disk) : cylinders(disk.Cylinders()), sides(disk.Sides())
{
	tracks.reserve(size_t(eUdi::MAX_CYLINDERS) * eUdi::MAX_SIDES);
	// Side is the inner loop because Track() finds a track at cylinder * MAX_SIDES + side.
	for(int c = 0; c < eUdi::MAX_CYLINDERS; ++c)
		for(int h = 0; h < eUdi::MAX_SIDES; ++h)
			tracks.emplace_back(disk.Track(c, h));
}

bool SameSectors(const eDecodedTrack& a, const eDecodedTrack& b)
{
	auto same = [&](const eDecodedSector& x, const eDecodedSector& y) {
		if(x.c != y.c || x.h != y.h || x.r != y.r || x.n != y.n || x.id_crc_good != y.id_crc_good || x.has_data != y.has_data ||
			x.deleted != y.deleted || x.data_crc_good != y.data_crc_good)
			return false;
		// N was found equal above, so both sectors have the same Size() and the comparison stays
		// inside both buffers.
		return !x.has_data || std::memcmp(a.Data(x), b.Data(y), size_t(x.Size())) == 0;
	};
	return std::equal(a.sectors.begin(), a.sectors.end(), b.sectors.begin(), b.sectors.end(), same);
}
} // namespace xDisk
