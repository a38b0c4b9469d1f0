#pragma once
// eFileType: one static object per kind of file the system opens or writes, registered in
// one list at start-up and found by the extension of a file name. A type gets the whole
// file in memory and routes it to the module that understands it: tapes to the tape
// recorder, disk images to the floppy controller, snapshots to the snapshot module, ZIP
// archives back into this registry one member at a time. No type keeps the buffer.
//
// Open and Store say why they failed through one eLoadError; the handler adds the file's
// name and reports it to the user once (ReportFileError).

#include <cstddef>

#include "base/LoadError.h"
#include "base/Registry.h"

namespace xPlatform
{
class eFileType : public eList<eFileType>
{
public:
	virtual bool Open(const void* data, size_t data_size, eLoadError* why) = 0;
	// Opens the file `path`, read whole into `data`. A type whose image keeps the file it
	// came from (a disk writes its changes back there) takes the path; the others open the
	// bytes alone, as Open does, which opens them as the image of no file.
	virtual bool OpenFrom(const char* /*path*/, const void* data, size_t data_size, eLoadError* why)
	{
		return Open(data, data_size, why);
	}
	virtual bool Store(const char* /*name*/, eLoadError* why) { return Fail(why, "files of this type are not written"); }
	virtual bool CanOpen() const { return true; }
	virtual const char* Extension() const = 0;

	// The type whose extension (after the last '.', folded to lowercase; the whole name
	// when there is none) matches, or null.
	static eFileType* FindByName(const char* name);

protected:
	eFileType() = default;
};

// The one report of a failed open or store: "<name>: <why>" on the status line and on
// standard error. Returns false.
bool ReportFileError(const char* name, const eLoadError& why);
} // namespace xPlatform
