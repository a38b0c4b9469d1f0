#pragma once
// TakeTapeSave: the block a program is saving through the 48K BASIC ROM's SA-BYTES, taken
// whole at a frame boundary. SA-BYTES (0x04C2) keeps the flag byte in A', the start less
// one in IX and the length plus one in DE while it plays the pilot tone (SA-LEADER,
// 0x04D8-0x04E7), which lasts seconds; a machine found there at the end of a frame is
// saving. The block (flag, bytes, XOR checksum, as in a TAP file) is taken, and the
// processor leaves SA-BYTES through SA/LD-RET (0x053F) as when the last byte has gone
// out: the border restored, BREAK looked at, interrupts back on. Nothing is played.
//
//   std::vector<byte> block;
//   if(TakeTapeSave(machine.CPU(), machine.Memory(), &block))   // once a frame, between frames
//       ... append `block` to a TAP file

#include <vector>

#include "base/Types.h"

class eMemory;
namespace xZ80
{
class eZ80;
}

bool TakeTapeSave(xZ80::eZ80* cpu, const eMemory* memory, std::vector<byte>* block);

// Whether a machine stopped at `pc` may be saving, as TakeTapeSave looks first: a test cheap
// enough for the frames in which nothing is saved.
constexpr word SA_LEADER = 0x04D8, SA_LEADER_END = 0x04E8;
inline bool MaySaveAt(word pc)
{
	return pc >= SA_LEADER && pc < SA_LEADER_END;
}
