#include "disk/DiskImage.h"

#include <cstdio>
#include <cstring>

#include "disk/Fdd.h"

namespace xDisk
{
namespace
{
struct eFormatInfo
{
	const char* name;
	eFormat format;
	bool (*load)(eFdd*, const byte*, size_t, const char**);
};
const eFormatInfo formats[] = {
	{"trd", FORMAT_TRD, LoadTrd},
	{"scl", FORMAT_SCL, LoadScl},
	{"fdi", FORMAT_FDI, LoadFdi},
};
} // namespace

bool FormatByName(const char* type, eFormat* format)
{
	for(const eFormatInfo& f : formats)
	{
		if(type && std::strcmp(type, f.name) == 0)
		{
			*format = f.format;
			return true;
		}
	}
	return false;
}

bool LoadFailed(const char* what, const char* why)
{
	std::fprintf(stderr, "disk image (%s): %s\n", what ? what : "?", why);
	return false;
}

bool Load(eFdd* drive, eFormat format, const void* data, size_t size)
{
	const eFormatInfo& f = formats[format];
	if(!data && size)
		return LoadFailed(f.name, "no data");
	eFdd scratch;
	const char* why = "cannot be read";
	if(!f.load(&scratch, static_cast<const byte*>(data), size, &why))
		return LoadFailed(f.name, why);
	// The head stays where the loader left it, as if it had written the disk in this drive.
	drive->Insert(scratch.Release());
	drive->Seek(scratch.Cylinder(), scratch.Head());
	return true;
}
} // namespace xDisk
