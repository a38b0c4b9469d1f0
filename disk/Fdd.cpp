/*
 * Holds the disk in a drive and keeps the head position and byte rate in step with it. Sector
 * access goes through FindSector, which moves the head, so ReadSector and WriteSector then work on
 * Track(), the track under the head. Whatever changes the disk or the position ends in Seek, which
 * recomputes the byte rate.
 */
#include "disk/Fdd.h"

#include <algorithm>
#include <cstring>

#include "disk/Crc16.h"
#include "base/Report.h"

eFdd::~eFdd()
{
	SAFE_DELETE(disk);
}

void eFdd::Insert(eUdi* d)
{
	// Inserting the disk already in the drive must not delete it, but still resets its file and
	// change flags.
	if(d != disk)
		SAFE_DELETE(disk);
	disk = d;
	file = {};
	changed = write_back_pending = false;
	Seek(cylinder, head);
}

eUdi* eFdd::Release()
{
	eUdi* d = disk;
	disk = nullptr;
	// With the disk gone, this Seek sets the byte rate back to that of a standard track.
	Seek(cylinder, head);
	return d;
}

void eFdd::Seek(int c, int h)
{
	cylinder = std::clamp(c, 0, eUdi::MAX_CYLINDERS - 1);
	head = std::clamp(h, 0, eUdi::MAX_SIDES - 1);
	// Uses the track just selected, so the position must be set first: 6250 bytes give 3500000 /
	// 31250 = 112.
	t_per_byte = 3500000 / (5 * TimingLength());
}

bool eFdd::Open(const char* type, const void* data, unsigned int size, eLoadError* why)
{
	eLoadError reason;
	xDisk::eFormat format;
	const bool loaded = xDisk::FormatByName(type, &format) ? xDisk::Load(this, format, data, size, &reason)
														  : Fail(&reason, "is not a disk image type");
	if(loaded)
		return true;
	if(why)
		*why = reason;
	else
		ReportError("disk image (%s): %s", type ? type : "?", reason.c_str());
	return false;
}

const eUdi::eTrack::eHeader* eFdd::FindSector(int c, int h, int sector)
{
	if(!disk || c < 0 || c >= eUdi::MAX_CYLINDERS || h < 0 || h >= eUdi::MAX_SIDES)
		return nullptr;
	Seek(c, h);
	const eUdi::eTrack* t = Track();
	for(int i = 0; i < t->HeaderCount(); ++i)
	{
		const eUdi::eTrack::eHeader& hd = t->Header(i);
		// The ID field holds cylinder, side, sector number and size code, so the number is at
		// offset 2.
		if(t->Read(hd.id + 2) == sector && t->SectorSize(hd) == 256)
			return &hd;
	}
	return nullptr;
}

bool eFdd::WriteSector(int c, int h, int sector, const byte* data)
{
	const eUdi::eTrack::eHeader* hd = FindSector(c, h, sector);
	if(!hd || hd->data < 0)
		return false;
	eUdi::eTrack* t = Track();
	// The CRC also covers the mark byte just before the data, read from the track so that a
	// deleted-data mark still gives a matching CRC.
	word crc = xDisk::Crc16(xDisk::CRC_AFTER_SYNC, t->Read(hd->data - 1));
	for(int i = 0; i < 256; ++i)
	{
		t->Write(hd->data + i, data[i], false);
		crc = xDisk::Crc16(crc, data[i]);
	}
	// The CRC is stored high byte first, right after the 256 data bytes.
	t->Write(hd->data + 256, byte(crc >> 8), false);
	t->Write(hd->data + 257, byte(crc), false);
	return true;
}

bool eFdd::ReadSector(int c, int h, int sector, byte* data)
{
	const eUdi::eTrack::eHeader* hd = FindSector(c, h, sector);
	if(!hd || hd->data < 0)
		return false;
	for(int i = 0; i < 256; ++i)
		data[i] = Track()->Read(hd->data + i);
	return true;
}

bool eFdd::BootExist()
{
	static const char boot[] = "boot    B"; // with its terminating zero
	bool found = false;
	for(int sector = 0; sector <= 8 && !found; ++sector)
	{
		byte s[256];
		if(!ReadSector(0, 0, sector, s))
			continue;
		int p = 0;
		size_t matched = 0;
		for(; p < 256 && matched < sizeof(boot); ++p)
		{
			if(s[p] == byte(boot[matched]))
			{
				++matched;
				--p; // the next character is searched from this same position
			}
		}
		found = matched == sizeof(boot);
	}
	// Reading the sectors moved the head, so it is left at cylinder 0, side 0, whether or not a
	// boot was found.
	Seek(0, 0);
	return found;
}
