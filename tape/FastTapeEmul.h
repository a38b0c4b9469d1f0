#pragma once
// FastTapeEmul: the processor's step hook while a tape plays with fast loading on. Before
// every instruction it does two things, both exact: the program ends up with the memory and
// the registers that loading at tape speed gives it; only time (and with it R) differs.
//
// 1. At the trap points of the 48K BASIC ROM's LD-BYTES, the block the ROM wants is loaded
//    at once (RomTrap).
// 2. In a recognised delay loop or edge-waiting loop, the iterations that would only repeat
//    are done at once (LoopSkipper).
//
// It asks the processor to call it only before instructions whose first byte starts a
// loop or is one of the trap points' (step_hook.CallOnlyBefore), so all other instructions
// run as with no hook at all.
//
// The machine installs it as the tape starts with fast loading on, and clears the hook
// whenever the tape stops.

namespace xZ80
{
class eZ80;
}

void FastTapeEmul(xZ80::eZ80* cpu);
