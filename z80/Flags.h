#pragma once
// The processor's flag tables. Almost no flag is computed at run time: each 8-bit ALU
// operation, rotation, shift, increment, decrement, logical operation and DAA looks its flag
// byte up here, indexed by its operands. Bits 5 and 3 (copies of result bits) follow the
// real chip. Flag byte layout: S Z 5 H 3 P/V N C, from bit 7 down.
//
// Two groups. The constant tables are generated at compile time by the constexpr rules
// below. The arithmetic tables (about 390 KB) are filled once by a static initialiser in
// Flags.cpp before main runs; nothing writes them afterwards.
//
// Index orders: adcf takes the second operand in the middle byte and A in the low byte
// (addition is symmetric); sbcf, cpf and cpf8b take A (the minuend) in the middle byte and
// the subtrahend in the low byte. The carry (borrow) in is bit 16.

#include <array>
#include <cstddef>

#include "base/Types.h"

namespace xZ80
{
enum eFlag : byte
{
	CF = 0x01,
	NF = 0x02,
	PV = 0x04,
	F3 = 0x08,
	HF = 0x10,
	F5 = 0x20,
	ZF = 0x40,
	SF = 0x80,
};

namespace xFlagRules
{
constexpr bool EvenParity(unsigned v)
{
	v &= 0xFF;
	v ^= v >> 4;
	v ^= v >> 2;
	v ^= v >> 1;
	return !(v & 1);
}
// S, Z, 5, 3 of a result byte.
constexpr byte Sz53(unsigned r)
{
	r &= 0xFF;
	return byte((r & (SF | F5 | F3)) | (r ? 0 : ZF));
}
// S, Z, 5, 3 and even parity of a result byte: the flags of rotations and logic.
constexpr byte Sz53p(unsigned r)
{
	return byte(Sz53(r) | (EvenParity(r) ? PV : 0));
}

constexpr byte Inc(unsigned v)
{
	return byte(Sz53(v + 1) | ((v & 0x0F) == 0x0F ? HF : 0) | (v == 0x7F ? PV : 0));
}
constexpr byte Dec(unsigned v)
{
	return byte(Sz53(v - 1) | ((v & 0x0F) == 0 ? HF : 0) | (v == 0x80 ? PV : 0) | NF);
}
// A rotation or shift: flags of result r with the bit shifted out as carry.
constexpr byte Shifted(unsigned r, unsigned carry)
{
	return byte(Sz53p(r) | (carry ? CF : 0));
}
constexpr byte Rlc(unsigned v)
{
	return Shifted((v << 1) | (v >> 7), v & 0x80);
}
constexpr byte Rrc(unsigned v)
{
	return Shifted((v >> 1) | (v << 7), v & 1);
}
constexpr byte Rl0(unsigned v)
{
	return Shifted(v << 1, v & 0x80);
}
constexpr byte Rl1(unsigned v)
{
	return Shifted((v << 1) | 1, v & 0x80);
}
constexpr byte Rr0(unsigned v)
{
	return Shifted(v >> 1, v & 1);
}
constexpr byte Rr1(unsigned v)
{
	return Shifted((v >> 1) | 0x80, v & 1);
}
constexpr byte Sra(unsigned v)
{
	return Shifted((v >> 1) | (v & 0x80), v & 1);
}

// DAA: index H*1024 + N*512 + C*256 + A; entry = new A << 8 | new F.
constexpr word Daa(unsigned index)
{
	const unsigned a = index & 0xFF;
	const bool c = index & 0x100, n = index & 0x200, h = index & 0x400;
	unsigned correction = 0;
	bool new_c = c;
	if(h || (a & 0x0F) > 9)
		correction += 0x06;
	if(c || a > 0x99)
	{
		correction += 0x60;
		new_c = true;
	}
	unsigned r;
	bool new_h;
	if(!n)
	{
		r = (a + correction) & 0xFF;
		new_h = (a & 0x0F) > 9;
	}
	else
	{
		r = (a - correction) & 0xFF;
		new_h = h && (a & 0x0F) < 6;
	}
	const byte f = byte(Sz53p(r) | (new_h ? HF : 0) | (n ? NF : 0) | (new_c ? CF : 0));
	return word(r << 8 | f);
}

template<class T, std::size_t N, class Rule> constexpr std::array<T, N> Generate(Rule rule)
{
	std::array<T, N> table{};
	for(std::size_t i = 0; i < N; ++i)
		table[i] = rule(unsigned(i));
	return table;
}
} // namespace xFlagRules

// Constant tables, indexed by the operand value before the operation.
inline constexpr std::array<byte, 256> incf = xFlagRules::Generate<byte, 256>(xFlagRules::Inc);
inline constexpr std::array<byte, 256> decf = xFlagRules::Generate<byte, 256>(xFlagRules::Dec);
inline constexpr std::array<byte, 256> rlcf = xFlagRules::Generate<byte, 256>(xFlagRules::Rlc);
inline constexpr std::array<byte, 256> rrcf = xFlagRules::Generate<byte, 256>(xFlagRules::Rrc);
inline constexpr std::array<byte, 256> rl0 = xFlagRules::Generate<byte, 256>(xFlagRules::Rl0);
inline constexpr std::array<byte, 256> rl1 = xFlagRules::Generate<byte, 256>(xFlagRules::Rl1);
inline constexpr std::array<byte, 256> rr0 = xFlagRules::Generate<byte, 256>(xFlagRules::Rr0);
inline constexpr std::array<byte, 256> rr1 = xFlagRules::Generate<byte, 256>(xFlagRules::Rr1);
inline constexpr std::array<byte, 256> sraf = xFlagRules::Generate<byte, 256>(xFlagRules::Sra);
inline constexpr std::array<word, 2048> daatab = xFlagRules::Generate<word, 2048>(xFlagRules::Daa);

// Tables built at start-up (Flags.cpp).
extern byte adcf[2 * 65536];  // c*65536 + x*256 + y: flags of x + y + c
extern byte sbcf[2 * 65536];  // c*65536 + a*256 + b: flags of a - b - c
extern byte cpf[65536];       // a*256 + b: CP b, bits 5 and 3 from the operand b
extern byte cpf8b[65536];     // a*256 + b: CPI/CPD, bits 5 and 3 from a - b - H
extern byte log_f[256];       // S, Z, 5, 3, parity of a value; H = N = C = 0
extern byte and_f[256];       // the same with H set: the flags AND leaves
extern byte rlcaf[256];       // RLCA: bits 5, 3 and C of the rotated value
extern byte rrcaf[256];       // RRCA: the same
extern byte rol[256];         // v rotated left by one
extern byte ror[256];         // v rotated right by one
} // namespace xZ80
