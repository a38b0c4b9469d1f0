#pragma once
// LoopSkipper: in a recognised delay loop or edge-waiting loop, the iterations that would run
// the same as the one before are done at once, exactly: `t`, R, the loop counter and the
// registers move on as the code would move them, and for the edge loops the port is read at
// the moment of each skipped iteration's IN, so the loop stops exactly where the code would
// see an edge (or BREAK). No skip crosses the frame end, so interrupts come as before. The
// first opcode at pc picks the loops to compare, by their first four bytes read as one word.
//
//   if(loop_starts[memory.ReadByte(cpu->pc)])   // a loop may start at pc
//       SkipLoops(cpu);                          // before the instruction there

#include "z80/Z80.h"

// The first bytes of the loops' first instructions.
extern const xZ80::eOpcodeSet loop_starts;

void SkipLoops(xZ80::eZ80* cpu);

// The processor's step hook while a tape plays at tape speed: only the loops are skipped, so
// the program sees every edge at its real time and only the host's work falls. It asks to be
// called only before the loops' first bytes.
void SkipLoopsHook(xZ80::eZ80* cpu);
