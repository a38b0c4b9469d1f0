// The registered file types and the lookup by name. The types are constructed here, in one
// place, so that the registry's order is fixed: each constructor puts its object at the
// head of the list, so a walk meets them in the reverse of this order (ZIP first, the
// screenshot type last). Keeping the lookup in this file also keeps the objects in every
// program that looks a type up.

#include <sys/stat.h>

#include <cstring>
#include <string>

#include "base/Report.h"
#include "disk/DiskImage.h"
#include "disk/DiskWriteBack.h"
#include "disk/Fdd.h"
#include "disk/WD1793.h"
#include "machine/Vazeze.h"
#include "options/MachineOptions.h"
#include "platform/DiskMoves.h"
#include "options/OptionHobeta.h"
#include "platform/FileType.h"
#include "platform/FileTypeDisk.h"
#include "platform/FileTypeZip.h"
#include "platform/Macro.h"
#include "platform/ScreenPng.h"
#include "platform/VazezeHandler.h"
#include "snapshot/RzxReplay.h"
#include "snapshot/Snapshot.h"
#include "tape/Tape.h"

namespace xPlatform
{
namespace
{
// A file type known by its extension alone.
class eNamedType : public eFileType
{
public:
	explicit eNamedType(const char* extension) : extension(extension) {}
	const char* Extension() const override { return extension; }

private:
	const char* extension;
};

// Snapshots: "sna" and "szx" (read and written) and "z80" (read).
class eFileTypeSnapshot : public eNamedType
{
public:
	using eNamedType::eNamedType;
	bool Open(const void* data, size_t size, eLoadError* why) override
	{
		eVazeze* m = HandlerMachine();
		return m ? xSnapshot::Load(m, Extension(), data, size, why) : Fail(why, "there is no machine");
	}
	bool Store(const char* name, eLoadError* why) override
	{
		eVazeze* m = HandlerMachine();
		if(std::strcmp(Extension(), "z80") == 0)
			return Fail(why, "snapshots are written as SNA or SZX files only");
		return m ? xSnapshot::Store(m, name, why) : Fail(why, "there is no machine");
	}
};

// Input recordings: "rzx", their snapshot loaded and their input played back.
class eFileTypeRzx : public eNamedType
{
public:
	eFileTypeRzx() : eNamedType("rzx") {}
	bool Open(const void* data, size_t size, eLoadError* why) override
	{
		eVazeze* m = HandlerMachine();
		return m ? xSnapshot::PlayRzx(m, data, size, why) : Fail(why, "there is no machine");
	}
};

// Tapes: "tap", "csw", "tzx", "pzx". With auto-play the tape macro types LOAD "" and starts it.
class eFileTypeTape : public eNamedType
{
public:
	using eNamedType::eNamedType;
	bool Open(const void* data, size_t size, eLoadError* why) override
	{
		eVazeze* m = HandlerMachine();
		if(!m)
			return Fail(why, "there is no machine");
		if(!m->Device<eTape>(DEVICE_TAPE)->Open(Extension(), data, size, why))
			return false;
		if(OpAutoPlayImage())
			VazezeHandler()->SetMacro(new eMacroTapeLoad);
		return true;
	}
};

eWD1793* TheController()
{
	eVazeze* m = HandlerMachine();
	return m ? m->Device<eWD1793>(DEVICE_WD1793) : nullptr;
}

// A Hobeta file into the disk in the drive, which then has changed (and is written back
// into its own file); with auto-play TR-DOS starts and runs the boot.
bool AddHobeta(eVazeze* m, eFdd* drive, const void* data, size_t size, eLoadError* why)
{
	if(!xDisk::AddHobeta(drive, static_cast<const byte*>(data), size, why))
		return false;
	drive->MarkChanged(m->T());
	if(OpAutoPlayImage() && drive->BootExist())
	{
		VazezeHandler()->SetMacro(nullptr);
		m->ResetIntoTrDos();
	}
	return true;
}

bool SameFile(const char* a, const char* b)
{
	struct stat sa, sb;
	if(stat(a, &sa) == 0 && stat(b, &sb) == 0)
		return sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
	return std::strcmp(a, b) == 0;
}

// Disk images: "trd", "scl", "fdi", "udi", "td0" into the drive the drive option selects, Hobeta files into drive A. The disk that
// was there is written back first when it changed. The new disk belongs to the file being
// opened when that file is this image; an SCL or Hobeta file, or an image inside a ZIP, has no file the
// disk could be written into (its changes go beside it). With auto-play a disk with a
// boot program starts TR-DOS at once; any other disk gets the disk-run macro.
class eFileTypeDisk : public eNamedType
{
public:
	using eNamedType::eNamedType;
	bool Open(const void* data, size_t size, eLoadError* why) override { return OpenFrom("", data, size, why); }
	bool OpenFrom(const char* path, const void* data, size_t size, eLoadError* why) override
	{
		eVazeze* m = HandlerMachine();
		const bool hobeta = Extension()[0] == '$';
		const int drive = hobeta ? 0 : OpDrive(); // a Hobeta file is for TR-DOS to boot: drive A
		eWD1793* fdc = TheController();
		if(!fdc)
			return Fail(why, "there is no machine");
		if(hobeta && OpHobetaAddsToDisk() && fdc->Drive(drive)->Disk())
			return AddHobeta(m, fdc->Drive(drive), data, size, why);
		if(OpDiskWrite() && !xDisk::MayLeave(xDisk::WriteBack(fdc->Drive(drive), drive)))
		{
			// The disk in the drive would go with its changes: it stays, and the write-back's
			// reason is the open's.
			const std::string reason = LastReport().text;
			return Fail(why, "the disk in drive %c stays in: %s", char('A' + drive), reason.c_str());
		}
		if(!fdc->Open(Extension(), drive, data, unsigned(size), why))
			return false;
		xDisk::eImageFile& file = fdc->Drive(drive)->File();
		xDisk::FormatByName(Extension(), &file.format);
		file.path = path;
		file.own = *path && FindByName(path) == this && xDisk::HoldsWholeDisk(file.format);
		file.size = size;
		xDisk::Adopt(file);
		if(!OpAutoPlayImage())
			return true;
		if(fdc->BootExist(drive))
		{
			VazezeHandler()->SetMacro(nullptr);
			m->ResetIntoTrDos();
		}
		else
			VazezeHandler()->SetMacro(new eMacroDiskRun);
		return true;
	}
};

// Screenshots: never opened nor offered, stored as PNG pictures.
class eFileTypePNG : public eNamedType
{
public:
	eFileTypePNG() : eNamedType("png") {}
	bool Open(const void*, size_t, eLoadError* why) override { return Fail(why, "pictures are not opened"); }
	bool CanOpen() const override { return false; }
	bool Store(const char* name, eLoadError* why) override
	{
		eHandler* h = Handler();
		if(!h || !h->ScreenData())
			return Fail(why, "there is no picture");
		return StoreScreenPng(h->ScreenData(), name, why);
	}
};

eFileTypePNG type_png;
eFileTypeSnapshot type_z80("z80");
eFileTypeSnapshot type_sna("sna");
eFileTypeSnapshot type_szx("szx");
eFileTypeRzx type_rzx;
eFileTypeDisk type_trd("trd");
eFileTypeDisk type_scl("scl");
eFileTypeDisk type_fdi("fdi");
eFileTypeDisk type_udi("udi");
eFileTypeDisk type_td0("td0");
eFileTypeDisk type_hobeta_basic("$b");
eFileTypeDisk type_hobeta_code("$c");
eFileTypeDisk type_hobeta_data("$d");
eFileTypeDisk type_hobeta_print("$#");
eFileTypeTape type_tap("tap");
eFileTypeTape type_csw("csw");
eFileTypeTape type_tzx("tzx");
eFileTypeTape type_pzx("pzx");
eFileTypeZIP type_zip;

// A disk moved into a new image takes its original's place as the last file.
const bool disk_moves_followed = (FollowDiskMoves(), true);

// Longer than any registered extension: a longer one cannot match and is not copied.
constexpr size_t MAX_EXTENSION = 8;
} // namespace

void WriteBackDisksOf(const char* name)
{
	eWD1793* fdc = TheController();
	for(int i = 0; fdc && OpDiskWrite() && i < eWD1793::DRIVES; ++i)
	{
		const xDisk::eImageFile& file = fdc->Drive(i)->File();
		if(fdc->Drive(i)->Changed() && !file.path.empty() && SameFile(file.path.c_str(), name))
			xDisk::WriteBack(fdc->Drive(i), i);
	}
}

void WriteBackDisks(eVazeze& machine)
{
	if(OpDiskWrite())
		xDisk::WriteBackAll(*machine.Device<eWD1793>(DEVICE_WD1793));
}

void WriteBackDueDisks(eVazeze& machine)
{
	if(OpDiskWrite())
		xDisk::WriteBackDue(*machine.Device<eWD1793>(DEVICE_WD1793), machine.T());
}

eFileType* eFileType::FindByName(const char* name)
{
	const char* dot = std::strrchr(name, '.');
	const char* ext = dot ? dot + 1 : name;
	const size_t len = std::strlen(ext);
	if(len > MAX_EXTENSION)
		return nullptr;
	char folded[MAX_EXTENSION + 1];
	for(size_t i = 0; i <= len; ++i)
		folded[i] = (ext[i] >= 'A' && ext[i] <= 'Z') ? char(ext[i] - 'A' + 'a') : ext[i];
	for(eFileType* t = First(); t; t = t->Next())
	{
		if(std::strcmp(t->Extension(), folded) == 0)
			return t;
	}
	return nullptr;
}
} // namespace xPlatform

