#pragma once
// Writing a changed disk back to its image file. A drive remembers the file its disk came
// from (eFdd::File) and whether the disk changed since; WriteBack turns the raw tracks into
// an image (EncodeImage) and stores it atomically (temporary file, fsync, rename), so the
// file is always either the old image or the new one. Where it goes:
//   - a TRD or FDI of its own: into that file, in its format;
//   - a TRD whose tracks no longer fit the TRD layout: an FDI beside it;
//   - an SCL (a file archive, not a disk) or a member of a ZIP: a TRD (or an FDI) beside
//     the original, named after it (NAME.trd, else NAME-2.trd, ...; never an existing
//     file). The disk then belongs to that file; the original stays as it was.
// Every outcome is said on the status line: "disk A saved: NAME", a read-only file whose
// changes stay in memory, or why the disk was not saved (the original is then kept).
//
//   xDisk::WriteBackAll(*fdc);                 // at exit, or before a disk is replaced
//   xDisk::WriteBackDue(*fdc, machine.T());    // after each frame: quiet drives

#include <cstdint>
#include <string>

class eFdd;
class eWD1793;

namespace xDisk
{
struct eImageFile;
}

namespace xDisk
{
enum eWriteBack
{
	WRITE_BACK_UNCHANGED, // nothing to write
	WRITE_BACK_SAVED,
	WRITE_BACK_KEPT,	// no file to write into, or a read-only one: changes stay in memory
	WRITE_BACK_REFUSED, // no image can hold the disk as found
	WRITE_BACK_FAILED,	// the file could not be written
};

// Writes the disk of `drive`, the interface's drive number `index` (0-3, A-D), back when
// it changed.
eWriteBack WriteBack(eFdd* drive, int index);
// Whether the disk may leave its drive after that write-back: its changes are in a file,
// meant to stay in memory only (no file to hold them, a read-only one), or there were none.
// False when they could not be saved, and would be lost.
inline bool MayLeave(eWriteBack written)
{
	return written != WRITE_BACK_REFUSED && written != WRITE_BACK_FAILED;
}
void WriteBackAll(eWD1793& fdc);
// Writes back the drives whose disks are due (eFdd::WriteBackDue).
void WriteBackDue(eWD1793& fdc, std::uint64_t now);

// A disk was read from `file`: its stamp is taken, so that a write-back can tell whether it
// is still the same file, and what a killed write-back left beside it goes.
void Adopt(eImageFile& file);

// Called after a disk's changes went into a new file instead of the one it came from (an
// SCL, a ZIP member, an image replaced on disk), so that the program can let the new file
// take the old one's place; null (the default) for none.
using eMovedHook = void (*)(const std::string& from, const std::string& to);
void OnMoved(eMovedHook hook);

// A name beside `path` that no file has: its folder and name without the extension, then
// "." and `extension`, else "-2", "-3", ... before the dot; empty when none is free.
std::string BesideName(const std::string& path, const char* extension);
} // namespace xDisk
