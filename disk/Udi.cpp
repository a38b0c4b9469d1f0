/*
 * Gives each disk one zeroed block, hands its tracks their slices of it and derives the sector
 * index from the track bytes. The tracks own nothing: their pointers end with the disk, and tracks
 * outside its size keep null ones. Index changes alone do not raise the write count.
 */
#include "disk/Udi.h"

#include <algorithm>
#include <atomic>
#include <cstring>

namespace
{
std::atomic<std::uint64_t> disks_made{0};
}

// Counting starts at 1, so no disk gets serial 0 before the counter wraps.
eUdi::eUdi(int c, int s) : serial(++disks_made), cylinders(std::clamp(c, 0, MAX_CYLINDERS)), sides(std::clamp(s, 0, MAX_SIDES))
{
	storage = new byte[size_t(cylinders) * sides * TRACK_STORAGE]();
	for(int cyl = 0; cyl < cylinders; ++cyl)
	{
		for(int side = 0; side < sides; ++side)
		{
			eTrack& t = tracks[cyl][side];
			t.length = TRACK_LENGTH;
			t.data = storage + size_t(cyl * sides + side) * TRACK_STORAGE;
			t.marks = t.data + TRACK_LENGTH;
		}
	}
}

eUdi::~eUdi()
{
	delete[] storage;
}

void eUdi::eTrack::Write(int pos, byte value, bool marker)
{
	if(!InRange(pos))
		return;
	data[pos] = value;
	++writes;
	// Position 13 has its mark in bit 5 of marks[1].
	const byte bit = byte(1 << (pos & 7));
	marks[pos >> 3] = byte(marker ? marks[pos >> 3] | bit : marks[pos >> 3] & ~bit);
}

void eUdi::eTrack::Clear()
{
	header_count = 0;
	if(!data)
		return;
	++writes;
	std::memset(data, 0, length);
	std::memset(marks, 0, (length + 7) / 8);
}

bool eUdi::eTrack::CopyFrom(const eTrack& other)
{
	if(!data || !other.data || length != other.length)
		return false;
	++writes;
	std::memcpy(data, other.data, length);
	std::memcpy(marks, other.marks, (length + 7) / 8);
	std::copy(other.headers, other.headers + other.header_count, headers);
	header_count = other.header_count;
	return true;
}

bool eUdi::eTrack::AddHeader(int id, int data_pos)
{
	if(header_count >= MAX_HEADERS)
		return false;
	headers[header_count++] = {id, data_pos};
	return true;
}

int eUdi::eTrack::FindDataSync(int p, int end) const
{
	for(; p < end; ++p)
	{
		if(data[p] == 0xA1 && Marked(p) && !Marked(p + 1))
			return p;
	}
	return -1;
}

void eUdi::eTrack::Update()
{
	header_count = 0;
	if(!data)
		return;
	// An ID found below this limit has its mark, four bytes and CRC inside the track; one that
	// runs across the track's end is not indexed.
	const int last = length - 8;
	// A track with more headers than the index holds keeps the first MAX_HEADERS of them.
	for(int p = 0; p < last && header_count < MAX_HEADERS; ++p)
	{
		if(data[p] != 0xA1 || !Marked(p) || data[p + 1] != 0xFE)
			continue;
		// `p` is the last sync byte, so the mark, the four ID bytes and the CRC end at p + 7. On a
		// standard track the data sync then ends at q + 36, inside the window.
		const int q = p + 8;
		const int end = std::min(q + DATA_WINDOW, last);
		const int sync = FindDataSync(q, end);
		int data_pos = -1;
		if(sync >= 0 && (data[sync + 1] == 0xFB || data[sync + 1] == 0xF8))
			data_pos = sync + 2;
		// An ID without a usable data mark is still indexed. Near the track's end `end` can lie
		// below `q`; the larger of the two keeps the scan moving forward.
		headers[header_count++] = {p + 2, data_pos};
		// The next ID may start at that sync byte; the loop's ++p is taken back here.
		p = (sync >= 0 ? sync : std::max(end, q)) - 1;
	}
}
