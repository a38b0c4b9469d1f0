#include "disk/Disk.h"

#include "machine/Memory.h"
#include "machine/Rom.h"
#include "machine/Vazeze.h"

namespace xDisk
{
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
