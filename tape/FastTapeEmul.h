#pragma once
// FastTapeEmul: the processor's step hook while a tape plays with fast loading on. Before
// every instruction it does two things:
//
// 1. At 0x056B of the 48K BASIC ROM (inside LD-BYTES, after it has saved the wanted flag
//    byte in A' and LOAD/VERIFY in the carry of F'), when the loader LOADs and the next
//    block's flag byte (looked at without moving the tape) is the one it wants: the whole
//    block is decoded straight from the pulse stream into memory at IX, and the processor
//    continues at 0x05DF with H = the XOR of every byte read, so that the ROM's own check
//    there turns a bad checksum into a loading error. Any other block, and every VERIFY,
//    is left to the ROM, which reads it at tape speed as a real Spectrum would.
// 2. In a recognised delay loop or edge-waiting loop, the remaining iterations are done at
//    once: `t` and the loop counter move on, and for the edge loops the tape is consulted
//    at every skipped iteration, so the loop still stops exactly at the edge it would see.
//
// Install it by setting the processor's step_hook, then start the tape; the tape clears the
// hook whenever it stops.

namespace xZ80
{
class eZ80;
}

void FastTapeEmul(xZ80::eZ80* cpu);
