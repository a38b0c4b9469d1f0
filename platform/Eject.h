#pragma once
// Taking the tape or a disk out of the machine, said on the status line. A disk's changes
// go to its file first (disk/DiskWriteBack.h); a disk whose changes cannot be written stays
// in its drive, so that nothing is lost, and the status line says why.
//
//   EjectTape(machine);
//   EjectDisk(machine, OpDrive());

class eVazeze;

namespace xPlatform
{
// True when something was taken out.
bool EjectTape(eVazeze& machine);
bool EjectDisk(eVazeze& machine, int drive);
} // namespace xPlatform
