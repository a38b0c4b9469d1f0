#pragma once
// Small Z80 programs that make a known sound, for tests of the sound path. Each runs from
// wherever it is put, with interrupts off, and never ends.

#include <vector>

#include "base/Types.h"
#include "tests/support/Bytes.h"

namespace xTest
{
// The beeper loop: OUT (FEh),A (11); XOR 10h (7); LD B,100 (7); DJNZ $ (99 x 13 + 8);
// JR loop (12) = 1332 T-states a half period: 3500000 / 2664 Hz.
inline const std::vector<byte> BEEPER_LOOP = {0xD3, 0xFE, 0xEE, 0x10, 0x06, 100, 0x10, 0xFE, 0x18, 0xF6};
constexpr double BEEPER_LOOP_HZ = 3500000.0 / 2664.0;

// AY channel A at period 126 and volume 15, tone A only, then a spin: 221800 / 252 Hz.
inline const std::vector<byte> AY_TONE = {
	0x01, 0xFD, 0xFF, 0x3E, 0x00, 0xED, 0x79, // LD BC,FFFDh; LD A,0; OUT (C),A   select R0
	0x06, 0xBF, 0x3E, 126, 0xED, 0x79,		  // LD B,BFh; LD A,126; OUT (C),A  period low
	0x06, 0xFF, 0x3E, 0x07, 0xED, 0x79,		  // select R7
	0x06, 0xBF, 0x3E, 0x3E, 0xED, 0x79,		  // mixer: tone A on, the rest off
	0x06, 0xFF, 0x3E, 0x08, 0xED, 0x79,		  // select R8
	0x06, 0xBF, 0x3E, 0x0F, 0xED, 0x79,		  // volume A 15
	0x18, 0xFE,								  // JR $
};
constexpr double AY_TONE_HZ = 221800.0 / (2 * 126);

// The same programs after a border set to `colour` (LD A,colour; OUT (FEh),A).
inline std::vector<byte> WithBorder(byte colour, const std::vector<byte>& program)
{
	std::vector<byte> code = {0x3E, colour, 0xD3, 0xFE};
	AppendBytes(code, program);
	return code;
}
} // namespace xTest
