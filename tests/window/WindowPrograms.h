#pragma once
// Small Z80 programs that make the program's timing visible from outside, for the window
// tests and the real-time benchmark: marks that the picture and the sound show at the same
// moment of the emulation, and a frame counter on the screen.

#include <vector>

#include "base/Types.h"
#include "platform/Video.h"
#include "tests/window/Frame.h"

namespace xTest
{
constexpr word RED_BORDER = xPlatform::palette16[2];
constexpr word GREEN_BORDER = xPlatform::palette16[4];

// Marks that the picture and the sound show at the same moment of the emulation: half a
// second of a beeper tone under a red border, then half a second of a steady level under a
// green one, and again. The tone swings between MIC alone (level 1000) and EAR with MIC
// (9192), the steady part is EAR alone (8192): the program's sound is never 0, which is
// what the device plays when the queue runs dry.
inline const std::vector<byte> MARKS = {
	0x21, 0x14, 0x05, // tone: LD HL,1300 (half periods of 1354 T-states)
	0x16, 0x0A,		  // LD D,0Ah (red border, MIC)
	0x7A,			  // half: LD A,D
	0xD3, 0xFE,		  // OUT (FEh),A
	0xEE, 0x10,		  // XOR 10h (EAR)
	0x57,			  // LD D,A
	0x06, 100,		  // LD B,100
	0x10, 0xFE,		  // DJNZ $
	0x2B,			  // DEC HL
	0x7C,			  // LD A,H
	0xB5,			  // OR L
	0x20, 0xF1,		  // JR NZ,half
	0x3E, 0x14,		  // steady: LD A,14h (green border, EAR)
	0xD3, 0xFE,		  // OUT (FEh),A
	0x21, 0x14, 0x05, // LD HL,1300
	0x06, 100,		  // wait: LD B,100
	0x10, 0xFE,		  // DJNZ $
	0x2B,			  // DEC HL
	0x7C,			  // LD A,H
	0xB5,			  // OR L
	0x20, 0xF7,		  // JR NZ,wait
	0x18, 0xDA,		  // JR tone
};
constexpr int STEADY_LEVEL = 8192;

// Counts the frames in the first two bytes of the screen (black on white) and shows SPACE
// on the border: green while it is held, red otherwise.
inline const std::vector<byte> FRAME_COUNTER = {
	0x21, 0x00, 0x58, // LD HL,5800h
	0x36, 0x38,		  // LD (HL),38h  (white paper, black ink)
	0x23,			  // INC HL
	0x36, 0x38,		  // LD (HL),38h
	0xFB,			  // frame: EI
	0x76,			  // HALT
	0x2A, 0x00, 0x40, // LD HL,(4000h)
	0x23,			  // INC HL
	0x22, 0x00, 0x40, // LD (4000h),HL
	0x3E, 0x7F,		  // LD A,7Fh
	0xDB, 0xFE,		  // IN A,(FEh)  (SPACE in bit 0, 0 while held)
	0x1F,			  // RRA
	0x3E, 0x02,		  // LD A,2
	0x38, 0x02,		  // JR C,$+4
	0x3E, 0x04,		  // LD A,4
	0xD3, 0xFE,		  // OUT (FEh),A
	0x18, 0xE8,		  // JR frame
};

// The frame count that FRAME_COUNTER shows: 16 pixels from the paper's top left corner.
inline int ShownFrames(const ePicture& p)
{
	int n = 0;
	for(int x = 0; x < 16; ++x)
	{
		const word c = p.At(32 + x, 24);
		if(c != xPlatform::palette16[0] && c != xPlatform::palette16[7])
			return -1;
		n |= (c == xPlatform::palette16[0]) << ((x < 8 ? 7 : 15) - x % 8);
	}
	return n;
}
} // namespace xTest
