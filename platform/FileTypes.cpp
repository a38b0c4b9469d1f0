// The registered file types and the lookup by name. The types are constructed here, in one
// place, so that the registry's order is fixed: each constructor puts its object at the
// head of the list, so a walk meets them in the reverse of this order (ZIP first, the
// screenshot type last). Keeping the lookup in this file also keeps the objects in every
// program that looks a type up.

#include <cstring>

#include "disk/Disk.h"
#include "disk/WD1793.h"
#include "machine/Vazeze.h"
#include "options/MachineOptions.h"
#include "platform/FileType.h"
#include "platform/FileTypeZip.h"
#include "platform/Macro.h"
#include "platform/ScreenPng.h"
#include "platform/VazezeHandler.h"
#include "snapshot/Snapshot.h"
#include "tape/Tape.h"

namespace xPlatform
{
namespace
{
eVazezeHandler* TheHandler()
{
	return static_cast<eVazezeHandler*>(Handler());
}

eVazeze* TheMachine()
{
	return TheHandler() ? TheHandler()->Machine() : nullptr;
}

// A file type known by its extension alone.
class eNamedType : public eFileType
{
public:
	explicit eNamedType(const char* extension) : extension(extension) {}
	const char* Extension() const override { return extension; }

private:
	const char* extension;
};

// Snapshots: "sna" (read and written) and "z80" (read).
class eFileTypeSnapshot : public eNamedType
{
public:
	using eNamedType::eNamedType;
	bool Open(const void* data, size_t size) override
	{
		eVazeze* m = TheMachine();
		return m && xSnapshot::Load(m, Extension(), data, size);
	}
	bool Store(const char* name) override
	{
		eVazeze* m = TheMachine();
		return std::strcmp(Extension(), "sna") == 0 && m && xSnapshot::Store(m, name);
	}
};

// Tapes: "tap", "csw", "tzx", "pzx". With auto-play the tape macro types LOAD "" and starts it.
class eFileTypeTape : public eNamedType
{
public:
	using eNamedType::eNamedType;
	bool Open(const void* data, size_t size) override
	{
		eVazeze* m = TheMachine();
		if(!m || !m->Device<eTape>(DEVICE_TAPE)->Open(Extension(), data, size))
			return false;
		if(OpAutoPlayImage())
			TheHandler()->SetMacro(new eMacroTapeLoad);
		return true;
	}
};

// Disk images: "trd", "scl", "fdi", into the drive the drive option selects. With auto-play
// a disk with a boot program starts TR-DOS at once; any other disk gets the disk-run macro.
class eFileTypeDisk : public eNamedType
{
public:
	using eNamedType::eNamedType;
	bool Open(const void* data, size_t size) override
	{
		eVazeze* m = TheMachine();
		const int drive = OpDrive();
		eWD1793* fdc = m ? m->Device<eWD1793>(DEVICE_WD1793) : nullptr;
		if(!fdc || !fdc->Open(Extension(), drive, data, unsigned(size)))
			return false;
		if(!OpAutoPlayImage())
			return true;
		if(fdc->BootExist(drive))
		{
			TheHandler()->SetMacro(nullptr);
			xDisk::ResetIntoTrDos(*m);
		}
		else
			TheHandler()->SetMacro(new eMacroDiskRun);
		return true;
	}
};

// Screenshots: never opened nor offered, stored as PNG pictures.
class eFileTypePNG : public eNamedType
{
public:
	eFileTypePNG() : eNamedType("png") {}
	bool Open(const void*, size_t) override { return false; }
	bool CanOpen() const override { return false; }
	bool Store(const char* name) override
	{
		eHandler* h = Handler();
		return h && StoreScreenPng(h->ScreenData(), name);
	}
};

eFileTypePNG type_png;
eFileTypeSnapshot type_z80("z80");
eFileTypeSnapshot type_sna("sna");
eFileTypeDisk type_trd("trd");
eFileTypeDisk type_scl("scl");
eFileTypeDisk type_fdi("fdi");
eFileTypeTape type_tap("tap");
eFileTypeTape type_csw("csw");
eFileTypeTape type_tzx("tzx");
eFileTypeTape type_pzx("pzx");
eFileTypeZIP type_zip;

// Longer than any registered extension: a longer one cannot match and is not copied.
constexpr size_t MAX_EXTENSION = 8;
} // namespace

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

