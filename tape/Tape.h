#pragma once
// eTape: the tape recorder. (Not built yet: this slot holds a device with no tape and no
// EAR input.)

#include "machine/Device.h"

class eVazeze;

class eTape : public eDevice
{
public:
	explicit eTape(eVazeze* machine) : machine(machine) {}
	bool Inserted() const { return false; }
	bool Started() const { return false; }

private:
	[[maybe_unused]] eVazeze* machine;
};
