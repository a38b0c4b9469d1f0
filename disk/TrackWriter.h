#pragma once
// eTrackWriter: writes raw bytes one after another along a track, as a formatter would,
// running the field CRC over them. Mark writes the three marked A1 sync bytes and an
// address mark, after which the CRC starts over; PutCrc writes a CRC (the running one, or
// any other, e.g. a deliberately wrong one) high byte first.

#include "disk/Crc16.h"
#include "disk/Udi.h"

namespace xDisk
{
struct eTrackWriter
{
	eUdi::eTrack* track;
	int pos = 0;
	word crc = 0;

	void Put(byte value, int count = 1, bool marked = false)
	{
		for(int i = 0; i < count; ++i)
		{
			track->Write(pos++, value, marked);
			crc = Crc16(crc, value);
		}
	}
	void Mark(byte mark)
	{
		Put(0xA1, 3, true);
		crc = CRC_AFTER_SYNC;
		Put(mark);
	}
	// The start of a formatted track: gap 4a, sync, the three marked C2 and the index mark.
	void IndexPreamble()
	{
		Put(0x4E, 80);
		Put(0x00, 12);
		Put(0xC2, 3, true);
		Put(0xFC);
	}
	void PutCrc() { PutCrc(crc); }
	void PutCrc(word c)
	{
		Put(byte(c >> 8));
		Put(byte(c));
	}
};
} // namespace xDisk
