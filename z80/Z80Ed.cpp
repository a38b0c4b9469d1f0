// ED instructions: I/O through C, 16-bit ADC/SBC, LD (nn),rr and back, NEG, RETN/RETI, IM,
// the I and R registers, RRD/RLD, and the block transfers, searches and block I/O. Opcodes
// without an instruction are 8 T-state no-operations. After DD or FD the index is dropped:
// these handlers always work on HL.

#include "z80/Z80Ops.h"

namespace xZ80
{
// Code 6: IN F,(C) keeps only the flags; OUT (C),0.
template<int R> void eZ80::InRegC(eNow& now)
{
	now.t += 4;
	const byte v = In(now, bc);
	memptr = word(bc + 1);
	f = log_f[v] | (f & CF);
	if constexpr(R != 6)
		Reg<R>() = v;
}
template<int R> void eZ80::OutCReg(eNow& now)
{
	now.t += 4;
	byte v = 0;
	if constexpr(R != 6)
		v = Reg<R>();
	Out(now, bc, v);
	memptr = word(bc + 1);
}

// 16-bit flags: S, 5, 3 from bits 15, 13, 11 of the result; H from bit 12's borrow or carry.
template<int P> void eZ80::SbcHl(eNow& now)
{
	const unsigned x = hl, y = Pair<P, IDX_HL>(), carry = f & CF;
	const unsigned r = x - y - carry;
	memptr = word(x + 1);
	f = byte(((r >> 8) & (SF | F5 | F3)) | (word(r) ? 0 : ZF) | (((x ^ y ^ r) >> 8) & HF) |
		((((x ^ y) & (x ^ r)) >> 13) & PV) | NF | ((r >> 16) & CF));
	hl = word(r);
	now.t += 7;
}
template<int P> void eZ80::AdcHl(eNow& now)
{
	const unsigned x = hl, y = Pair<P, IDX_HL>(), carry = f & CF;
	const unsigned r = x + y + carry;
	memptr = word(x + 1);
	f = byte(((r >> 8) & (SF | F5 | F3)) | (word(r) ? 0 : ZF) | (((x ^ y ^ r) >> 8) & HF) |
		((((x ^ r) & (y ^ r)) >> 13) & PV) | ((r >> 16) & CF));
	hl = word(r);
	now.t += 7;
}
// ED 63 (LD (nn),HL) times its writes like the unprefixed 22, four T-states later; the other
// pairs write both bytes right after the opcode fetches.
template<int P> void eZ80::StorePairEd(eNow& now)
{
	if constexpr(P == 2)
		StorePairDirect<IDX_HL>(now);
	else
	{
		const word nn = Imm16(now);
		const word v = Pair<P, IDX_HL>();
		memptr = word(nn + 1);
		Write(now, nn, byte(v));
		Write(now, word(nn + 1), byte(v >> 8));
		now.t += 12;
	}
}
template<int P> void eZ80::LoadPairEd(eNow& now)
{
	const word nn = Imm16(now);
	Pair<P, IDX_HL>() = Read16(nn);
	memptr = word(nn + 1);
	now.t += 12;
}
void eZ80::Neg(eNow&)
{
	f = sbcf[a];
	a = byte(-a);
}
void eZ80::Retn(eNow& now)
{
	iff1 = iff2;
	now.pc = Pop();
	memptr = now.pc;
	now.t += 6;
}
template<int MODE> void eZ80::Im(eNow&)
{
	im = MODE;
}
void eZ80::LdIA(eNow& now)
{
	i = a;
	now.t += 1;
}
void eZ80::LdRA(eNow& now)
{
	SetR(a);
	now.t += 1;
}
// P/V shows iff2, except when the opcode fetches end less than 10 T-states before the frame
// end (the interrupt would be taken during the instruction on the chip); LD A,R right after
// EI still shows it.
void eZ80::LdAI(eNow& now)
{
	a = i;
	f = byte((log_f[a] & ~PV) | (f & CF));
	if(iff2 && now.t + 10 < frame_length)
		f |= PV;
	now.t += 1;
}
void eZ80::LdAR(eNow& now)
{
	a = R();
	f = byte((log_f[a] & ~PV) | (f & CF));
	if(iff2 && (now.t + 10 < frame_length || now.t == ei_at + 8))
		f |= PV;
	now.t += 1;
}
void eZ80::Rrd(eNow& now)
{
	const byte v = Read(hl);
	memptr = word(hl + 1);
	Write(now, hl, byte(a << 4 | v >> 4));
	a = byte((a & 0xF0) | (v & 0x0F));
	f = log_f[a] | (f & CF);
	now.t += 10;
}
void eZ80::Rld(eNow& now)
{
	const byte v = Read(hl);
	memptr = word(hl + 1);
	Write(now, hl, byte(v << 4 | (a & 0x0F)));
	a = byte((a & 0xF0) | v >> 4);
	f = log_f[a] | (f & CF);
	now.t += 10;
}

// A repeating block instruction that goes on runs again from its first prefix byte.
void eZ80::Repeat(eNow& now)
{
	now.pc -= 2;
	now.t += 5;
}
// LDI/LDD (DIR +1/-1), LDIR/LDDR: bit 3 of F from bit 3 of (v + A), bit 5 from its bit 1.
template<int DIR, bool REPEAT> void eZ80::BlockLoad(eNow& now)
{
	const byte v = Read(hl);
	now.t += 8;
	Write(now, de, v);
	hl = word(hl + DIR);
	de = word(de + DIR);
	--bc;
	const byte n = byte(v + a);
	f = byte((f & (SF | ZF | CF)) | (n & F3) | ((n << 4) & F5) | (bc ? PV : 0));
	if(REPEAT && bc)
	{
		Repeat(now);
		memptr = word(now.pc + 1);
	}
}
template<int DIR, bool REPEAT> void eZ80::BlockCompare(eNow& now)
{
	const byte v = Read(hl);
	now.t += 8;
	hl = word(hl + DIR);
	memptr = word(memptr + DIR);
	--bc;
	f = byte(cpf8b[a * 256 + v] | (f & CF) | (bc ? PV : 0));
	if(REPEAT && bc && v != a)
	{
		Repeat(now);
		memptr = word(now.pc + 1);
	}
}
template<int DIR, bool REPEAT> void eZ80::BlockIn(eNow& now)
{
	memptr = word(bc + DIR);
	now.t += 8;
	const byte v = In(now, bc);
	Write(now, hl, v);
	hl = word(hl + DIR);
	f = decf[b] | (f & CF);
	--b;
	if constexpr(REPEAT)
	{
		if(b)
		{
			f |= PV;
			Repeat(now);
		}
		else
			f &= ~PV;
	}
}
template<int DIR, bool REPEAT> void eZ80::BlockOut(eNow& now)
{
	now.t += 8;
	f = decf[b] | (f & CF);
	--b;
	const byte v = Read(hl);
	hl = word(hl + DIR);
	Out(now, bc, v);
	if constexpr(REPEAT)
	{
		if(b)
		{
			f |= PV;
			Repeat(now);
		}
		else
			f &= ~PV;
	}
	const bool wrapped = DIR > 0 ? l == 0x00 : l == 0xFF;
	f = byte((f & ~CF) | (wrapped ? CF : 0));
	memptr = word(bc + DIR);
}

// Only 40-7F and the block rows A0-BB (columns 0-3 of rows A and B) hold instructions.
template<int OP> constexpr eZ80::eHandler eZ80::EdOp()
{
	constexpr int x = OP >> 6, y = (OP >> 3) & 7, z = OP & 7, p = y >> 1, q = y & 1;
	if constexpr(x == 1)
	{
		if constexpr(z == 0)
			return &eZ80::InRegC<y>;
		else if constexpr(z == 1)
			return &eZ80::OutCReg<y>;
		else if constexpr(z == 2)
			return q ? &eZ80::AdcHl<p> : &eZ80::SbcHl<p>;
		else if constexpr(z == 3)
			return q ? &eZ80::LoadPairEd<p> : &eZ80::StorePairEd<p>;
		else if constexpr(z == 4)
			return &eZ80::Neg;
		else if constexpr(z == 5)
			return &eZ80::Retn;
		else if constexpr(z == 6)
		{
			constexpr int modes[8] = {0, 1, 1, 2, 0, 1, 1, 2}; // 4E and 6E: IM 1
			return &eZ80::Im<modes[y]>;
		}
		else
		{
			constexpr eHandler ops[8] = {&eZ80::LdIA, &eZ80::LdRA, &eZ80::LdAI, &eZ80::LdAR,
				&eZ80::Rrd, &eZ80::Rld, &eZ80::Nop, &eZ80::Nop};
			return ops[y];
		}
	}
	else if constexpr(x == 2 && y >= 4 && z <= 3)
	{
		constexpr int dir = q ? -1 : 1;
		constexpr bool repeat = y >= 6;
		constexpr eHandler ops[4] = {&eZ80::BlockLoad<dir, repeat>, &eZ80::BlockCompare<dir, repeat>,
			&eZ80::BlockIn<dir, repeat>, &eZ80::BlockOut<dir, repeat>};
		return ops[z];
	}
	else
		return &eZ80::Nop;
}

void eZ80::InitOpED()
{
	static constexpr std::array<ePrefixedOp, 256> table =
		OpTable<ePrefixedOp>([](auto op) { return &eZ80::Entry<EdOp<op.value>()>; }, std::make_index_sequence<256>());
	std::copy(table.begin(), table.end(), ops_ed);
}
} // namespace xZ80
