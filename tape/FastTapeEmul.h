#pragma once
// FastTapeEmul: the processor's step hook while a tape plays with fast loading on. Before
// every instruction it does two things, both exact: the program ends up with the memory and
// the registers that loading at tape speed gives it; only time (and with it R) differs.
//
// 1. In LD-BYTES of the 48K BASIC ROM, at 0x056B (LD-BREAK, after it has saved the wanted
//    flag byte in A' and LOAD/VERIFY in the carry of F'), 0x0574 (LD-WAIT) or 0x0580
//    (LD-LEADER), when the loader LOADs, is not being stopped by BREAK and the next block's
//    flag byte (looked at without moving the tape) is the one it wants: the whole block is
//    decoded straight from the pulse stream into memory at IX, and the processor continues
//    at 0x05DF with the registers, the alternate AF and the return addresses below the
//    stack pointer that the ROM's own reading leaves, H being the XOR of every byte read,
//    so that the ROM's own check there turns a bad checksum into a loading error. The tape
//    moves on past the block with the level it would have after playing it, and the trap
//    takes the block only at a moment when what it passes is a whole number of frames long
//    (to within a pilot pulse; it may let a few pilot pulses play first), so that the
//    interrupt keeps its place in the tape's signal. Any other block, a pilot too short for
//    the ROM, and every VERIFY are left to the ROM, which reads them at tape speed as a
//    real Spectrum would.
// 2. In a recognised delay loop or edge-waiting loop, the iterations that would run the
//    same as the one before are done at once: `t`, R, the loop counter and the registers
//    move on as the code would move them, and for the edge loops the port is read at the
//    moment of each skipped iteration's IN, so the loop stops exactly where the code would
//    see an edge (or BREAK). No skip crosses the frame end, so interrupts come as before.
//    The first opcode at pc picks the loops to compare, by their first four bytes read as
//    one word.
//
// It asks the processor to call it only before instructions whose first byte starts a
// loop or is one of the trap points' (step_hook.CallOnlyBefore), so all other instructions
// run as with no hook at all.
//
// Install it by setting the processor's step_hook, then start the tape; the tape clears the
// hook whenever it stops.

namespace xZ80
{
class eZ80;
}

void FastTapeEmul(xZ80::eZ80* cpu);
