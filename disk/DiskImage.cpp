/*
 * Maps type names to formats and formats to loaders through one table, which FormatByName searches
 * by name while FormatName and Load index it directly.
 */
#include "disk/DiskImage.h"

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
	bool (*load)(eFdd*, const byte*, size_t, eLoadError*);
};
// Indexed by eFormat value, so the rows must keep the enum's order: FORMAT_HOBETA is 3 and picks
// the fourth row.
const eFormatInfo formats[] = {
	{"trd", FORMAT_TRD, LoadTrd},
	{"scl", FORMAT_SCL, LoadScl},
	{"fdi", FORMAT_FDI, LoadFdi},
	{"hobeta", FORMAT_HOBETA, LoadHobeta},
	{"udi", FORMAT_UDI, LoadUdi},
	{"td0", FORMAT_TD0, LoadTd0},
};
} // namespace

bool FormatByName(const char* type, eFormat* format)
{
	// Exactly one character must follow the "$": "$c" matches, while "$" and "$cd" fall through to
	// the table and match nothing there.
	if(type && type[0] == '$' && type[1] && !type[2])
	{
		*format = FORMAT_HOBETA;
		return true;
	}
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

bool HoldsWholeDisk(eFormat format)
{
	return format != FORMAT_SCL && format != FORMAT_HOBETA && format != FORMAT_TD0;
}

const char* FormatName(eFormat format)
{
	return formats[format].name;
}

bool Load(eFdd* drive, eFormat format, const void* data, size_t size, eLoadError* why)
{
	const eFormatInfo& f = formats[format];
	// Null data with size 0 passes this check and reaches the loader.
	if(!data && size)
		return Fail(why, "no data");
	eFdd scratch;
	eLoadError reason;
	if(!f.load(&scratch, static_cast<const byte*>(data), size, &reason))
		return Fail(why, "%s", reason.Empty() ? "cannot be read" : reason.c_str());
	// The head stays where the loader left it, as if it had written the disk in this drive.
	drive->Insert(scratch.Release());
	drive->Seek(scratch.Cylinder(), scratch.Head());
	return true;
}
} // namespace xDisk
