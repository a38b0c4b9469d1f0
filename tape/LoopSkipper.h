#pragma once
// LoopSkipper: in a recognised delay loop or edge-waiting loop, the iterations that would run
// the same as the one before are done at once, exactly: `t`, R, the loop counter and the
// registers move on as the code would move them. An edge loop reads its port at the moment
// of an iteration's IN; while it reads port FE, whose byte changes within a frame only at
// the tape's edges (the keyboard changes at frame boundaries), the iterations whose IN comes
// before the tape's next edge are done in one step, and the one after the edge reads again.
// So the loop stops exactly where the code would see an edge (or BREAK). No skip crosses
// the frame end, so interrupts come as before. The first opcode at pc picks the loops to
// compare, by their first four bytes read as one word.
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
