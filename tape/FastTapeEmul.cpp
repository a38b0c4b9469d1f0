#include "tape/FastTapeEmul.h"

#include "board/Devices.h"
#include "tape/LoopSkipper.h"
#include "tape/RomTrap.h"
#include "tape/Tape.h"
#include "z80/Z80.h"

namespace
{
// The first bytes of the instructions the hook acts before: the loops' and the trap points'.
xZ80::eOpcodeSet ActedBefore()
{
	xZ80::eOpcodeSet set = loop_starts;
	for(byte op : ROM_TRAP_OPCODES)
		set[op] = true;
	return set;
}
const xZ80::eOpcodeSet acted_before = ActedBefore();
} // namespace

void FastTapeEmul(xZ80::eZ80* cpu)
{
	if(cpu->step_hook == FastTapeEmul) // not when a hook of its own calls it
		cpu->step_hook.CallOnlyBefore(acted_before);
	if(RomTrapAt(cpu->pc))
		RomTrap(cpu, cpu->devices->Get<eTape>(DEVICE_TAPE));
	SkipLoops(cpu);
}
