#pragma once
// The floppy controller as the disk fuzz targets drive it: a controller of its own for each
// input, with empty drives, on one machine shared by all inputs that never runs a frame, so
// its processor stands still and its clock stays at 0. The ports are written and read directly at
// T-states counted from the input's start, so every input starts from the same state at the
// same moment of the disk's revolution, and nothing but the controller spends time.
//
// The controller catches up on each access, state by state, at most a few states a byte
// time, so the work of an input grows with the emulated time it asks for; that time is
// bounded per input (`budget` T-states): a step is cut at the bound and the input ends there.
//
//   eControllerRig rig(INPUT_TACTS);
//   rig.Fdc().Open("trd", 0, data, size, &why);
//   while(rig.TimeLeft()) { rig.Step(t); rig.Out(0x1F, 0x80); ... }

#include <algorithm>
#include <memory>

#include "board/Rom.h"
#include "disk/WD1793.h"
#include "machine/Vazeze.h"

namespace xFuzz
{
class eControllerRig
{
public:
	explicit eControllerRig(int budget) : budget(budget), fdc(std::make_unique<eWD1793>(&Machine().Clock(), Rom()))
	{
		fdc->Init();
	}
	eWD1793& Fdc() { return *fdc; }
	int Tact() const { return tact; }
	bool TimeLeft() const { return tact < budget; }
	void Step(int tacts) { tact += std::min(tacts, budget - tact); }
	byte In(word port)
	{
		byte value = 0xFF;
		fdc->PortRead(port, &value, tact);
		return value;
	}
	void Out(word port, byte value) { fdc->PortWrite(port, value, tact); }
	// Polls the system port every `poll` T-states until one of `bits` is up: false after
	// `bound` T-states, at the end of the budget, or when the command ended without it.
	bool WaitFor(byte bits, int bound, int poll)
	{
		for(int waited = 0; waited < bound && TimeLeft(); waited += poll)
		{
			const byte request = In(0xFF);
			if(request & bits)
				return true;
			if(request & eWD1793::RQ_INTRQ)
				return false;
			Step(poll);
		}
		return false;
	}

private:
	// Built once: a machine costs far more to build than an input to run. Its ROM device
	// has TR-DOS paged in, which connects the controller's ports.
	static eVazeze& Machine()
	{
		static eVazeze* machine = [] {
			eVazeze* m = new eVazeze;
			m->Devices().Out(0x7FFD, 0x10, 0);
			return m;
		}();
		return *machine;
	}
	static eRom* Rom() { return Machine().Device<eRom>(DEVICE_ROM); }

	const int budget;
	int tact = 0;
	std::unique_ptr<eWD1793> fdc;
};
} // namespace xFuzz
