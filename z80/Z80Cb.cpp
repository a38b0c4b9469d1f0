// CB instructions: rotations and shifts, BIT, RES and SET on a register or on (HL). The
// (HL) forms that write store the result right after the two opcode fetches (+8) and add
// their remaining 7 T-states afterwards. No CB instruction changes memptr.

#include "z80/Z80Ops.h"

namespace xZ80
{
template<int K, int R> void eZ80::ShiftReg(eNow&)
{
	byte& r = Reg<R>();
	r = Shift<K>(r);
}
template<int K> void eZ80::ShiftMem(eNow& now)
{
	Write(now, hl, Shift<K>(Read(hl)));
	now.t += 7;
}
template<int B, int R> void eZ80::BitReg(eNow&)
{
	const byte r = Reg<R>();
	BitFlags<B>(r, r);
}
// Bits 5 and 3 of BIT n,(HL) show the high byte of memptr.
template<int B> void eZ80::BitMem(eNow& now)
{
	BitFlags<B>(Read(hl), byte(memptr >> 8));
	now.t += 4;
}
template<int B, int R> void eZ80::ResReg(eNow&)
{
	Reg<R>() &= byte(~(1 << B));
}
template<int B> void eZ80::ResMem(eNow& now)
{
	Write(now, hl, Read(hl) & byte(~(1 << B)));
	now.t += 7;
}
template<int B, int R> void eZ80::SetReg(eNow&)
{
	Reg<R>() |= byte(1 << B);
}
template<int B> void eZ80::SetMem(eNow& now)
{
	Write(now, hl, Read(hl) | byte(1 << B));
	now.t += 7;
}

// Bits 7-6 choose the group, 5-3 the shift or bit, 2-0 the register (6: (HL)).
template<int OP> constexpr eZ80::eHandler eZ80::CbOp()
{
	constexpr int group = OP >> 6, y = (OP >> 3) & 7, r = OP & 7;
	if constexpr(group == 0)
	{
		if constexpr(r == 6)
			return &eZ80::ShiftMem<y>;
		else
			return &eZ80::ShiftReg<y, r>;
	}
	else if constexpr(group == 1)
	{
		if constexpr(r == 6)
			return &eZ80::BitMem<y>;
		else
			return &eZ80::BitReg<y, r>;
	}
	else if constexpr(group == 2)
	{
		if constexpr(r == 6)
			return &eZ80::ResMem<y>;
		else
			return &eZ80::ResReg<y, r>;
	}
	else
	{
		if constexpr(r == 6)
			return &eZ80::SetMem<y>;
		else
			return &eZ80::SetReg<y, r>;
	}
}

void eZ80::InitOpCB()
{
	static constexpr std::array<ePrefixedOp, 256> table =
		OpTable<ePrefixedOp>([](auto op) { return &eZ80::Entry<CbOp<op.value>()>; }, std::make_index_sequence<256>());
	std::copy(table.begin(), table.end(), ops_cb);
}
} // namespace xZ80
