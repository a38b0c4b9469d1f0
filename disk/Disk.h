#pragma once
// Starting TR-DOS with a disk in the drive. Disks are opened through the controller, the
// one way in for the program, the tests and the benchmarks alike:
//
//   eWD1793* fdc = machine.Device<eWD1793>(DEVICE_WD1793);
//   fdc->Open("trd", 0, data, size);        // drive A
//   if(fdc->BootExist(0))
//       xDisk::ResetIntoTrDos(machine);     // TR-DOS runs "boot"
//
// ResetIntoTrDos starts TR-DOS the way the service ROM's "TR-DOS" entry does: after the
// reset it writes 0x10 to port 7FFD, which makes the ROM device page TR-DOS in (its page
// field, not only the memory map), and the processor starts at 0000 inside TR-DOS. The
// interface's address decoder thus works from the first instruction: TR-DOS running code
// in RAM pages 48K BASIC in, calls through 3D00-3DFF page TR-DOS back.

class eVazeze;

namespace xDisk
{
void ResetIntoTrDos(eVazeze& machine);
} // namespace xDisk
