/*
 * Builds a blank formatted disk byte by byte and appends files to it. One track is written in full
 * and cloned to the others with new IDs, then the system sector is stored through the drive. That
 * sector is the only record of the next free position and the remaining room, so AddTrDosFile
 * reads it afresh for each file and needs a formatted disk in the drive.
 */
#include "disk/TrDosDisk.h"

#include <cstring>

#include "disk/Crc16.h"
#include "disk/Fdd.h"
#include "disk/TrackWriter.h"

namespace xDisk
{
namespace
{
constexpr byte interleave[TRDOS_SECTORS] = {1, 9, 2, 10, 3, 11, 4, 12, 5, 13, 6, 14, 7, 15, 8, 16};
} // namespace

void WriteStandardTrack(eUdi::eTrack* track, int cylinder, int side)
{
	track->Clear();
	eTrackWriter w{track};
	w.IndexPreamble();
	w.Put(0x4E, 40);
	for(byte sector : interleave)
	{
		w.Put(0x00, 12);
		w.Mark(0xFE);
		// Positions are taken right after the address mark, so they point at the cylinder byte
		// here and at the first data byte below, as the header index expects.
		const int id = w.pos;
		w.Put(byte(cylinder));
		w.Put(byte(side));
		w.Put(sector);
		w.Put(1);
		w.PutCrc();
		w.Put(0x4E, 22);
		w.Put(0x00, 12);
		w.Mark(0xFB);
		const int data = w.pos;
		w.Put(0x00, TRDOS_SECTOR);
		w.PutCrc();
		w.Put(0x4E, 40);
		track->AddHeader(id, data);
	}
	// Fills up to the last byte but one: the preamble and gap take 136 bytes and the slots 16 ×
	// 358 = 5728, so 6250 - 1 - 5864 = 385 remain.
	w.Put(0x4E, track->Length() - 1 - w.pos);
	w.Put(0x00);
}

namespace
{
// The standard track of cylinder 0, side 0 with the cylinder and side bytes of another
// track and their ID CRCs: the same bytes WriteStandardTrack would write there.
void CopyStandardTrack(const eUdi::eTrack& first, eUdi::eTrack* track, int cylinder, int side)
{
	// The header index is copied too and stays valid, because the fields of all standard tracks
	// lie at the same positions.
	track->CopyFrom(first);
	for(int i = 0; i < track->HeaderCount(); ++i)
	{
		const int id = track->Header(i).id;
		track->Write(id, byte(cylinder), false);
		track->Write(id + 1, byte(side), false);
		// The CRC covers the 0xFE mark and the four ID bytes, read back from the track, so the new
		// cylinder and side must already be written.
		word crc = Crc16(CRC_AFTER_SYNC, 0xFE);
		for(int k = 0; k < 4; ++k)
			crc = Crc16(crc, track->Read(id + k));
		track->Write(id + 4, byte(crc >> 8), false);
		track->Write(id + 5, byte(crc), false);
	}
}
} // namespace

void FormatTrDos(eFdd* drive)
{
	drive->Insert(new eUdi(eUdi::MAX_CYLINDERS, eUdi::MAX_SIDES));
	eUdi* disk = drive->Disk();
	// This track is the source of all the copies and must be complete before the loop starts.
	WriteStandardTrack(disk->Track(0, 0), 0, 0);
	for(int c = 0; c < eUdi::MAX_CYLINDERS; ++c)
	{
		for(int s = 0; s < eUdi::MAX_SIDES; ++s)
		{
			drive->Seek(c, s);
			if(c || s)
				CopyStandardTrack(*disk->Track(0, 0), drive->Track(), c, s);
		}
	}
	byte system[TRDOS_SECTOR] = {};
	system[SYS_FIRST_FREE_SECTOR] = 0;
	system[SYS_FIRST_FREE_TRACK] = 1;
	system[SYS_DISK_TYPE] = DISK_TYPE_80_DS;
	system[SYS_FILES] = 0;
	system[SYS_FREE_SECTORS] = byte(TRDOS_FREE_ON_BLANK);
	system[SYS_FREE_SECTORS + 1] = byte(TRDOS_FREE_ON_BLANK >> 8);
	system[SYS_TRDOS_ID] = TRDOS_ID;
	drive->WriteSector(0, 0, TRDOS_SYSTEM_SECTOR, system);
}

bool AddTrDosFile(eFdd* drive, const byte* description, const byte* sectors, eLoadError* why)
{
	byte system[TRDOS_SECTOR];
	if(!drive->ReadSector(0, 0, TRDOS_SYSTEM_SECTOR, system))
		return Fail(why, "the TR-DOS system sector is missing");
	const int files = system[SYS_FILES];
	if(files >= TRDOS_MAX_FILES)
		return Fail(why, "more files than the TR-DOS catalogue holds");
	const int length = description[TRDOS_DESCRIPTION - 1];
	const int free_sectors = system[SYS_FREE_SECTORS] | system[SYS_FREE_SECTORS + 1] << 8;
	if(free_sectors < length)
		return Fail(why, "the files do not fit on the disk");
	// Track and sector become one running number. On a blank disk that is 1 × 16 + 0 = 16; a file
	// of 20 sectors then ends at 36, which leaves track 2, sector 4 as the next free position.
	const int first = system[SYS_FIRST_FREE_TRACK] * TRDOS_SECTORS + system[SYS_FIRST_FREE_SECTOR];
	const int end = first + length;
	// A file of length 0 occupies no sector, so its `end - 1` means nothing and is not held
	// against the disk's limit.
	if(LogicalCylinder(end - 1) >= eUdi::MAX_CYLINDERS && length)
		return Fail(why, "the files run past the last cylinder of the disk");

	byte catalogue[TRDOS_SECTOR];
	// Sixteen entries fit in a sector: with 37 files present, the new one goes to sector 3 as
	// entry 5, at byte 80.
	const int catalogue_sector = files / 16 + 1;
	if(!drive->ReadSector(0, 0, catalogue_sector, catalogue))
		return Fail(why, "a TR-DOS catalogue sector is missing");
	// The disk has only been read so far, so the refusals above leave it unchanged.
	byte* entry = catalogue + (files & 15) * 16;
	std::memcpy(entry, description, TRDOS_DESCRIPTION);
	entry[14] = system[SYS_FIRST_FREE_SECTOR];
	entry[15] = system[SYS_FIRST_FREE_TRACK];
	drive->WriteSector(0, 0, catalogue_sector, catalogue);

	system[SYS_FIRST_FREE_SECTOR] = byte(end & 15);
	system[SYS_FIRST_FREE_TRACK] = byte(end >> 4);
	system[SYS_FILES] = byte(files + 1);
	system[SYS_FREE_SECTORS] = byte(free_sectors - length);
	system[SYS_FREE_SECTORS + 1] = byte((free_sectors - length) >> 8);
	drive->WriteSector(0, 0, TRDOS_SYSTEM_SECTOR, system);

	for(int i = 0; i < length; ++i)
	{
		const int w = first + i;
		if(!drive->WriteSector(LogicalCylinder(w), LogicalSide(w), LogicalSectorNumber(w), sectors + i * TRDOS_SECTOR))
			return Fail(why, "a sector of the disk is missing");
	}
	return true;
}
} // namespace xDisk
