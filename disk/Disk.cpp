#include "disk/Disk.h"

#include "disk/WD1793.h"
#include "machine/Memory.h"
#include "machine/Rom.h"
#include "machine/Vazeze.h"

namespace xDisk
{
eWD1793* Controller(eVazeze& machine)
{
	return machine.Device<eWD1793>(DEVICE_WD1793);
}

bool Open(eVazeze& machine, int drive, const void* data, size_t size, eFormat format)
{
	return Load(Controller(machine)->Drive(drive), format, data, size);
}

bool BootExist(eVazeze& machine, int drive)
{
	return Controller(machine)->BootExist(drive);
}

void ResetIntoTrDos(eVazeze& machine)
{
	machine.Reset();
	machine.Devices().Out(0x7FFD, 0x10, 0);
	// In 48K mode port 7FFD reaches no device and the reset paged 48K BASIC in; the
	// interface's decoder then brings TR-DOS in as it does for an access to 3D00-3DFF.
	eRom* rom = machine.Device<eRom>(DEVICE_ROM);
	if(rom->Page() == ROM_48)
		rom->TrDosSwitch(0x3D00);
}
} // namespace xDisk
