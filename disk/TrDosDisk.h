#pragma once
// The TR-DOS disk as the TRD and SCL loaders create it: 86 cylinders × 2 sides of standard
// tracks with sixteen 256-byte sectors, a catalogue and a system sector.
//
// Standard track (6250 bytes): 80 × 0x4E, 12 × 0x00, 3 × 0xC2 (marked), 0xFC, 40 × 0x4E,
// sixteen 358-byte sector slots, 385 × 0x4E and a final 0x00. A slot: 12 × 0x00, 3 × 0xA1
// (marked), 0xFE, C, H, R, 1, ID CRC, 22 × 0x4E, 12 × 0x00, 3 × 0xA1 (marked), 0xFB,
// 256 × 0x00, data CRC, 40 × 0x4E. The slots hold the sectors interleaved 1, 9, 2, 10, ...
//
// Logical sector w lies on logical track w / 16 (cylinder w / 32, side (w / 16) AND 1),
// sector (w AND 15) + 1. The catalogue is sectors 1-8 of track 0: 128 entries of 16 bytes,
// the 14 bytes of a file's description followed by its first sector and logical track. The
// system sector is sector 9 of track 0.

#include "disk/Udi.h"
#include "base/LoadError.h"

class eFdd;

namespace xDisk
{
constexpr int TRDOS_SECTOR = 256;
constexpr int TRDOS_SECTORS = 16;
constexpr int TRDOS_DESCRIPTION = 14;
constexpr int TRDOS_MAX_FILES = 128;
constexpr int TRDOS_SYSTEM_SECTOR = 9;
constexpr int TRDOS_FREE_ON_BLANK = 2544; // 80 cylinders × 2 sides less track 0

// Offsets in the system sector.
enum eSystemSector
{
	SYS_FIRST_FREE_SECTOR = 0xE1,
	SYS_FIRST_FREE_TRACK = 0xE2,
	SYS_DISK_TYPE = 0xE3,
	SYS_FILES = 0xE4,
	SYS_FREE_SECTORS = 0xE5, // 16-bit, low byte first
	SYS_TRDOS_ID = 0xE7,
};
constexpr byte DISK_TYPE_80_DS = 0x16;
constexpr byte TRDOS_ID = 0x10;

// Writes a standard track with the given cylinder and side bytes and fills its index.
void WriteStandardTrack(eUdi::eTrack* track, int cylinder, int side);
// Puts a blank, formatted 86 × 2 TR-DOS disk into the drive (replacing its disk).
void FormatTrDos(eFdd* drive);
// Adds a file to the catalogue and copies its sectors behind the last file; false (with
// the reason) when the catalogue is full, the disk has no room or a sector is missing.
// `sectors` holds description[13] sectors of 256 bytes.
bool AddTrDosFile(eFdd* drive, const byte* description, const byte* sectors, eLoadError* why);
// Where logical sector w lies.
inline int LogicalCylinder(int w) { return w / 32; }
inline int LogicalSide(int w) { return (w / 16) & 1; }
inline int LogicalSectorNumber(int w) { return (w & 15) + 1; }
} // namespace xDisk
