#pragma once
// RomTrap: fast loading of the blocks that the 48K BASIC ROM's LD-BYTES reads, exact: the
// program ends up with the memory and the registers that loading at tape speed gives it;
// only time (and with it R) differs.
//
// At 0x056B (LD-BREAK, after LD-BYTES has saved the wanted flag byte in A' and LOAD/VERIFY
// in the carry of F'), 0x0574 (LD-WAIT) or 0x0580 (LD-LEADER), when the loader LOADs, is not
// being stopped by BREAK and the next block's flag byte (looked at without moving the tape)
// is the one it wants: the whole block is decoded straight from the pulse stream into memory
// at IX, and the processor continues at 0x05DF with the registers, the alternate AF and the
// return addresses below the stack pointer that the ROM's own reading leaves, H being the XOR
// of every byte read, so that the ROM's own check there turns a bad checksum into a loading
// error. The tape moves on past the block with the level it would have after playing it, and
// the trap takes the block only at a moment when what it passes is a whole number of frames
// long (to within a pilot pulse; it may let a few pilot pulses play first), so that the
// interrupt keeps its place in the tape's signal. Any other block, a pilot too short for the
// ROM, and every VERIFY are left to the ROM, which reads them at tape speed as a real
// Spectrum would.
//
//   if(RomTrapAt(cpu->pc))      // before the instruction at pc
//       RomTrap(cpu, tape);

#include "base/Types.h"

namespace xZ80
{
class eZ80;
}
class eTape;

// The trap points of LD-BYTES: LD-BREAK (the RET NZ that BREAK takes), LD-WAIT (the second
// of delay after the first edge) and LD-LEADER (passed once for every two pulses of the pilot
// tone), and the first bytes of their instructions: RET NZ, DJNZ and LD B,9Ch.
constexpr word LD_BYTES_TRAP = 0x056B;
constexpr word LD_WAIT = 0x0574;
constexpr word LD_LEADER = 0x0580;
constexpr byte ROM_TRAP_OPCODES[] = {0xC0, 0x10, 0x06};

inline bool RomTrapAt(word pc)
{
	return pc == LD_BYTES_TRAP || pc == LD_WAIT || pc == LD_LEADER;
}
void RomTrap(xZ80::eZ80* cpu, eTape* tape);
