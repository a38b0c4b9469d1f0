#pragma once
// eWD1793: the Beta Disk interface's floppy controller. (Not built yet: this slot holds a
// device that claims no ports, so the TR-DOS ROM sees no controller.)

#include "machine/Device.h"

class eVazeze;
class eRom;

class eWD1793 : public eDevice
{
public:
	eWD1793(eVazeze* machine, eRom* rom) : machine(machine), rom(rom) {}

private:
	[[maybe_unused]] eVazeze* machine;
	[[maybe_unused]] eRom* rom;
};
