#pragma once
// The disk images' side of the file types. A disk remembers the file it was opened from,
// so that its drive can write the changes back (disk/DiskWriteBack.h) while the "disk
// write" option is on: before another image replaces it, once the drive has been quiet for
// a few seconds, and at exit.
//
// A disk learns its file from the open (eFileType::OpenFrom). Before the handler reads a
// file, a changed disk that came from that very file is written back, so that the file read
// holds the changes:
//   WriteBackDisksOf(name);   ... read the file, type->OpenFrom(name, data, size) ...

class eVazeze;

namespace xPlatform
{
// Writes back every changed disk of the handler's machine that came from the file `name`.
void WriteBackDisksOf(const char* name);

// Writes back every changed disk (at exit).
void WriteBackDisks(eVazeze& machine);
// Writes back the disks that are due (after each frame).
void WriteBackDueDisks(eVazeze& machine);
} // namespace xPlatform
