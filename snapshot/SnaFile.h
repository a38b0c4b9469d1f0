#pragma once
// SNA snapshots. The 27-byte header holds the registers, the interrupt state and mode and
// the border, followed by RAM pages 5, 2 and the page at C000 (page 0 in a 48K file). A 48K
// file (49179 bytes) has no PC field: PC is on the stack. A 128K file adds PC, the port 7FFD
// value, the TR-DOS flag and the other RAM pages in increasing order, leaving out 2, 5 and
// the page at C000: five more pages (131103 bytes), or six when the page at C000 is 2 or 5
// (147487 bytes). Bit 4 of the stored 7FFD value names the BASIC ROM that was in: clear
// for the 128K editor, set for 48K BASIC (TR-DOS, flagged by its own byte, pages in over
// 48K BASIC); a store sets it from the ROM mapped at 0000, a load pages that ROM back in.
//
//   ParseSna(data, size, &state, &why)     // checks everything, changes no machine
//   CaptureSna(vazeze, &state, &why)       // the state to store; in 48K mode PC is pushed
//   WriteSna(state)                        // the file's bytes

#include <cstddef>
#include <vector>

#include "base/LoadError.h"
#include "snapshot/State.h"

namespace xSnapshot
{
constexpr size_t SNA_48K_SIZE = 49179;
constexpr size_t SNA_128K_SIZE = 131103;	 // page at C000 is neither 2 nor 5
constexpr size_t SNA_128K_SIX_SIZE = 147487; // page at C000 is 2 or 5

bool ParseSna(const byte* data, size_t size, eState* state, eLoadError* why);
// The running machine's state as an SNA keeps it. In 48K mode PC is written below the stack
// pointer, into the machine's own memory (a byte under ROM is not written), and the state's
// SP is two lower; the machine keeps running with its own SP.
bool CaptureSna(eVazeze* vazeze, eState* state, eLoadError* why);
// A 48K file when the state writes no port 7FFD, else a 128K one.
std::vector<byte> WriteSna(const eState& state);
} // namespace xSnapshot
