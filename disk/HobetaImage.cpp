// Hobeta: one TR-DOS file as a 17-byte header and its sectors. The header holds the 13
// bytes of the file's catalogue description (name, type letter, two words), the space it
// takes (a word of sectors × 256, so byte 14 is the sector count) and a checksum of the 15
// bytes before it: 257 × their sum + 105, a 16-bit word. The file goes on a blank TR-DOS
// disk, or is added to a disk (only when it fits whole). A BASIC program gets a "boot"
// beside it that runs it, the way TR-DOS users start a program, unless the disk has one.

#include <algorithm>
#include <cstring>
#include <vector>

#include "disk/DiskImage.h"
#include "disk/Fdd.h"
#include "disk/TrDosDisk.h"

namespace xDisk
{
namespace
{
constexpr size_t HEADER = 17;
constexpr size_t CHECKED = 15;
constexpr int NAME = 8, TYPE_AT = 8, SECTORS_AT = 14, CHECKSUM_AT = 15;
constexpr byte BASIC = 'B';
constexpr byte BOOT_NAME[NAME] = {'b', 'o', 'o', 't', ' ', ' ', ' ', ' '};

// 10 RANDOMIZE USR 15619: REM : RUN "name": TR-DOS's entry runs the rest of the line as its
// command. After the program TR-DOS keeps 80 AA and the line to start at.
std::vector<byte> BootProgram(const byte* name)
{
	std::vector<byte> line = {0xF9, 0xC0, '1', '5', '6', '1', '9', 0x0E, 0x00, 0x00, 0x03, 0x3D, 0x00, ':', 0xEA, ':', 0xF7, '"'};
	int length = NAME;
	while(length > 0 && name[length - 1] == ' ')
		--length;
	line.insert(line.end(), name, name + length);
	line.push_back('"');
	line.push_back(0x0D);
	std::vector<byte> program = {0x00, 0x0A, byte(line.size()), byte(line.size() >> 8)};
	program.insert(program.end(), line.begin(), line.end());
	return program;
}

bool AddBoot(eFdd* drive, const byte* name, eLoadError* why)
{
	const std::vector<byte> program = BootProgram(name);
	std::vector<byte> sector(TRDOS_SECTOR, 0);
	std::memcpy(sector.data(), program.data(), program.size());
	const size_t end = program.size();
	sector[end] = 0x80, sector[end + 1] = 0xAA, sector[end + 2] = 10, sector[end + 3] = 0;
	byte description[TRDOS_DESCRIPTION] = {};
	std::memcpy(description, BOOT_NAME, NAME);
	description[TYPE_AT] = BASIC;
	for(int i : {9, 11}) // the length with the variables, then where they start: no variables
		description[i] = byte(end), description[i + 1] = byte(end >> 8);
	description[13] = 1;
	return AddTrDosFile(drive, description, sector.data(), why);
}
} // namespace

word HobetaChecksum(const byte* header)
{
	unsigned sum = 0;
	for(size_t i = 0; i < CHECKED; ++i)
		sum += header[i];
	return word(257 * sum + 105);
}

namespace
{
// The checked header and the file's sectors (a short last sector padded with zeros).
bool ReadHobeta(const byte* data, size_t size, byte* description, std::vector<byte>* body, eLoadError* why)
{
	if(size < HEADER)
		return Fail(why, "a Hobeta file has a 17-byte header; this one is %zu bytes long", size);
	const word stored = word(data[CHECKSUM_AT] | data[CHECKSUM_AT + 1] << 8);
	if(stored != HobetaChecksum(data))
		return Fail(why, "the Hobeta header's checksum is %04X, its bytes give %04X", stored, HobetaChecksum(data));
	const int sectors = data[SECTORS_AT];
	if(sectors == 0)
		return Fail(why, "the Hobeta file holds no sectors");
	const size_t bytes = size - HEADER, wanted = size_t(sectors) * TRDOS_SECTOR;
	if(bytes + TRDOS_SECTOR <= wanted)
		return Fail(why, "the Hobeta file holds %zu bytes, not the %d sectors its header gives", bytes, sectors);
	body->assign(wanted, 0);
	std::memcpy(body->data(), data + HEADER, std::min(bytes, wanted));
	std::memcpy(description, data, TRDOS_DESCRIPTION - 1);
	description[TRDOS_DESCRIPTION - 1] = byte(sectors);
	return true;
}

// Whether the disk's catalogue has a file of this name and type.
bool HasFile(eFdd* drive, const byte* name, byte type)
{
	byte catalogue[TRDOS_SECTOR];
	for(int s = 1; s <= 8; ++s)
	{
		if(!drive->ReadSector(0, 0, s, catalogue))
			return false;
		for(int e = 0; e < 16; ++e)
		{
			const byte* entry = catalogue + e * 16;
			if(entry[0] == 0)
				return false;
			if(!std::memcmp(entry, name, NAME) && entry[TYPE_AT] == type)
				return true;
		}
	}
	return false;
}

// Whether `files` more files of `sectors` sectors in all fit the disk, every sector they
// need there, so that adding them cannot stop half way.
bool Fits(eFdd* drive, int files, int sectors, eLoadError* why)
{
	byte system[TRDOS_SECTOR];
	if(!drive->ReadSector(0, 0, TRDOS_SYSTEM_SECTOR, system) || system[SYS_TRDOS_ID] != TRDOS_ID)
		return Fail(why, "the disk in the drive is not a TR-DOS disk");
	const int present = system[SYS_FILES];
	const int free_sectors = system[SYS_FREE_SECTORS] | system[SYS_FREE_SECTORS + 1] << 8;
	if(present + files > TRDOS_MAX_FILES)
		return Fail(why, "the disk's catalogue is full");
	if(free_sectors < sectors)
		return Fail(why, "the file needs %d sectors, the disk has %d free", sectors, free_sectors);
	byte sector[TRDOS_SECTOR];
	const int first = system[SYS_FIRST_FREE_TRACK] * TRDOS_SECTORS + system[SYS_FIRST_FREE_SECTOR];
	for(int w = first; w < first + sectors; ++w)
	{
		if(!drive->ReadSector(LogicalCylinder(w), LogicalSide(w), LogicalSectorNumber(w), sector))
			return Fail(why, "a sector the file needs is missing from the disk");
	}
	for(int k = present; k < present + files; ++k)
	{
		if(!drive->ReadSector(0, 0, k / 16 + 1, sector))
			return Fail(why, "a TR-DOS catalogue sector is missing");
	}
	return true;
}
} // namespace

bool AddHobeta(eFdd* drive, const byte* data, size_t size, eLoadError* why)
{
	byte description[TRDOS_DESCRIPTION];
	std::vector<byte> body;
	if(!ReadHobeta(data, size, description, &body, why))
		return false;
	// A BASIC program gets a boot to run it, unless it is the boot or the disk has one.
	const bool boot = description[TYPE_AT] == BASIC && !HasFile(drive, BOOT_NAME, BASIC) && std::memcmp(data, BOOT_NAME, NAME);
	const int sectors = description[TRDOS_DESCRIPTION - 1] + (boot ? 1 : 0);
	if(!Fits(drive, boot ? 2 : 1, sectors, why))
		return false;
	return AddTrDosFile(drive, description, body.data(), why) && (!boot || AddBoot(drive, data, why));
}

bool LoadHobeta(eFdd* drive, const byte* data, size_t size, eLoadError* why)
{
	FormatTrDos(drive); // a scratch drive: a refused file leaves nothing behind
	return AddHobeta(drive, data, size, why);
}
} // namespace xDisk
