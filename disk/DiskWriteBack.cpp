/*
 * Saves changed disks by encoding a drive's tracks into an image and writing it over the disk's
 * own file or under a free name beside it. WriteBack does the work for one drive; WriteBackAll
 * runs it on each drive and WriteBackDue only on those whose quiet time has passed. The drive's
 * eImageFile steers the choice of target: Adopt stamps it after a load, WriteBack compares that
 * stamp before overwriting, and a successful save replaces the whole record, so the next save goes
 * to the new file.
 */
#include "disk/DiskWriteBack.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "disk/Fdd.h"
#include "disk/ImageEncoder.h"
#include "disk/WD1793.h"
#include "base/Report.h"
#include "io/AtomicFile.h"
#include "io/Path.h"

namespace xDisk
{
namespace
{
constexpr int MAX_BESIDE = 999;
eMovedHook moved_hook = nullptr;

bool Exists(const std::string& path)
{
	struct stat st;
	// lstat does not follow links, so a dangling link also counts as a taken name.
	return lstat(path.c_str(), &st) == 0;
}

bool WriteFile(const std::string& path, const std::vector<byte>& bytes, eLoadError* why)
{
	xIo::eAtomicFile file(path.c_str());
	if(!file.File())
		return Fail(why, "%s", file.Error());
	if(std::fwrite(bytes.data(), 1, bytes.size(), file.File()) != bytes.size())
		return Fail(why, "writing failed: %s", std::strerror(errno));
	return file.Commit(why);
}

// No write permission, for this user or (as root, whom permissions do not bind) for anyone.
bool ReadOnly(const std::string& path)
{
	struct stat st;
	// A file that cannot be examined is not called read-only; the write itself then succeeds or
	// reports why not.
	if(stat(path.c_str(), &st) != 0)
		return false;
	return access(path.c_str(), W_OK) != 0 || (st.st_mode & 0222) == 0;
}
// What the status line adds to "disk A saved: NAME" when the disk did not go where it
// came from, or went there shorter.
std::string SavedNote(const eImageFile& from, bool replaced_on_disk, const std::string& target)
{
	if(replaced_on_disk)
		return std::string(" (") + xIo::BaseName(from.path.c_str()) + " was changed on disk since it was read and is kept as it is)";
	if(target == from.path && from.format == FORMAT_TRD && from.size > TRD_MAX_SIZE)
		return " (the " + std::to_string(from.size - TRD_MAX_SIZE) + " bytes after the disk's end were left out)";
	return {};
}
} // namespace

void Adopt(eImageFile& file)
{
	file.stamp = eFileStamp::Of(file.path);
	if(!file.path.empty())
		xIo::eAtomicFile::CleanBeside(file.path.c_str());
}

void OnMoved(eMovedHook hook)
{
	moved_hook = hook;
}

std::string BesideName(const std::string& path, const char* extension)
{
	const size_t slash = path.find_last_of('/');
	const size_t dot = path.find_last_of('.');
	// A dot inside a folder name is no extension: in "/a.b/disk" the last dot comes before the
	// last slash, so the whole path is the stem.
	const bool has_extension = dot != std::string::npos && (slash == std::string::npos || dot > slash);
	const std::string stem = path.substr(0, has_extension ? dot : path.size());
	for(int n = 1; n <= MAX_BESIDE; ++n)
	{
		char suffix[32];
		// The first try adds only the dot, giving "disk.trd"; the second gives "disk-2.trd".
		std::snprintf(suffix, sizeof(suffix), n > 1 ? "-%d." : ".", n);
		std::string name = stem;
		name.append(suffix).append(extension);
		if(!Exists(name))
			return name;
	}
	return {};
}

eWriteBack WriteBack(eFdd* drive, int index)
{
	if(!drive->Changed() || !drive->Disk())
		return WRITE_BACK_UNCHANGED;
	// Cleared before any outcome is known, so a disk that cannot be saved is not tried again after
	// every frame. Changed() stays true until Saved(), so WriteBackAll still tries it.
	drive->WriteBackTried();
	eImageFile& file = drive->File();
	const char letter = char('A' + index);
	if(file.path.empty())
		return WRITE_BACK_KEPT;
	// Another file put at the name (or the file changed) since it was read is not the disk's.
	const bool replaced_on_disk = file.own && file.stamp.exists && file.stamp != eFileStamp::Of(file.path);
	const bool own = file.own && !replaced_on_disk;
	// Only a file about to be overwritten matters here; a read-only original does not stop a new
	// file beside it.
	if(own && ReadOnly(file.path))
	{
		ReportNotice("disk %c: %s is read-only, changes stay in memory", letter, xIo::BaseName(file.path.c_str()));
		return WRITE_BACK_KEPT;
	}
	const eFormat wanted = file.own ? file.format : FORMAT_TRD;
	const size_t trd_size = file.own && file.format == FORMAT_TRD ? file.size : TRD_MAX_SIZE;
	eEncodedImage image;
	eLoadError why;
	if(!EncodeImage(*drive->Disk(), wanted, trd_size, &image, &why))
	{
		ReportError("disk %c not saved: %s; %s kept as it was", letter, why.c_str(), xIo::BaseName(file.path.c_str()));
		return WRITE_BACK_REFUSED;
	}
	// The encoder may return another format than the wanted one, so the result's format is
	// compared: a TRD that came back as FDI must not go into the .trd file.
	const std::string target = own && image.format == file.format ? file.path : BesideName(file.path, FormatName(image.format));
	if(target.empty())
	{
		ReportError("disk %c not saved: no free name beside %s", letter, xIo::BaseName(file.path.c_str()));
		return WRITE_BACK_FAILED;
	}
	if(!WriteFile(target, image.bytes, &why))
	{
		ReportError("disk %c not saved: cannot write %s: %s", letter, target.c_str(), why.c_str());
		return WRITE_BACK_FAILED;
	}
	// The note and the old path are taken before the record is overwritten, as both describe the
	// file the disk came from.
	const std::string note = SavedNote(file, replaced_on_disk, target);
	const std::string from = file.path;
	// The fresh stamp is taken after the write; with the old one, the next write-back would see
	// its own output as a replaced file.
	file = {target, image.format, true, image.bytes.size(), eFileStamp::Of(target)};
	drive->Saved();
	ReportNotice("disk %c saved: %s%s", letter, xIo::BaseName(target.c_str()), note.c_str());
	if(target != from && moved_hook)
		moved_hook(from, target);
	return WRITE_BACK_SAVED;
}

void WriteBackAll(eWD1793& fdc)
{
	for(int i = 0; i < eWD1793::DRIVES; ++i)
		WriteBack(fdc.Drive(i), i);
}

void WriteBackDue(eWD1793& fdc, std::uint64_t now)
{
	for(int i = 0; i < eWD1793::DRIVES; ++i)
	{
		if(fdc.Drive(i)->WriteBackDue(now))
			WriteBack(fdc.Drive(i), i);
	}
}
} // namespace xDisk
