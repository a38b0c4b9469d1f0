#pragma once
// The disk images' side of the file types. A disk remembers the file it was opened from,
// so that its drive can write the changes back (disk/DiskWriteBack.h) while the "disk
// write" option is on: before another image replaces it, once the drive has been quiet for
// a few seconds, and at exit.
//
// The handler names the file it opens for the duration of the open; a changed disk that
// came from that very file is written back first, so that the file read next holds the
// changes:
//   const eOpeningFile opening(name);   ... read the file, type->Open(data, size) ...

class eVazeze;

namespace xPlatform
{
class eOpeningFile
{
public:
	explicit eOpeningFile(const char* name);
	~eOpeningFile();
	eOpeningFile(const eOpeningFile&) = delete;
	eOpeningFile& operator=(const eOpeningFile&) = delete;

private:
	const char* previous;
};

// Writes back every changed disk (at exit).
void WriteBackDisks(eVazeze& machine);
// Writes back the disks that are due (after each frame).
void WriteBackDueDisks(eVazeze& machine);
} // namespace xPlatform
