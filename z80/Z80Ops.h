#pragma once
// The building blocks shared by the processor's instruction handlers: operand selection by
// register, pair, condition and index code, and the families that several tables use (the
// eight ALU operations, the eight rotations and shifts, the BIT flags). Included only by the
// files that instantiate handlers into the dispatch tables.
//
// Time convention: a handler is entered with `t` past its opcode fetches (+4 unprefixed,
// +8 after CB, ED, DD or FD) and adds its remaining T-states itself, up to each memory write
// or port access first, so the write or access sees the T-state it happens at.

#include <algorithm>
#include <array>
#include <cstdint>
#include <utility>

#include "board/Devices.h"
#include "z80/Flags.h"
#include "z80/Z80.h"

namespace xZ80
{
// T-states of reading the displacement of (IX+d)/(IY+d) and adding it.
template<eIndex X> inline constexpr int INDEX_COST = X == IDX_HL ? 0 : 8;

template<eIndex X> inline word& eZ80::Index()
{
	if constexpr(X == IDX_HL)
		return hl;
	else if constexpr(X == IDX_IX)
		return ix;
	else
		return iy;
}
template<eIndex X> inline byte& eZ80::IndexHigh()
{
	if constexpr(X == IDX_HL)
		return h;
	else if constexpr(X == IDX_IX)
		return ixh;
	else
		return iyh;
}
template<eIndex X> inline byte& eZ80::IndexLow()
{
	if constexpr(X == IDX_HL)
		return l;
	else if constexpr(X == IDX_IX)
		return ixl;
	else
		return iyl;
}

template<int R, eIndex X> inline byte& eZ80::Reg()
{
	static_assert(R >= 0 && R < 8 && R != 6, "code 6 is the memory operand");
	if constexpr(R == 0)
		return b;
	else if constexpr(R == 1)
		return c;
	else if constexpr(R == 2)
		return d;
	else if constexpr(R == 3)
		return e;
	else if constexpr(R == 4)
		return IndexHigh<X>();
	else if constexpr(R == 5)
		return IndexLow<X>();
	else
		return a;
}

template<int P, eIndex X> inline word& eZ80::Pair()
{
	if constexpr(P == 0)
		return bc;
	else if constexpr(P == 1)
		return de;
	else if constexpr(P == 2)
		return Index<X>();
	else
		return sp;
}
template<int P, eIndex X> inline word& eZ80::StackPair()
{
	if constexpr(P == 3)
		return af;
	else
		return Pair<P, X>();
}

// NZ Z NC C PO PE P M
template<int CC> inline bool eZ80::Condition() const
{
	constexpr byte masks[8] = {ZF, ZF, CF, CF, PV, PV, SF, SF};
	constexpr byte mask = masks[CC];
	if constexpr(CC & 1)
		return f & mask;
	else
		return !(f & mask);
}

template<eIndex X> inline word eZ80::OperandAddress(eNow& now)
{
	if constexpr(X == IDX_HL)
		return hl;
	else
		return word(Index<X>() + std::int8_t(Imm8(now)));
}

// The members are taken back afterwards rather than pc and t kept across the call: only `this`
// then lives through it, in one saved register instead of several.
inline byte eZ80::In(eNow& now, word port)
{
	Publish(now);
	const byte v = devices->In(port, now.t);
	TakeBack(now);
	return v;
}
inline void eZ80::Out(eNow& now, word port, byte value)
{
	Publish(now);
	devices->Out(port, value, now.t);
	TakeBack(now);
}

// ADD ADC SUB SBC AND XOR OR CP, on A and x.
template<int OPR> inline void eZ80::Alu(byte x)
{
	const unsigned carry = f & CF;
	if constexpr(OPR == 0)
	{
		f = adcf[unsigned(x) << 8 | a];
		a = byte(a + x);
	}
	else if constexpr(OPR == 1)
	{
		f = adcf[carry << 16 | unsigned(x) << 8 | a];
		a = byte(a + x + carry);
	}
	else if constexpr(OPR == 2)
	{
		f = sbcf[unsigned(a) << 8 | x];
		a = byte(a - x);
	}
	else if constexpr(OPR == 3)
	{
		f = sbcf[carry << 16 | unsigned(a) << 8 | x];
		a = byte(a - x - carry);
	}
	else if constexpr(OPR == 4)
	{
		a &= x;
		f = and_f[a];
	}
	else if constexpr(OPR == 5)
	{
		a ^= x;
		f = log_f[a];
	}
	else if constexpr(OPR == 6)
	{
		a |= x;
		f = log_f[a];
	}
	else
		f = cpf[unsigned(a) << 8 | x];
}

// RLC RRC RL RR SLA SRA SLL SRL: sets F, returns the result.
template<int K> inline byte eZ80::Shift(byte v)
{
	const bool carry = f & CF;
	if constexpr(K == 0)
	{
		f = rlcf[v];
		return rol[v];
	}
	else if constexpr(K == 1)
	{
		f = rrcf[v];
		return ror[v];
	}
	else if constexpr(K == 2)
	{
		f = carry ? rl1[v] : rl0[v];
		return byte(v << 1 | carry);
	}
	else if constexpr(K == 3)
	{
		f = carry ? rr1[v] : rr0[v];
		return byte(v >> 1 | carry << 7);
	}
	else if constexpr(K == 4)
	{
		f = rl0[v];
		return byte(v << 1);
	}
	else if constexpr(K == 5)
	{
		f = sraf[v];
		return byte(v >> 1 | (v & 0x80));
	}
	else if constexpr(K == 6)
	{
		f = rl1[v];
		return byte(v << 1 | 1);
	}
	else
	{
		f = rr0[v];
		return byte(v >> 1);
	}
}

// BIT B: S, Z, P/V from the tested bit, H = 1, N = 0, C kept; bits 5 and 3 from `source53`
// (the register itself, or the high byte of memptr for a memory operand).
template<int B> inline void eZ80::BitFlags(byte v, byte source53)
{
	f = byte(((log_f[v & (1 << B)] | HF | (f & CF)) & ~(F5 | F3)) | (source53 & (F5 | F3)));
}

inline byte eZ80::Inc8(byte v)
{
	f = incf[v] | (f & CF);
	return byte(v + 1);
}
inline byte eZ80::Dec8(byte v)
{
	f = decf[v] | (f & CF);
	return byte(v - 1);
}

// Expands a constexpr rule over the 256 opcodes into a table.
template<class Entry, class Rule, std::size_t... N>
constexpr std::array<Entry, 256> OpTable(Rule rule, std::index_sequence<N...>)
{
	return {rule(std::integral_constant<int, int(N)>())...};
}
// LD (nn),HL/IX/IY, shared by the unprefixed table and ED 63: HL's low byte is written 9
// T-states after the opcode fetches, the high byte 3 later; the index forms write both
// right after the fetches.
template<eIndex X> void eZ80::StorePairDirect(eNow& now)
{
	const word nn = Imm16(now);
	const word v = Index<X>();
	memptr = word(nn + 1);
	if constexpr(X == IDX_HL)
	{
		now.t += 9;
		Write(now, nn, byte(v));
		now.t += 3;
		Write(now, word(nn + 1), byte(v >> 8));
	}
	else
	{
		Write(now, nn, byte(v));
		Write(now, word(nn + 1), byte(v >> 8));
		now.t += 12;
	}
}
} // namespace xZ80
