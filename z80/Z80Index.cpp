// The indexed bit instructions DD CB d op and FD CB d op. The displacement and the last
// opcode byte are plain reads, not M1 fetches. Every form except BIT writes its result both
// back to (IX+d) and into the register named by the low three bits of op (the undocumented
// copy; code 6 goes to `scratch`). ops_ddcb holds the 32 behaviours, each entry taking the
// operand and returning the result.

#include "z80/Z80Ops.h"

namespace xZ80
{
template<eIndex X> void eZ80::IndexBits(eNow& now)
{
	const std::int8_t displacement = std::int8_t(Read(now.pc));
	const byte op = Read(word(now.pc + 1));
	now.pc += 2;
	const word address = word(Index<X>() + displacement);
	memptr = address;
	now.t += 4;
	const byte result = ops_ddcb[op](this, Read(address));
	if((op & 0xC0) == 0x40)
	{
		now.t += 8;
		return;
	}
	*reg_by_code[op & 7] = result;
	Write(now, address, result);
	now.t += 11;
}
template void eZ80::IndexBits<IDX_IX>(eNow&);
template void eZ80::IndexBits<IDX_IY>(eNow&);

template<int K> byte eZ80::ShiftBits(byte v)
{
	return Shift<K>(v);
}
// memptr holds IX+d here, so bits 5 and 3 come from the address's high byte.
template<int B> byte eZ80::BitBits(byte v)
{
	BitFlags<B>(v, byte(memptr >> 8));
	return v;
}
template<int B> byte eZ80::ResBits(byte v)
{
	return v & byte(~(1 << B));
}
template<int B> byte eZ80::SetBits(byte v)
{
	return v | byte(1 << B);
}

template<int OP> constexpr eZ80::eBitHandler eZ80::DdcbOp()
{
	constexpr int group = OP >> 6, y = (OP >> 3) & 7;
	if constexpr(group == 0)
		return &eZ80::ShiftBits<y>;
	else if constexpr(group == 1)
		return &eZ80::BitBits<y>;
	else if constexpr(group == 2)
		return &eZ80::ResBits<y>;
	else
		return &eZ80::SetBits<y>;
}

void eZ80::InitOpDDCB()
{
	static constexpr std::array<eBitOp, 256> table =
		OpTable<eBitOp>([](auto op) { return &eZ80::BitEntry<DdcbOp<op.value>()>; }, std::make_index_sequence<256>());
	std::copy(table.begin(), table.end(), ops_ddcb);
}
} // namespace xZ80
