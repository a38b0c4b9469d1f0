#include "board/Rom.h"

#include <cstdio>
#include <cstring>

#include "base/Report.h"
#include "io/Io.h"

namespace
{
struct eRomImage
{
	int page;
	const char* file;
	const char* lost; // what will not work without it
};
const eRomImage rom_images[] = {
	{ROM_128, "res/rom/sos128.rom", "the 128K editor and 128 BASIC will not work"},
	{ROM_48, "res/rom/sos48.rom", "48K BASIC and tape loading will not work"},
	{ROM_SERVICE, "res/rom/service.rom", "a 128K reset will not reach any system"},
	{ROM_TRDOS, "res/rom/dos513f.rom", "the Beta Disk interface (TR-DOS) will not work"},
};
// The byte of the service ROM that says whether there is a TR-DOS image.
constexpr int SERVICE_TRDOS_PRESENT = 0x10;
} // namespace

bool eRom::LoadImage(int p, const char* file)
{
	byte* dst = memory->PagePtr(p);
	size_t got = 0;
	if(FILE* f = std::fopen(xIo::ResourcePath(file), "rb"))
	{
		got = std::fread(dst, 1, eMemory::PAGE_SIZE, f);
		std::fclose(f);
	}
	std::memset(dst + got, 0xFF, eMemory::PAGE_SIZE - got);
	return got == eMemory::PAGE_SIZE;
}

void eRom::Init()
{
	for(const eRomImage& image : rom_images)
	{
		if(!LoadImage(image.page, image.file))
		{
			xIo::NoteMissing(image.file);
			ReportError("%s is missing or shorter than 16384 bytes: %s", image.file, image.lost);
			// The boot menu then starts on another line and refuses TR-DOS.
			if(image.page == ROM_TRDOS)
				memory->PagePtr(ROM_SERVICE)[SERVICE_TRDOS_PRESENT] = 0;
		}
	}
}

void eRom::Reset()
{
	locked = false;
	SelectPage(mode48 ? ROM_48 : ROM_SERVICE);
}

bool eRom::DecodeWrite(word port) const
{
	return !mode48 && IsPort7FFD(port);
}

void eRom::PortWrite(word /*port*/, byte value, int /*tact*/)
{
	if(locked)
		return;
	SelectPage((page & ~1) | ((value >> 4) & 1));
	locked = IsPagingLock(value);
}

void eRom::WatchStart(bool on)
{
	watch_start = on;
	start_entered = false;
	memory->FetchWatchPage(on ? 0 : -1);
}
