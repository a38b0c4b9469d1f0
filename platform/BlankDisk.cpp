/*
 * Builds an empty TR-DOS image in memory, writes it to a newly created file and opens that file
 * through the handler. InsertBlankDisk runs the whole path, and MakeBlankDisk passes the reason
 * for a failure up to it in an eLoadError. An empty name means that no disk was made.
 */
#include "platform/BlankDisk.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "disk/DiskWriteBack.h"
#include "disk/TrDosDisk.h"
#include "base/Report.h"
#include "io/Path.h"
#include "options/MachineOptions.h"
#include "platform/Handler.h"

namespace xPlatform
{
std::string BlankTrd()
{
	using namespace xDisk;
	std::string image(BLANK_TRD_SIZE, '\0');
	// The system sector's number counts from 1, so its offset takes one less.
	char* sys = &image[(TRDOS_SYSTEM_SECTOR - 1) * TRDOS_SECTOR];
	sys[SYS_FIRST_FREE_SECTOR] = 0; // the first sector of logical track 1
	sys[SYS_FIRST_FREE_TRACK] = 1;
	sys[SYS_DISK_TYPE] = char(DISK_TYPE_80_DS);
	sys[SYS_FILES] = 0;
	// The free count is stored low byte first.
	sys[SYS_FREE_SECTORS] = char(TRDOS_FREE_ON_BLANK & 0xFF);
	sys[SYS_FREE_SECTORS + 1] = char(TRDOS_FREE_ON_BLANK >> 8);
	sys[SYS_TRDOS_ID] = char(TRDOS_ID);
	std::memset(sys + 0xEA, ' ', 9);  // the unused password
	std::memcpy(sys + 0xF5, "BLANK   ", 8); // the disk's label
	return image;
}

std::string MakeBlankDisk(const char* beside, eLoadError* why)
{
	// Before any file is opened the last file is only a folder ("/"): the working directory.
	const size_t n = std::strlen(beside);
	const bool no_file = n == 0 || xIo::IsSeparator(beside[n - 1]);
	const std::string folder = no_file ? std::string() : std::string(beside, xIo::FolderLength(beside));
	const std::string name = xDisk::BesideName(folder + "blank.trd", "trd");
	if(name.empty())
	{
		Fail(why, "no free name for a new disk in %s", folder.empty() ? "." : folder.c_str());
		return "";
	}
	// "x": created here, never an existing file opened.
	FILE* f = std::fopen(name.c_str(), "wbx");
	if(!f)
	{
		Fail(why, "%s: %s", name.c_str(), std::strerror(errno));
		return "";
	}
	const std::string image = BlankTrd();
	const bool written = std::fwrite(image.data(), 1, image.size(), f) == image.size();
	// fclose stands first so that the file is closed even after a short write. It also flushes the
	// buffer, so a full disk may show only here; either failure removes the partial file.
	if(std::fclose(f) != 0 || !written)
	{
		Fail(why, "%s: %s", name.c_str(), std::strerror(errno));
		std::remove(name.c_str());
		return "";
	}
	return name;
}

bool InsertBlankDisk(eHandler& handler)
{
	eLoadError why;
	const std::string name = MakeBlankDisk(OpLastFile(), &why);
	if(name.empty())
	{
		ReportError("no new disk: %s", why.c_str());
		return false;
	}
	// The user's auto-play setting is put back whether or not the open succeeds.
	const bool auto_play = OpAutoPlayImage();
	OpAutoPlayImage(false);
	const bool opened = handler.OpenFile(name.c_str(), nullptr, 0); // a failure reports itself
	OpAutoPlayImage(auto_play);
	if(opened)
		ReportNotice("new disk in drive %c: %s", char('A' + OpDrive()), xIo::BaseName(name.c_str()));
	return opened;
}
} // namespace xPlatform
