#pragma once
// The disk image loaders. TRD and SCL hold only the contents of TR-DOS sectors, so their
// loaders format a blank TR-DOS disk (TrDosDisk.h) and fill it; FDI describes every sector
// of every track and its loader builds the raw tracks from the file.
//
// Load builds the new disk in a drive of its own and puts it into the given drive only when
// the whole image was accepted: a failed load says why on standard error, returns false and
// leaves the drive's disk as it was. Images are only read; nothing is written back.

#include <cstddef>

#include "machine/Types.h"

class eFdd;

namespace xDisk
{
enum eFormat
{
	FORMAT_TRD,
	FORMAT_SCL,
	FORMAT_FDI
};

// "trd", "scl", "fdi" (lowercase, as the file types name them); false for anything else.
bool FormatByName(const char* type, eFormat* format);
bool Load(eFdd* drive, eFormat format, const void* data, size_t size);

// The loaders proper: each fills an empty scratch drive; false (with the reason in `why`)
// when the image cannot be used.
bool LoadTrd(eFdd* drive, const byte* data, size_t size, const char** why);
bool LoadScl(eFdd* drive, const byte* data, size_t size, const char** why);
bool LoadFdi(eFdd* drive, const byte* data, size_t size, const char** why);

// Prints "disk image (<what>): <why>" on standard error; returns false.
bool LoadFailed(const char* what, const char* why);
} // namespace xDisk
