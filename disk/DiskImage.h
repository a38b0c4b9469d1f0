#pragma once
// The disk image formats, both ways. TRD, SCL and Hobeta hold only the contents of TR-DOS
// sectors, so their loaders format a blank TR-DOS disk (TrDosDisk.h) and fill it; FDI and TD0
// describe every sector of every track and their loaders build the raw tracks from the file;
// UDI holds the raw tracks themselves.
//
// Load builds the new disk in a drive of its own and puts it into the given drive only when
// the whole image was accepted: a failed load gives the reason, returns false and leaves
// the drive's disk as it was.
//
// The writers go the other way: they decode the raw tracks (eDecodedTrack) and lay the
// sectors out as a TRD or an FDI image, EncodeImage (ImageEncoder.h) choosing between them;
// StoreUdi keeps the raw tracks as they are.

#include <cstddef>
#include <string>
#include <vector>

#include "base/LoadError.h"
#include "base/Types.h"
#include "disk/FileStamp.h"

class eFdd;
class eUdi;

namespace xDisk
{
struct eDecodedDisk;
}

namespace xDisk
{
enum eFormat
{
	FORMAT_TRD,
	FORMAT_SCL,
	FORMAT_FDI,
	FORMAT_HOBETA, // a single TR-DOS file (".$B", ".$C", ...)
	FORMAT_UDI,
	FORMAT_TD0
};

// The file a disk came from, kept by its drive so that changes can be written back.
struct eImageFile
{
	std::string path;			  // empty when the disk has no file (given as bytes)
	eFormat format = FORMAT_TRD; // the format of that file
	// False when the disk cannot be written into that file (an SCL archive, a member of a
	// ZIP): it then goes into a TRD or FDI file of its own beside it.
	bool own = true;
	size_t size = 0; // the file's size when it was read
	eFileStamp stamp; // the file as it was read, or as it was last written
};

constexpr size_t TRD_MAX_SIZE = 80 * 2 * 16 * 256;

// "trd", "scl", "fdi", "udi", "td0", and "$" with any one character for Hobeta (lowercase, as the file
// types name them); false for anything else.
bool FormatByName(const char* type, eFormat* format);
// Whether a disk can be written back into a file of the format; the others (archives of
// files such as SCL and Hobeta, and TD0, which is not written) get a TRD or FDI file of their own beside them.
bool HoldsWholeDisk(eFormat format);
const char* FormatName(eFormat format);
bool Load(eFdd* drive, eFormat format, const void* data, size_t size, eLoadError* why);

// The loaders proper: each fills an empty scratch drive; false (with the reason) when the
// image cannot be used.
bool LoadTrd(eFdd* drive, const byte* data, size_t size, eLoadError* why);
bool LoadScl(eFdd* drive, const byte* data, size_t size, eLoadError* why);
bool LoadFdi(eFdd* drive, const byte* data, size_t size, eLoadError* why);
bool LoadHobeta(eFdd* drive, const byte* data, size_t size, eLoadError* why);
// Adds a Hobeta file to the TR-DOS disk in the drive; false (the disk unchanged) when the
// file is refused or does not fit.
bool AddHobeta(eFdd* drive, const byte* data, size_t size, eLoadError* why);
// The checksum of a Hobeta header (its first 15 bytes).
word HobetaChecksum(const byte* header);
bool LoadUdi(eFdd* drive, const byte* data, size_t size, eLoadError* why);
// Every track of the disk as it is, bytes and marks.
void StoreUdi(const eUdi& disk, std::vector<byte>* image);
// The CRC-32 a UDI file ends with, over its bytes before it.
dword UdiCrc(const byte* data, size_t size);
bool LoadTd0(eFdd* drive, const byte* data, size_t size, eLoadError* why);
// The CRC of Teledisk images (polynomial A097, not reflected), continued from `crc`.
word Td0Crc(word crc, const byte* data, size_t size);

// The writers, from the decoded tracks. StoreTrd takes the sectors of cylinders 0-79
// (which must all be there: EncodeImage checks that first) and writes at least `min_size`
// bytes, more when a later sector holds anything but zeros. StoreFdi writes every track of
// the disk as found.
void StoreTrd(const eDecodedDisk& disk, size_t min_size, std::vector<byte>* image);
bool StoreFdi(const eDecodedDisk& disk, std::vector<byte>* image, eLoadError* why);
} // namespace xDisk
