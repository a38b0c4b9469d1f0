// Unprefixed instructions, and their DD/FD forms: one template per family, instantiated on
// the register, pair, condition or operation code and on the index register (IDX_HL for
// the plain table; IDX_IX/IDX_IY where an instruction names HL, H, L or (HL)).

#include "z80/Z80Ops.h"

namespace xZ80
{
void eZ80::ExAf(eNow&)
{
	std::swap(af, alt_af);
}
void eZ80::Djnz(eNow& now)
{
	const std::int8_t e = std::int8_t(Imm8(now));
	if(--b)
	{
		now.pc = word(now.pc + e);
		memptr = now.pc;
		now.t += 9;
	}
	else
		now.t += 4;
}
void eZ80::Jr(eNow& now)
{
	const std::int8_t e = std::int8_t(Imm8(now));
	now.pc = word(now.pc + e);
	memptr = now.pc;
	now.t += 8;
}
template<int CC> void eZ80::JrCc(eNow& now)
{
	const std::int8_t e = std::int8_t(Imm8(now));
	if(Condition<CC>())
	{
		now.pc = word(now.pc + e);
		memptr = now.pc;
		now.t += 8;
	}
	else
		now.t += 3;
}

template<int P, eIndex X> void eZ80::LdPairImm(eNow& now)
{
	Pair<P, X>() = Imm16(now);
	now.t += 6;
}
// S, Z, P/V kept; H and C from bits 11 and 15; bits 5 and 3 from the result's high byte.
template<int P, eIndex X> void eZ80::AddPair(eNow& now)
{
	word& dst = Index<X>();
	const unsigned x = dst, y = Pair<P, X>();
	const unsigned r = x + y;
	memptr = word(x + 1);
	f = byte((f & (SF | ZF | PV)) | ((r >> 8) & (F5 | F3)) | (((x ^ y ^ r) >> 8) & HF) | (r >> 16));
	dst = word(r);
	now.t += 7;
}
template<int P> void eZ80::StoreAIndirect(eNow& now)
{
	now.t += 3;
	Write(now, P == 0 ? bc : de, a);
	memptr = word((memptr & 0xFF) | a << 8);
}
template<int P> void eZ80::LoadAIndirect(eNow& now)
{
	const word address = P == 0 ? bc : de;
	a = Read(address);
	memptr = word(address + 1);
	now.t += 3;
}
template<eIndex X> void eZ80::LoadPairDirect(eNow& now)
{
	const word nn = Imm16(now);
	Index<X>() = Read16(nn);
	memptr = word(nn + 1);
	now.t += 12;
}
void eZ80::StoreADirect(eNow& now)
{
	const word nn = Imm16(now);
	now.t += 9;
	Write(now, nn, a);
	memptr = word(((nn + 1) & 0xFF) | a << 8);
}
void eZ80::LoadADirect(eNow& now)
{
	const word nn = Imm16(now);
	a = Read(nn);
	memptr = word(nn + 1);
	now.t += 9;
}
template<int P, eIndex X> void eZ80::IncPair(eNow& now)
{
	++Pair<P, X>();
	now.t += 2;
}
template<int P, eIndex X> void eZ80::DecPair(eNow& now)
{
	--Pair<P, X>();
	now.t += 2;
}

template<int R, eIndex X> void eZ80::IncReg(eNow&)
{
	byte& r = Reg<R, X>();
	r = Inc8(r);
}
template<int R, eIndex X> void eZ80::DecReg(eNow&)
{
	byte& r = Reg<R, X>();
	r = Dec8(r);
}
// Read-modify-write of (HL) writes at its end (+11); the indexed form writes right after its
// opcode fetches (+8) and adds its 15 remaining T-states afterwards.
template<eIndex X> void eZ80::IncMem(eNow& now)
{
	const word address = OperandAddress<X>(now);
	const byte v = Inc8(Read(address));
	if constexpr(X == IDX_HL)
		now.t += 7;
	Write(now, address, v);
	if constexpr(X != IDX_HL)
		now.t += 15;
}
template<eIndex X> void eZ80::DecMem(eNow& now)
{
	const word address = OperandAddress<X>(now);
	const byte v = Dec8(Read(address));
	if constexpr(X == IDX_HL)
		now.t += 7;
	Write(now, address, v);
	if constexpr(X != IDX_HL)
		now.t += 15;
}
template<int R, eIndex X> void eZ80::LdRegImm(eNow& now)
{
	Reg<R, X>() = Imm8(now);
	now.t += 3;
}
template<eIndex X> void eZ80::LdMemImm(eNow& now)
{
	const word address = OperandAddress<X>(now);
	const byte n = Imm8(now);
	if constexpr(X == IDX_HL)
		now.t += 6;
	Write(now, address, n);
	if constexpr(X != IDX_HL)
		now.t += 11;
}

void eZ80::Rlca(eNow&)
{
	f = byte((f & (SF | ZF | PV)) | rlcaf[a]);
	a = rol[a];
}
void eZ80::Rrca(eNow&)
{
	f = byte((f & (SF | ZF | PV)) | rrcaf[a]);
	a = ror[a];
}
// RLA/RRA: the rotated value differs from RLCA/RRCA only in the bit shifted in, which is
// neither bit 5 nor bit 3, so the same flag tables serve.
void eZ80::Rla(eNow&)
{
	const byte carry = f & CF;
	f = byte((f & (SF | ZF | PV)) | rlcaf[a]);
	a = byte(a << 1 | carry);
}
void eZ80::Rra(eNow&)
{
	const byte carry = f & CF;
	f = byte((f & (SF | ZF | PV)) | rrcaf[a]);
	a = byte(a >> 1 | carry << 7);
}
void eZ80::Daa(eNow&)
{
	const unsigned index = ((f & HF) ? 1024 : 0) | ((f & NF) ? 512 : 0) | ((f & CF) ? 256 : 0) | a;
	af = daatab[index];
}
void eZ80::Cpl(eNow&)
{
	a = byte(~a);
	f = byte((f & (SF | ZF | PV | CF)) | HF | NF | (a & (F5 | F3)));
}
void eZ80::Scf(eNow&)
{
	f = byte((f & (SF | ZF | F5 | F3 | PV)) | (a & (F5 | F3)) | CF);
}
void eZ80::Ccf(eNow&)
{
	f = byte(((f & (SF | ZF | F5 | F3 | PV | CF)) | (a & (F5 | F3)) | ((f & CF) << 4)) ^ CF);
}

template<int D, int S, eIndex X> void eZ80::LdRegReg(eNow&)
{
	Reg<D, X>() = Reg<S, X>();
}
// With (IX+d) the other operand is the real H or L.
template<int D, eIndex X> void eZ80::LdRegMem(eNow& now)
{
	const word address = OperandAddress<X>(now);
	Reg<D>() = Read(address);
	now.t += INDEX_COST<X> + 3;
}
template<int S, eIndex X> void eZ80::LdMemReg(eNow& now)
{
	const word address = OperandAddress<X>(now);
	if constexpr(X == IDX_HL)
		now.t += 3;
	Write(now, address, Reg<S>());
	if constexpr(X != IDX_HL)
		now.t += 11;
}
// HALT does not spin: time moves to the frame end in whole M1 cycles, each a refresh step.
void eZ80::Halt(eNow& now)
{
	halted = 1;
	int n = (frame_length - 1 - now.t) / 4 + 1;
	if(n < 0)
		n = 0;
	now.t += 4 * n;
	r_low += dword(n);
}

template<int OPR, int S, eIndex X> void eZ80::AluReg(eNow&)
{
	Alu<OPR>(Reg<S, X>());
}
template<int OPR, eIndex X> void eZ80::AluMem(eNow& now)
{
	const word address = OperandAddress<X>(now);
	now.t += INDEX_COST<X> + 3;
	Alu<OPR>(Read(address));
}
template<int OPR> void eZ80::AluImm(eNow& now)
{
	Alu<OPR>(Imm8(now));
	now.t += 3;
}

template<int CC> void eZ80::RetCc(eNow& now)
{
	if(Condition<CC>())
	{
		now.pc = Pop();
		memptr = now.pc;
		now.t += 7;
	}
	else
		now.t += 1;
}
template<int P, eIndex X> void eZ80::PopPair(eNow& now)
{
	StackPair<P, X>() = Pop();
	now.t += 6;
}
// PUSH writes at its end (+11); PUSH IX/IY right after its opcode fetches (+8).
template<int P, eIndex X> void eZ80::PushPair(eNow& now)
{
	if constexpr(X == IDX_HL)
		now.t += 7;
	Push(now, StackPair<P, X>());
	if constexpr(X != IDX_HL)
		now.t += 7;
}
void eZ80::Ret(eNow& now)
{
	now.pc = Pop();
	memptr = now.pc;
	now.t += 6;
}
void eZ80::Exx(eNow&)
{
	std::swap(bc, alt_bc);
	std::swap(de, alt_de);
	std::swap(hl, alt_hl);
}
template<eIndex X> void eZ80::JpIndex(eNow& now)
{
	now.pc = Index<X>();
}
template<eIndex X> void eZ80::LdSpIndex(eNow& now)
{
	sp = Index<X>();
	now.t += 2;
}
template<int CC> void eZ80::JpCc(eNow& now)
{
	const word nn = Imm16(now);
	memptr = nn;
	if(Condition<CC>())
		now.pc = nn;
	now.t += 6;
}
void eZ80::Jp(eNow& now)
{
	now.pc = Imm16(now);
	memptr = now.pc;
	now.t += 6;
}
void eZ80::OutImmA(eNow& now)
{
	const byte n = Imm8(now);
	now.t += 7;
	Out(now, word(a << 8 | n), a);
	memptr = word(((n + 1) & 0xFF) | a << 8);
}
void eZ80::InAImm(eNow& now)
{
	const word port = word(a << 8 | Imm8(now));
	now.t += 7;
	memptr = word(port + 1);
	a = In(now, port);
}
// Both bytes are written right after the opcode fetches (+4, +8 for the index forms).
template<eIndex X> void eZ80::ExSpIndex(eNow& now)
{
	word& r = Index<X>();
	const word v = Read16(sp);
	Write(now, sp, byte(r));
	Write(now, word(sp + 1), byte(r >> 8));
	r = v;
	memptr = v;
	now.t += 15;
}
void eZ80::ExDeHl(eNow&)
{
	std::swap(de, hl);
}
void eZ80::Di(eNow&)
{
	iff1 = iff2 = 0;
}
// The interrupt window takes no interrupt while t equals ei_at: the next instruction runs first.
void eZ80::Ei(eNow& now)
{
	iff1 = iff2 = 1;
	ei_at = now.t;
}
// The return address is pushed right after the opcode fetch (+4); memptr = nn even when not taken.
template<int CC> void eZ80::CallCc(eNow& now)
{
	const word nn = Imm16(now);
	memptr = nn;
	if(Condition<CC>())
	{
		const word back = now.pc;
		now.pc = nn;
		Push(now, back);
		now.t += 13;
	}
	else
		now.t += 6;
}
inline void eZ80::Call(eNow& now)
{
	const word nn = Imm16(now);
	memptr = nn;
	const word back = now.pc;
	now.pc = nn;
	Push(now, back);
	now.t += 13;
}
template<int P> void eZ80::Rst(eNow& now)
{
	const word back = now.pc;
	now.pc = P;
	Push(now, back);
	memptr = P;
	now.t += 7;
}

void eZ80::PrefixCb(eNow& now)
{
	const byte op = FetchM1(now);
	ops_cb[op](this, now);
}
void eZ80::PrefixEd(eNow& now)
{
	const byte op = FetchM1(now);
	ops_ed[op](this, now);
}
template<eIndex X> void eZ80::PrefixIndex(eNow& now)
{
	const byte op = FetchM1(now);
	(X == IDX_IX ? ops_dd : ops_fd)[op](this, now);
}
// DD or FD after DD or FD: the last prefix decides. Fetching goes on while prefixes come, so
// the chain is one step. Memory full of prefixes would hold the frame forever, so a chain
// still running CHAIN_CUT T-states past the frame end is cut there: the prefix just fetched
// is given back and starts the next step (no interrupt comes in between, as the next
// frame's window is already over by then).
template<eIndex Y> void eZ80::PrefixChain(eNow& now)
{
	constexpr int CHAIN_CUT = 64;
	eIndex current = Y;
	for(;;)
	{
		if(now.t >= frame_length + CHAIN_CUT)
		{
			--now.pc;
			--r_low;
			now.t -= 4;
			return;
		}
		const byte op = FetchM1(now);
		if(op == 0xDD)
			current = IDX_IX;
		else if(op == 0xFD)
			current = IDX_IY;
		else
		{
			(current == IDX_IX ? ops_dd : ops_fd)[op](this, now);
			return;
		}
	}
}

// The decoder: opcode bits x (7-6), y (5-3), z (2-0), p = y >> 1, q = y & 1. X is passed on
// only to families that name HL, H, L or (HL); every other entry of the DD and FD tables is
// the plain handler.
template<int OP, eIndex X> constexpr eZ80::eHandler eZ80::NoPrefixOp()
{
	constexpr int x = OP >> 6, y = (OP >> 3) & 7, z = OP & 7, p = y >> 1, q = y & 1;
	constexpr auto uses_hl = [](int r) { return r == 4 || r == 5 || r == 6; };
	constexpr eIndex XY = uses_hl(y) ? X : IDX_HL;
	constexpr eIndex XZ = uses_hl(z) ? X : IDX_HL;
	constexpr eIndex XP = p == 2 ? X : IDX_HL;
	if constexpr(x == 0)
	{
		if constexpr(z == 0)
		{
			if constexpr(y == 0)
				return &eZ80::Nop;
			else if constexpr(y == 1)
				return &eZ80::ExAf;
			else if constexpr(y == 2)
				return &eZ80::Djnz;
			else if constexpr(y == 3)
				return &eZ80::Jr;
			else
				return &eZ80::JrCc<y - 4>;
		}
		else if constexpr(z == 1)
		{
			if constexpr(q == 0)
				return &eZ80::LdPairImm<p, XP>;
			else
				return &eZ80::AddPair<p, X>;
		}
		else if constexpr(z == 2)
		{
			if constexpr(p < 2)
				return q ? &eZ80::LoadAIndirect<p> : &eZ80::StoreAIndirect<p>;
			else if constexpr(p == 2)
				return q ? &eZ80::LoadPairDirect<X> : &eZ80::StorePairDirect<X>;
			else
				return q ? &eZ80::LoadADirect : &eZ80::StoreADirect;
		}
		else if constexpr(z == 3)
			return q ? &eZ80::DecPair<p, XP> : &eZ80::IncPair<p, XP>;
		else if constexpr(z == 4)
		{
			if constexpr(y == 6)
				return &eZ80::IncMem<X>;
			else
				return &eZ80::IncReg<y, XY>;
		}
		else if constexpr(z == 5)
		{
			if constexpr(y == 6)
				return &eZ80::DecMem<X>;
			else
				return &eZ80::DecReg<y, XY>;
		}
		else if constexpr(z == 6)
		{
			if constexpr(y == 6)
				return &eZ80::LdMemImm<X>;
			else
				return &eZ80::LdRegImm<y, XY>;
		}
		else
		{
			constexpr eHandler ops[8] = {&eZ80::Rlca, &eZ80::Rrca, &eZ80::Rla, &eZ80::Rra,
				&eZ80::Daa, &eZ80::Cpl, &eZ80::Scf, &eZ80::Ccf};
			return ops[y];
		}
	}
	else if constexpr(x == 1)
	{
		if constexpr(y == 6 && z == 6)
			return &eZ80::Halt;
		else if constexpr(y == 6)
			return &eZ80::LdMemReg<z, X>;
		else if constexpr(z == 6)
			return &eZ80::LdRegMem<y, X>;
		else
			return &eZ80::LdRegReg<y, z, (XY == X || XZ == X) ? X : IDX_HL>;
	}
	else if constexpr(x == 2)
	{
		if constexpr(z == 6)
			return &eZ80::AluMem<y, X>;
		else
			return &eZ80::AluReg<y, z, XZ>;
	}
	else
	{
		if constexpr(z == 0)
			return &eZ80::RetCc<y>;
		else if constexpr(z == 1)
		{
			if constexpr(q == 0)
				return &eZ80::PopPair<p, XP>;
			else if constexpr(p == 0)
				return &eZ80::Ret;
			else if constexpr(p == 1)
				return &eZ80::Exx;
			else if constexpr(p == 2)
				return &eZ80::JpIndex<X>;
			else
				return &eZ80::LdSpIndex<X>;
		}
		else if constexpr(z == 2)
			return &eZ80::JpCc<y>;
		else if constexpr(z == 3)
		{
			if constexpr(y == 0)
				return &eZ80::Jp;
			else if constexpr(y == 1 && X == IDX_HL)
				return &eZ80::PrefixCb;
			else if constexpr(y == 1)
				return &eZ80::IndexBits<X>;
			else if constexpr(y == 2)
				return &eZ80::OutImmA;
			else if constexpr(y == 3)
				return &eZ80::InAImm;
			else if constexpr(y == 4)
				return &eZ80::ExSpIndex<X>;
			else if constexpr(y == 5)
				return &eZ80::ExDeHl;
			else if constexpr(y == 6)
				return &eZ80::Di;
			else
				return &eZ80::Ei;
		}
		else if constexpr(z == 4)
			return &eZ80::CallCc<y>;
		else if constexpr(z == 5)
		{
			if constexpr(q == 0)
				return &eZ80::PushPair<p, XP>;
			else if constexpr(p == 0)
				return &eZ80::Call;
			else if constexpr(p == 2)
				return &eZ80::PrefixEd;
			else if constexpr(X == IDX_HL)
				return p == 1 ? &eZ80::PrefixIndex<IDX_IX> : &eZ80::PrefixIndex<IDX_IY>;
			else
				return p == 1 ? &eZ80::PrefixChain<IDX_IX> : &eZ80::PrefixChain<IDX_IY>;
		}
		else if constexpr(z == 6)
			return &eZ80::AluImm<y>;
		else
			return &eZ80::Rst<y * 8>;
	}
}

const eZ80::eOp* eZ80::ThreadedOps()
{
	static constexpr std::array<eOp, 256> table = OpTable<eOp>(
		[](auto op) { return &eZ80::Threaded<NoPrefixOp<op.value, IDX_HL>()>; }, std::make_index_sequence<256>());
	return table.data();
}
const eZ80::eOp* eZ80::HookedOps()
{
	static constexpr std::array<eOp, 256> table = OpTable<eOp>(
		[](auto op) { return &eZ80::Hooked<NoPrefixOp<op.value, IDX_HL>()>; }, std::make_index_sequence<256>());
	return table.data();
}
void eZ80::InitOpNoPrefix()
{
	std::copy(ThreadedOps(), ThreadedOps() + 256, ops_noprefix);
}
void eZ80::InitOpDD()
{
	static constexpr std::array<ePrefixedOp, 256> table = OpTable<ePrefixedOp>(
		[](auto op) { return &eZ80::Entry<NoPrefixOp<op.value, IDX_IX>()>; }, std::make_index_sequence<256>());
	std::copy(table.begin(), table.end(), ops_dd);
}
void eZ80::InitOpFD()
{
	static constexpr std::array<ePrefixedOp, 256> table = OpTable<ePrefixedOp>(
		[](auto op) { return &eZ80::Entry<NoPrefixOp<op.value, IDX_IY>()>; }, std::make_index_sequence<256>());
	std::copy(table.begin(), table.end(), ops_fd);
}
} // namespace xZ80
