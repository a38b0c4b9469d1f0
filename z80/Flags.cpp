/*
 * Fills the arithmetic, logic and rotation flag tables by running through every operand
 * combination. A static initialiser calls the builders in order, which matters because
 * BuildCompare reads the finished sbcf.
 */
#include "z80/Flags.h"

namespace xZ80
{
byte adcf[2 * 65536];
byte sbcf[2 * 65536];
byte cpf[65536];
byte cpf8b[65536];
byte log_f[256];
byte and_f[256];
byte rlcaf[256];
byte rrcaf[256];
byte rol[256];
byte ror[256];

namespace
{
void BuildAdd()
{
	for(int c = 0; c < 2; ++c)
		for(int x = 0; x < 256; ++x)
			for(int y = 0; y < 256; ++y)
			{
				const int s = x + y + c;
				// Overflow shows in the signed sum, carry in the unsigned one: 0x7F + 1 gives 128,
				// so PV is set without CF, and the entry is 0x94.
				const int signed_sum = int8_t(x) + int8_t(y) + c;
				byte f = xFlagRules::Sz53(unsigned(s));
				if((x & 0x0F) + (y & 0x0F) + c >= 0x10)
					f |= HF;
				if(signed_sum < -128 || signed_sum > 127)
					f |= PV;
				if(s > 0xFF)
					f |= CF;
				adcf[c * 65536 + x * 256 + y] = f;
			}
}

void BuildSub()
{
	for(int c = 0; c < 2; ++c)
		for(int a = 0; a < 256; ++a)
			for(int b = 0; b < 256; ++b)
			{
				// A negative d means a borrow: 0 - 1 gives result byte 0xFF and flags 0xBB.
				const int d = a - b - c;
				const int signed_diff = int8_t(a) - int8_t(b) - c;
				byte f = byte(xFlagRules::Sz53(unsigned(d)) | NF);
				if((a & 0x0F) - (b & 0x0F) - c < 0)
					f |= HF;
				if(signed_diff < -128 || signed_diff > 127)
					f |= PV;
				if(d < 0)
					f |= CF;
				sbcf[c * 65536 + a * 256 + b] = f;
			}
}

// CP takes bits 5 and 3 from the operand; CPI/CPD from a - b - H, bit 5 from bit 1 of it.
void BuildCompare()
{
	for(int a = 0; a < 256; ++a)
		for(int b = 0; b < 256; ++b)
		{
			const int i = a * 256 + b;
			// An index below 65536 picks the half of sbcf without borrow in.
			const byte f = sbcf[i];
			cpf[i] = byte((f & ~(F5 | F3)) | (b & (F5 | F3)));
			const unsigned n = unsigned(a - b - ((f & HF) ? 1 : 0)) & 0xFF;
			// PV and CF stay clear here. Shifting by 4 brings bit 1 of n to bit 5.
			cpf8b[i] = byte((f & (SF | ZF | HF | NF)) | (n & F3) | ((n << 4) & F5));
		}
}

void BuildLogic()
{
	for(int v = 0; v < 256; ++v)
		log_f[v] = byte((v & (SF | F5 | F3)) | (xFlagRules::EvenParity(unsigned(v)) ? PV : 0));
	// Must precede the loop below, which copies ZF into and_f[0].
	log_f[0] |= ZF;
	for(int v = 0; v < 256; ++v)
		and_f[v] = log_f[v] | HF;
}

void BuildRotate()
{
	for(int v = 0; v < 256; ++v)
	{
		// The mask drops S, Z and PV.
		rlcaf[v] = rlcf[v] & 0x3B;
		rrcaf[v] = rrcf[v] & 0x3B;
		rol[v] = byte((v << 1) | (v >> 7));
		ror[v] = byte((v >> 1) | (v << 7));
	}
}

// Runs during static initialisation, before any processor exists.
const bool built = []
{
	BuildAdd();
	BuildSub();
	BuildCompare();
	BuildLogic();
	BuildRotate();
	return true;
}();
} // namespace
} // namespace xZ80
